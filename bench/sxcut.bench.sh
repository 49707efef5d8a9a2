#!/usr/bin/env bash
# sxcut against the plain copying limit: one `tail -q -c +10` over the same
# pictures, concatenating their bodies. The pictures are made in a temporary
# folder at each run and removed afterwards; nothing is checked in.
# Usage: sxcut.bench.sh <build folder>   (see run.sh for the environment)
set -euo pipefail
sxcut=$BENCH_KIT/BIN/sxcut
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_pictures <folder> <count> <body bytes>: every picture has the same
# random body, so the disk cache holds one copy of the input per set.
make_pictures() {
  mkdir -p "$1"
  head -c "$3" /dev/urandom >"$work/body"
  for ((i = 0; i < $2; i++)); do
    { printf 'SX\0\0\0\0\0\0\0'; cat "$work/body"; } >"$(printf '%s/pic%04d.sx' "$1" "$i")"
  done
  rm "$work/body"
}

# row <what> <count> <body bytes> <runs>
row() {
  local dir=$work/set
  make_pictures "$dir" "$2" "$3"
  cd "$dir"
  printf 'out.bin\r\n*.sx\r\n' >list.lst
  local kit ref
  kit=$("$BENCH_MEASURE" -n "$4" -- "$sxcut" list.lst | cut -d' ' -f1)
  ref=$("$BENCH_MEASURE" -n "$4" -o tail.bin -- tail -q -c +10 pic*.sx | cut -d' ' -f1)
  if ! cmp -s out.bin tail.bin; then
    echo "sxcut.bench.sh: sxcut's output differs from the bodies for $1" >&2
    exit 1
  fi
  printf '%s vs tail -q -c +10\t%.4f s\t%.4f s\t%.2f\t<= 1.5\n' "$1" "$kit" "$ref" \
    "$(awk -v a="$kit" -v b="$ref" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  cd "$work"
  rm -rf "$dir"
}

if [ -n "${BENCH_TINY:-}" ]; then
  row "sxcut 3 pictures of 100 bytes" 3 100 1
else
  row "sxcut 1000 pictures of 3840 bytes" 1000 3840 5
  row "sxcut 10 pictures of 10 MB" 10 $((10 * 1024 * 1024)) 5
fi
