#!/usr/bin/env bash
# Every tool whose standard output cannot be written (here /dev/full) ends
# with I/O error 101 and says so on standard error, instead of exit code 0.
# Each run is tried first with a writable output, so a failure below is the
# output's and not the inputs'.
# Usage: stdout_full.sh <kit BIN folder>
set -uo pipefail
bin=$1
if [ ! -w /dev/full ]; then
  echo "SKIP: this machine has no /dev/full"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

printf "program 'p';\r\nuses vexcon;\r\nvar i: integer;\r\nbegin\r\n  i := 1;\r\nend.\r\n" >p.pas
printf 'OUT.BIN\r\nPIC.SX\r\n' >list.txt
printf 'SXheader body' >PIC.SX
printf 'OUT.HLP\nIndex\nSome text.\n_stop\nEND_HELPFILE\n' >help.txt
export VEXELPAS=$work VEXEL_HELP_COMPILE_ONLY=1

# check <name> <command...>
check() {
  local name=$1
  shift
  "$@" >out.txt 2>err.txt
  local code=$?
  [ "$code" = 0 ] || { fail "$name with a writable output exited $code"; cat err.txt >&2; return; }
  "$@" >/dev/full 2>err.txt
  code=$?
  [ "$code" = 101 ] || fail "$name >/dev/full exited $code, expected 101"
  grep -qx 'I/O error 101: disk write error (standard output)' err.txt ||
    { fail "$name >/dev/full did not report the failed output"; cat err.txt >&2; }
}

check vexelpas "$bin/vexelpas" p
check "vexelrun --translate" "$bin/vexelrun" --translate p
check "vexelrun --help" "$bin/vexelrun" --help
check sxcut "$bin/sxcut" list.txt
check "docview -c" "$bin/docview" help.txt -c
check "vexelide --help" "$bin/vexelide" --help

# docview without arguments is a failure (exit 1) with its usage text; an
# output it cannot write is reported as well, the first failure's code kept.
"$bin/docview" >out.txt 2>err.txt
code=$?
{ [ "$code" = 1 ] && grep -q "too few arguments" out.txt; } || fail "docview without arguments exited $code"
"$bin/docview" >/dev/full 2>err.txt
code=$?
[ "$code" = 1 ] || fail "docview >/dev/full without arguments exited $code, expected 1"
grep -qx 'I/O error 101: disk write error (standard output)' err.txt ||
  { fail "docview >/dev/full did not report the failed output"; cat err.txt >&2; }

[ "$failures" = 0 ] && echo "every tool reports a standard output it cannot write"
exit "$failures"
