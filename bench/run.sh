#!/usr/bin/env bash
# Prints the benchmark table; filled in as benchmarks land.
set -euo pipefail
echo "no benchmarks yet"
