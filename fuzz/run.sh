#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while and prints one row
# per target: executions and findings. New findings are kept in
# build-fuzz/findings/<target>/ so they can be reduced and checked in under
# fuzz/corpus/<target>/.
#
#   run.sh [build folder] [seconds per target] [targets at once]
set -uo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${3:-1}
top=$(cd "$(dirname "$0")/.." && pwd)
# Targets that work on files enter a scratch folder of their own, so every
# path handed to them is absolute.
build=$(cd "$build" && pwd)

# One target's run; its row goes to fuzz_<name>.row for the table.
run_target() {
  local bin=$1 name=${1##*/fuzz_}
  local corpus=$build/corpus/$name findings=$build/findings/$name log=$build/fuzz_$name.log
  mkdir -p "$corpus" "$findings"
  cp -n "$top/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
  local dict=()
  [ -f "$top/fuzz/$name.dict" ] && dict=(-dict="$top/fuzz/$name.dict")
  "$bin" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 "${dict[@]}" \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
  local execs found
  # libFuzzer's closing line, "Done <n> runs in <s> second(s)". Elsewhere in
  # the log a "#<n>" may be anything, a dictionary entry for one.
  execs=$(sed -n 's/^Done \([0-9][0-9]*\) runs in .*/\1/p' "$log" | tail -1)
  # A run that stopped on a finding has no closing line; its last status
  # line ("#<n>", a tab, the event) says how far it got.
  [ -n "$execs" ] || execs=$(grep -E $'^#[0-9]+\t' "$log" | tail -1 | grep -oE '^#[0-9]+' | tr -d '#')
  found=$(find "$findings" -type f | wc -l)
  printf '%-16s %12s %9s\n' "$name" "${execs:-?}" "$found" >"$build/fuzz_$name.row"
}

names=()
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  names+=("${bin##*/fuzz_}")
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_target "$bin" &
done
wait

printf '%-16s %12s %9s\n' target executions findings
status=0
for name in "${names[@]}"; do
  cat "$build/fuzz_$name.row"
  [ "$(find "$build/findings/$name" -type f | wc -l)" -eq 0 ] || status=1
done
exit $status
