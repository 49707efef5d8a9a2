#!/usr/bin/env bash
# A compiled Pascal loop of integer arithmetic run by vexelrun, against the
# same loop in C compiled for this machine (volatile, so the C compiler
# keeps every step), and a loop of real additions and multiplications
# against the same in C with float. Shows what the simulated calculator
# costs a user who tests on the PC.
set -euo pipefail
vexelrun=$BENCH_KIT/BIN/vexelrun
vexelpas=$BENCH_KIT/BIN/vexelpas
measure=$BENCH_MEASURE
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
if [ -n "${BENCH_TINY:-}" ]; then outer=3; runs=1; else outer=300; runs=3; fi

printf "program 'arith';\r\nuses vexcon;\r\nvar s: longint; i, j, k: integer;\r\nbegin\r\n  s := 0;\r\n" > arith.pas
printf "  for i := 1 to %d do\r\n  begin\r\n    for j := 1 to 100 do\r\n    begin\r\n" "$outer" >> arith.pas
printf "      k := (i * j + 7) mod 13;\r\n      s := s + k * 3 - j div 5;\r\n    end;\r\n  end;\r\nend.\r\n" >> arith.pas
cat > arith.c <<CEOF
#include <stdio.h>
int main(void) {
  volatile long s = 0;
  volatile short k = 0;
  for (volatile short i = 1; i <= $outer; i++)
    for (volatile short j = 1; j <= 100; j++) {
      k = (short)((i * j + 7) % 13);
      s = s + k * 3 - j / 5;
    }
  printf("%ld %d\n", s, k);
  return 0;
}
CEOF
VEXELPAS=$BENCH_KIT "$vexelpas" arith >/dev/null
cc -O2 -o arith_c arith.c
read -r t_run _ < <("$measure" -n $runs -- "$vexelrun" arith --quiet)
read -r t_c _ < <("$measure" -n $runs -- ./arith_c)
loops=$((outer * 100))
printf 'vexelrun %s loop passes of integer arithmetic vs native C\t%.4f s\t%.4f s\t%s\treported\n' "$loops" "$t_run" "$t_c" \
  "$(awk -v a="$t_run" -v b="$t_c" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"

# Reals: the run time's fast floating-point routines on the simulated 68000
# against the machine's own float.
if [ -n "${BENCH_TINY:-}" ]; then passes=10; else passes=20000; fi
printf "program 'reals';\r\nuses vexcon;\r\nvar r, f: real; i: integer;\r\nbegin\r\n  r := 0.0;\r\n  f := 1.0;\r\n" > reals.pas
printf "  for i := 1 to %d do\r\n  begin\r\n    r := r + 1.5;\r\n    f := f * 1.0001;\r\n  end;\r\nend.\r\n" "$passes" >> reals.pas
cat > reals.c <<CEOF
#include <stdio.h>
int main(void) {
  volatile float r = 0.0f, f = 1.0f;
  for (volatile short i = 1; i <= $passes; i++) {
    r = r + 1.5f;
    f = f * 1.0001f;
  }
  printf("%g %g\n", r, f);
  return 0;
}
CEOF
VEXELPAS=$BENCH_KIT "$vexelpas" reals >/dev/null
cc -O2 -o reals_c reals.c
read -r t_run _ < <("$measure" -n $runs -- "$vexelrun" reals --quiet)
read -r t_c _ < <("$measure" -n $runs -- ./reals_c)
printf 'vexelrun %s loop passes of real arithmetic vs native C\t%.4f s\t%.4f s\t%s\treported\n' "$passes" "$t_run" "$t_c" \
  "$(awk -v a="$t_run" -v b="$t_c" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"
