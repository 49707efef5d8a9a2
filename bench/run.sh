#!/usr/bin/env bash
# Prints the benchmark table. Every bench/*.bench.sh is run with the build
# folder as its argument and prints rows of five tab-separated fields:
#   what    measured    reference    ratio    target
# where the ratio compares the kit with the reference measured in the same
# run. BENCH_TINY=1 asks each script for a tiny input, so that `make test`
# proves the benchmarks still run without timing anything.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
export BENCH_MEASURE=$build/bench/bench_measure
export BENCH_KIT=$build/kit
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for script in "$here"/*.bench.sh; do
  [ -e "$script" ] || continue
  bash "$script" "$build" >>"$rows"
done
{
  printf 'what\tmeasured\treference\tratio\ttarget\n'
  cat "$rows"
} | column -t -s $'\t'
if [ -z "${BENCH_TINY:-}" ]; then
  echo
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
fi
