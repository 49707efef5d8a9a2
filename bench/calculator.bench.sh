#!/usr/bin/env bash
# The simulated calculator's screen: the bytes of the live view for a
# one-pixel change against the whole screen, and a program that fills the
# whole screen 1000 times against the same loop with a register move in
# place of each store to the screen.
# Usage: calculator.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
build=$1
vexelrun=$BENCH_KIT/BIN/vexelrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/screen_bench"

# make_program <file> <passes> <store>: <passes> times 960 longwords.
make_program() {
  awk -v passes="$2" -v store="$3" 'BEGIN {
    ORS = "\r\n"
    print "  include \"paslib.h\""
    print "  include \"ffp68343.h\""
    print "  xdef _main"
    print "  xdef _comment"
    print "_main:"
    print "  lea stack,a6"
    print "  lea __end_vexel_pascal_program(PC),a5"
    print "  jsr paslib::register_pascal_program"
    print "  lea 1000(a6),a6"
    print "  lea calc_stack,a4"
    print "  move.l a7,-(a6)"
    print "  move.w #" passes - 1 ",d3"
    print "__label_pass:"
    print "  lea $4440,a0"
    print "  move.w #959,d1"
    print "  not.l d0"
    print "__label_fill:"
    print "  " store
    print "  dbra d1,__label_fill"
    print "  dbra d3,__label_pass"
    print "__end_vexel_pascal_program:"
    print "  jsr paslib::handle_exceptions"
    print "  move.l (a6)+,a7"
    print "  rts"
    print "_comment dc.b \"screen\",0"
    print " BSS"
    print "stack ds.b 1000"
    print "calc_stack ds.b 20"
    print " END"
  }' >"$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

passes=1000
runs=5
if [ -n "${BENCH_TINY:-}" ]; then
  passes=2
  runs=1
fi
cd "$work"
make_program draw.asm "$passes" "move.l d0,(a0)+"
make_program still.asm "$passes" "move.l d0,d2"
draw=$("$BENCH_MEASURE" -n "$runs" -- "$vexelrun" draw --quiet | cut -d' ' -f1)
still=$("$BENCH_MEASURE" -n "$runs" -- "$vexelrun" still --quiet | cut -d' ' -f1)
printf 'vexelrun %s whole-screen redraws vs the loop without drawing\t%.4f s\t%.4f s\t%.2f\t<= 2\n' \
  "$passes" "$draw" "$still" "$(ratio "$draw" "$still")"
