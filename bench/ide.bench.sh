#!/usr/bin/env bash
# The editor: loading and saving a text of 4000 lines, and one keystroke's
# screen update in a terminal (time, and bytes written per keystroke).
# Usage: ide.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
bench=$1/bench/ide_bench
if [ -n "${BENCH_TINY:-}" ]; then
  "$bench" files 10 1
  "$bench" keys "$BENCH_KIT/BIN/vexelide" 3
else
  "$bench" files 4000 20
  "$bench" keys "$BENCH_KIT/BIN/vexelide" 200
fi
