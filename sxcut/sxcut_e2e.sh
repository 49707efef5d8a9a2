#!/usr/bin/env bash
# Runs the built sxcut as a build script would: exit codes, the error
# report and the example's list.
# Usage: sxcut_e2e.sh <sxcut program> <source folder>
set -uo pipefail
sxcut=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# expect <exit code> <command...>
expect() {
  local want=$1
  shift
  "$@" >out.txt 2>err.txt
  local got=$?
  if [ "$got" != "$want" ]; then
    echo "FAIL: $* exited $got, expected $want" >&2
    cat out.txt err.txt >&2
    failures=$((failures + 1))
  fi
}

expect 1 "$sxcut"
expect 1 "$sxcut" a.lst b.lst
expect 10 "$sxcut" none.lst

printf 'nodir\\out.bin\r\n' >bad.lst
expect 3 "$sxcut" bad.lst
if ! grep -qx 'I/O error 3: path not found (nodir/out.bin)' err.txt; then
  echo "FAIL: no I/O error report for a missing folder" >&2
  cat err.txt >&2
  failures=$((failures + 1))
fi

# The example's picture, cut as its program's comment says.
cp "$src/examples/greylogo.sx" "$src/examples/greylogo.lst" .
expect 0 "$sxcut" greylogo.lst
if ! cmp -s greylogo.bin <(tail -c +10 greylogo.sx); then
  echo "FAIL: greylogo.bin is not the body of greylogo.sx" >&2
  failures=$((failures + 1))
fi
if [ "$(wc -c <greylogo.bin)" != 128 ]; then
  echo "FAIL: greylogo.bin should hold two planes of 64 bytes" >&2
  failures=$((failures + 1))
fi
# The program takes in the file that the list writes.
if ! grep -q "logo: external = 'greylogo.bin';" "$src/examples/greylogo.pas" ||
  [ "$(head -n 1 greylogo.lst | tr -d '\r')" != greylogo.bin ]; then
  echo "FAIL: the example program and its list name different files" >&2
  failures=$((failures + 1))
fi

# Running again replaces the output: greylogo.bin is not a picture.
expect 0 "$sxcut" greylogo.lst
# A list that lost its output line would empty its first picture.
printf 'greylogo.sx\nEND\n' >lost.lst
expect 12 "$sxcut" lost.lst
if ! cmp -s greylogo.sx "$src/examples/greylogo.sx"; then
  echo "FAIL: the picture was overwritten" >&2
  failures=$((failures + 1))
fi

[ "$failures" = 0 ] && echo "all sxcut runs as expected"
exit "$failures"
