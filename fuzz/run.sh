#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while and prints one row
# per target: executions and findings. New findings are kept in
# build-fuzz/findings/<target>/ so they can be reduced and checked in under
# fuzz/corpus/<target>/.
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
# Targets that work on files enter a scratch folder of their own, so every
# path handed to them is absolute.
build=$(cd "$build" && pwd)
printf '%-16s %12s %9s\n' target executions findings
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=${bin##*/fuzz_}
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  cp -n "$top/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
  log=$build/fuzz_$name.log
  dict=()
  [ -f "$top/fuzz/$name.dict" ] && dict=(-dict="$top/fuzz/$name.dict")
  "$bin" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 "${dict[@]}" \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  [ -n "$execs" ] || execs=$(grep -oE '#[0-9]+' "$log" | tail -1 | tr -d '#')
  found=$(find "$findings" -type f | wc -l)
  [ "$found" -eq 0 ] || status=1
  printf '%-16s %12s %9s\n' "$name" "${execs:-?}" "$found"
done
exit $status
