#!/usr/bin/env bash
# Prints the benchmark table: the kit's time against a baseline that does
# the same work, fastest of a few runs each.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
bin=$top/$build/kit/BIN
echo "| benchmark | kit | baseline | baseline time |"
echo "|---|---|---|---|"
bash "$top/bench/sxcut.sh" "$bin/sxcut"
