#!/usr/bin/env bash
# Every program of the kit answers --help with its usage on standard output
# and --version with its name and version, both with exit code 0 and nothing on
# standard error; an unknown option is refused with its name and creates
# nothing (vexelide must not take "--bogus" for a new program --BOGUS.PAS).
# Every executable in the kit's BIN folder is asked, so a new program is
# held to the same.
#
#   help_options.sh <kit BIN folder>
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vexel_help_XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*"
  exit 1
}
count=0
for program in "$bin"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  name=$(basename "$program")
  count=$((count + 1))
  for ask in --help --version; do
    code=0
    "$program" $ask >out 2>err </dev/null || code=$?
    [ "$code" = 0 ] || fail "$name $ask ends with $code"
    [ -s out ] || fail "$name $ask writes nothing on standard output"
    [ ! -s err ] || fail "$name $ask writes on standard error: $(cat err)"
  done
  grep -qi "usage\|calling" <("$program" --help) || fail "$name --help shows no usage"
  grep -qE "^$name .*[0-9]+\.[0-9]+" <("$program" --version) || fail "$name --version names no version"
  code=0
  "$program" --bogus >out 2>err </dev/null || code=$?
  [ "$code" != 0 ] || fail "$name --bogus ends with 0"
  cat out err | grep -qF -- "--bogus" || fail "$name --bogus does not name the option: $(cat out err)"
  [ -z "$(ls)" ] || [ "$(ls)" = "$(printf 'err\nout')" ] || fail "$name --bogus left files: $(ls)"
done
[ "$count" -ge 5 ] || fail "only $count programs in $bin"
# Two files where one is taken: the second is not dropped silently.
code=0
"$bin/vexelide" a.pas b.pas >out 2>err </dev/null || code=$?
[ "$code" = 1 ] && grep -qF "b.pas" err || fail "vexelide a.pas b.pas: $code $(cat err)"
echo "ok: $count programs"
