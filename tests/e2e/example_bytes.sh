#!/usr/bin/env bash
# The repository's example programs compiled with the kit, byte for byte
# against the assembly checked in under tests/golden/examples: once with
# the default options and once with -lines -nfast -ncomm. A change to the
# compiler that moves a byte of them shows here; when the change is meant,
# write the new expected files with --update and say why in the commit.
# Each compiled example is assembled too.
# Usage: example_bytes.sh <kit folder> [--update]
set -uo pipefail
kit=$(cd "$1" && pwd)
update=${2:-}
repo=$(cd "$(dirname "$0")/../.." && pwd)
expected=$repo/tests/golden/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$repo"/examples/* "$work/"
cd "$work"
failures=0
# The pictures that examples include, cut as their comments say.
for list in *.lst; do
  "$kit/BIN/sxcut" "$list" > /dev/null || { echo "FAIL: sxcut $list"; failures=$((failures + 1)); }
done
for source in "$repo"/examples/*.pas; do
  name=$(basename "$source" .pas)
  for options in "" "-lines -nfast -ncomm"; do
    tag=$name${options:+.lines}
    # shellcheck disable=SC2086
    if ! VEXELPAS=$kit "$kit/BIN/vexelpas" "$name" $options > "$tag.out" 2>&1; then
      echo "FAIL: $name $options does not compile:"
      tail -3 "$tag.out"
      failures=$((failures + 1))
      continue
    fi
    # What compiles must assemble as vexelrun assembles it, with every
    # option set (the run tests run the default one).
    if ! VEXELPAS=$kit "$kit/BIN/vexelrun" --translate "$name" > "$tag.s" 2> "$tag.err" ||
       ! m68k-linux-gnu-as -m68000 --mri -o "$tag.o" "$tag.s" 2>> "$tag.err"; then
      echo "FAIL: $name $options does not assemble:"
      head -5 "$tag.err"
      failures=$((failures + 1))
    fi
    # The kit's own folder is written where a macro file is named; the
    # expected files hold ROOT\ in its place.
    root=$(sed -n 's/^Vexelpasroot: *//p' "$tag.out" | tr -d '\r')
    ROOT=$root perl -pe 's/\Q$ENV{ROOT}\E/ROOT\\/g' "$name.asm" > "$tag.got"
    if [ "$update" = --update ]; then
      cp "$tag.got" "$expected/$tag.asm"
    elif ! cmp -s "$tag.got" "$expected/$tag.asm"; then
      echo "FAIL: $name $options does not give tests/golden/examples/$tag.asm:"
      diff "$expected/$tag.asm" "$tag.got" | head -10
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" = 0 ] || { echo "$failures failures (tests/e2e/example_bytes.sh KIT --update rewrites the expected files)"; exit 1; }
echo "every example keeps its bytes"
