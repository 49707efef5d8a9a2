#!/usr/bin/env bash
# sxcut against the plain copying limit: `tail -c +10` of every picture,
# concatenated. Prints one table row per picture set. The pictures are made
# in a temporary folder at each run and removed afterwards.
# Usage: sxcut.sh <sxcut program> [--tiny]
set -euo pipefail
sxcut=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tiny=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# make_pictures <folder> <count> <body bytes>
make_pictures() {
  mkdir -p "$1"
  head -c "$3" /dev/urandom >"$1/body"
  for ((i = 0; i < $2; i++)); do
    { printf 'SX\0\0\0\0\0\0\0'; cat "$1/body"; } >"$(printf '%s/pic%04d.sx' "$1" "$i")"
  done
  rm "$1/body"
}

# best_ms <runs> <command...>: the fastest of several runs, in milliseconds.
best_ms() {
  local runs=$1 best= start took
  shift
  for ((r = 0; r < runs; r++)); do
    start=$(now_ms)
    "$@" >/dev/null
    took=$(($(now_ms) - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  echo "$best"
}

cut_all() { "$sxcut" list.lst; }
tail_all() { for f in pic*.sx; do tail -c +10 "$f"; done >tail.bin; }

# row <label> <count> <body bytes> <runs>
row() {
  local dir=$work/$2x$3
  make_pictures "$dir" "$2" "$3"
  cd "$dir"
  printf 'out.bin\r\n*.sx\r\n' >list.lst
  local kit base
  kit=$(best_ms "$4" cut_all)
  base=$(best_ms "$4" tail_all)
  if ! cmp -s out.bin tail.bin; then
    echo "sxcut output differs from the tail concatenation for $1" >&2
    exit 1
  fi
  printf '| %s | %s ms | tail -c +10 | %s ms |\n' "$1" "$kit" "$base"
  cd "$work"
  rm -rf "$dir"
}

if [ "$tiny" = --tiny ]; then
  row "sxcut, 3 pictures of 100 bytes" 3 100 1
else
  row "sxcut, 1000 pictures of 3840 bytes" 1000 3840 3
  row "sxcut, 10 pictures of 10 MB" 10 $((10 * 1024 * 1024)) 3
fi
