#!/usr/bin/env bash
# Prints the benchmark table; filled in as benchmarks land.
set -euo pipefail
BUILD=${1:-build}

# The calculator link and the millisecond timer.
"$BUILD/bench/link_bench"
