#!/usr/bin/env bash
# vexelpas on generated programs: against copying the same bytes, against
# the Free Pascal compiler writing assembly for the same program, its peak
# memory, and how its time grows with the program's length.
set -euo pipefail
build=$1
measure=$BENCH_MEASURE
gen=$build/bench/bench_gen_program
vexelpas=$BENCH_KIT/BIN/vexelpas
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

if [ -n "${BENCH_TINY:-}" ]; then sizes=(200); runs=1; else sizes=(1000 4000 16000 50000); runs=5; fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

first_per_line=
for n in "${sizes[@]}"; do
  "$gen" "$n" vexel > p$n.pas
  read -r t_kit rss_kit < <(VEXELPAS=$BENCH_KIT "$measure" -n $runs -- "$vexelpas" p$n)
  # The copying limit: read and write as many bytes as the compiler does.
  read -r t_copy _ < <("$measure" -n $runs -o copy.out -- cat p$n.pas p$n.asm)
  per_line=$(awk -v t="$t_kit" -v n="$n" 'BEGIN { printf "%.9f", t / n }')
  [ -n "$first_per_line" ] || first_per_line=$per_line
  printf 'vexelpas %s lines vs copying\t%.4f s\t%.4f s\t%s\t<= 20\n' "$n" "$t_kit" "$t_copy" "$(ratio "$t_kit" "$t_copy")"
  printf 'vexelpas %s lines, time per line vs 1st size\t%.2f us\t%.2f us\t%s\t<= 2 (linear)\n' "$n" \
    "$(awk -v x="$per_line" 'BEGIN{print x*1e6}')" "$(awk -v x="$first_per_line" 'BEGIN{print x*1e6}')" \
    "$(ratio "$per_line" "$first_per_line")"
  if [ "$n" = 4000 ] || [ "$n" = 50000 ] || [ -n "${BENCH_TINY:-}" ]; then
    "$gen" "$n" fpc > f$n.pas
    read -r t_fpc _ < <("$measure" -n $runs -- fpc -Aas -s -Mobjfpc f$n.pas)
    printf 'fpc -s %s lines vs vexelpas\t%.4f s\t%.4f s\t%s\t>= 5\n' "$n" "$t_fpc" "$t_kit" "$(ratio "$t_fpc" "$t_kit")"
    src_kb=$(( $(stat -c %s p$n.pas) / 1024 ))
    printf 'vexelpas %s lines peak memory vs source\t%s KB\t%s KB\t%s\t< 16384 KB\n' "$n" "$rss_kit" "$src_kb" "$(ratio "$rss_kit" "$src_kb")"
  fi
done
