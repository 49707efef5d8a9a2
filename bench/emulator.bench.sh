#!/usr/bin/env bash
# The emulator of the TI-92 Plus against vexelrun: instructions a second of
# the same kind of loop (bench/emulator_speed.py); no row without the
# emulator's packages.
# Usage: emulator.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
python3 "$(dirname "$0")/emulator_speed.py" "$BENCH_KIT"
