#!/usr/bin/env bash
# vexelrun against the GNU assembler alone: a generated program in the
# compiler's dialect, run from .asm to its end (translation, assembly, link,
# emulation), and its translation alone, each against m68k-linux-gnu-as on
# the translated file. The program is made in a temporary folder.
# Usage: vexelrun.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
vexelrun=$BENCH_KIT/BIN/vexelrun
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_program <file> <groups>: the skeleton the compiler writes around
# groups of 20 lines each: calculations, a compare, a counted loop, a mod,
# a real addition and a try section; then the data and storage lines.
make_program() {
  awk -v groups="$2" 'BEGIN {
    ORS = "\r\n"
    print ";---------------------------------------------------"
    print "; benchmark program"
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
    for (g = 0; g < groups; g++) {
      print "; Beginning of a calculation"
      print "  move.w i,d0"
      print "  move.w j,d1"
      print "  add.w d0,d1"
      print "  move.w d1,i"
      print "  cmp.w d1,d0"
      print "  blt __label_cmp_" g
      print "  move.w #3,d2"
      print "__label_cmp_" g ":"
      print "  move.w #10,d5"
      print "__label_for_" g ":"
      print "  subq.w #1,d5"
      print "  bne __label_for_" g
      print "  move.l d0,-(sp)"
      print "  move.l #7,-(sp)"
      print "  bsr __pascal_mod"
      print "  move.l r,d6"
      print "  move.l #$80000041,d7"
      print "  jsr ffp68343::ffpadd"
      print "  move.l d7,r"
    }
    print "__end_vexel_pascal_program:"
    print "  jsr paslib::handle_exceptions"
    print "  move.l (a6)+,a7"
    print "  rts"
    print "i dc.w 0"
    print "j dc.w 1"
    print "r dc.l 0"
    print "_comment dc.b \"bench\",0"
    print " BSS"
    print "stack ds.b 1000"
    print "calc_stack ds.b 20"
    print " END"
  }' >"$1"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print (b > 0 ? a / b : 0) }'; }

# row <groups> <runs>
row() {
  cd "$work"
  make_program prog.asm "$1"
  local lines
  lines=$(wc -l <prog.asm)
  "$vexelrun" prog --translate >prog.s
  local run translate as
  run=$("$BENCH_MEASURE" -n "$2" -- "$vexelrun" prog --quiet | cut -d' ' -f1)
  translate=$("$BENCH_MEASURE" -n "$2" -- "$vexelrun" prog --translate | cut -d' ' -f1)
  as=$("$BENCH_MEASURE" -n "$2" -- m68k-linux-gnu-as -m68000 --mri -o prog.o prog.s | cut -d' ' -f1)
  printf 'vexelrun %s-line program, .asm to end of run vs as alone\t%.4f s\t%.4f s\t%.2f\t<= 10\n' \
    "$lines" "$run" "$as" "$(ratio "$run" "$as")"
  printf 'vexelrun %s-line program, translation vs as alone\t%.4f s\t%.4f s\t%.2f\t< 1\n' \
    "$lines" "$translate" "$as" "$(ratio "$translate" "$as")"
}

if [ -n "${BENCH_TINY:-}" ]; then
  row 2 1
else
  row 100 20
fi
