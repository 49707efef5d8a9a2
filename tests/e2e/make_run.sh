#!/usr/bin/env bash
# `make run` without a terminal (CI=true): the example is compiled and run
# and draw.pas drawn into WORK/draw.png, while the user's own hello.pas and
# draw.pas in WORK stay as they were and nothing else is left there.
#
#   make_run.sh <kit> <source tree>
set -euo pipefail
kit=$1
top=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vexel_make_run_XXXXXX")
trap 'rm -rf "$work"' EXIT
# A kit of its own, sharing the built one's folders but for WORK.
mkdir -p "$work/b/kit/WORK"
for entry in "$kit"/*; do
  [ "$(basename "$entry")" = WORK ] || ln -s "$entry" "$work/b/kit/$(basename "$entry")"
done
cp "$kit/WORK/PREDEF.PAS" "$work/b/kit/WORK/"
fail() {
  echo "FAIL: $*"
  exit 1
}

# The first time the example is copied in.
CI=true bash "$top/tools/run.sh" "$work/b" </dev/null >"$work/first.txt" 2>&1 || fail "make run ended $?: $(cat "$work/first.txt")"
grep -qF "1 + 2 + ... + 10 = 55" "$work/first.txt" || fail "no output of hello: $(cat "$work/first.txt")"
cmp -s "$top/examples/hello.pas" "$work/b/kit/WORK/hello.pas" || fail "hello.pas was not copied in"
[ "$(head -c 4 "$work/b/kit/WORK/draw.png" | tail -c 3)" = PNG ] || fail "no draw.png"

# The user's edits are kept.
printf "program 'hello';\nuses vexcon;\nbegin\n  vexcon::WriteStr('mine');\n  vexcon::WriteLn();\nend.\n" \
  >"$work/b/kit/WORK/hello.pas"
printf '{ my own drawing }\n' >"$work/b/kit/WORK/draw.pas"
cp "$work/b/kit/WORK/hello.pas" "$work/hello.kept"
CI=true bash "$top/tools/run.sh" "$work/b" </dev/null >"$work/second.txt" 2>&1 || fail "make run ended $?: $(cat "$work/second.txt")"
grep -qx "mine" "$work/second.txt" || fail "the user's hello.pas did not run: $(cat "$work/second.txt")"
cmp -s "$work/hello.kept" "$work/b/kit/WORK/hello.pas" || fail "hello.pas was changed"
[ "$(cat "$work/b/kit/WORK/draw.pas")" = "{ my own drawing }" ] || fail "the user's draw.pas was overwritten"
leftover=$(cd "$work/b/kit/WORK" && ls | grep -vxE 'PREDEF.PAS|hello.pas|hello.asm|hello.vtab|draw.pas|draw.png' || true)
[ -z "$leftover" ] || fail "make run left files in WORK: $leftover"
echo "make run without a terminal: runs the example, draws draw.png, keeps the user's files: passed"
