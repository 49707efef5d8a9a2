#!/usr/bin/env bash
# A short fixed run of the random-program comparison with Free Pascal:
# every program vexelpas compiles must print what fpc -Mtp's prints.
# Usage: difftest.sh DIFFTEST_PY KIT_DIR
set -euo pipefail
script=$1
kit=$2
if ! command -v fpc >/dev/null 2>&1; then
  echo "SKIP: fpc is not installed (Debian package fp-compiler; tools/deps.sh installs it)"
  exit 77
fi
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 is not installed"
  exit 77
fi
exec python3 "$script" --kit "$kit" --seed 1 --count 150 --jobs 2
