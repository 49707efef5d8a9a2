#!/usr/bin/env bash
# docview's help compiler on the largest source a help file can hold (201
# topics of 15 lines, each line with links), against copying the source
# once with cat, the least any compiler must do. The source is made in a
# temporary folder at each run.
# Usage: docview.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
docview=$BENCH_KIT/BIN/docview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_source <file> <topics>: every line links to the next topic.
make_source() {
  awk -v n="$2" 'BEGIN {
    print "BENCH.HLP"
    for (t = 1; t <= n; t++) {
      print "Topic " t
      next_t = t % n + 1
      for (l = 1; l <= 15; l++)
        printf "Line %2d of topic %3d, see ^*Topic %d^~ and ^#more^~.\n", l, t, next_t
      print "_stop"
    }
    print "END_HELPFILE"
  }' >"$1"
}

# row <what> <topics> <runs>
row() {
  cd "$work"
  make_source src.txt "$2"
  local kit ref
  kit=$(VEXEL_HELP_COMPILE_ONLY=1 "$BENCH_MEASURE" -n "$3" -- "$docview" src.txt -c | cut -d' ' -f1)
  ref=$("$BENCH_MEASURE" -n "$3" -o copy.txt -- cat src.txt | cut -d' ' -f1)
  if [ "$(stat -c %s BENCH.HLP)" -ne $(($2 * 950)) ]; then
    echo "docview.bench.sh: BENCH.HLP does not hold $2 topics" >&2
    exit 1
  fi
  printf '%s vs cat of the source\t%.4f s\t%.4f s\t%.2f\t<= 10\n' "$1" "$kit" "$ref" \
    "$(awk -v a="$kit" -v b="$ref" 'BEGIN { print (b > 0 ? a / b : 0) }')"
}

if [ -n "${BENCH_TINY:-}" ]; then
  row "docview -c, 3 topics" 3 1
else
  row "docview -c, 201 topics of 15 lines" 201 10
fi
