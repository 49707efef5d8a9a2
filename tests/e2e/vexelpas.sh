#!/usr/bin/env bash
# Runs the built vexelpas as a build script would: exit codes, where the
# output goes, and plain text on a pipe.
# Usage: vexelpas.sh <path to vexelpas>
set -u
vexelpas=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p kit/MACROS
export VEXELPAS=$work/kit
failures=0

# expect <exit code> <text the console must hold> <arguments...>
expect() {
  local want=$1 text=$2
  shift 2
  local out code
  out=$("$vexelpas" "$@" 2>&1)
  code=$?
  if [ "$code" != "$want" ]; then
    echo "FAIL: vexelpas $* exited $code, expected $want"
    failures=$((failures + 1))
  fi
  if ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: vexelpas $* did not print: $text"
    echo "$out"
    failures=$((failures + 1))
  fi
  if grep -q $'\e' <<<"$out"; then
    echo "FAIL: vexelpas $* wrote escape sequences to a pipe"
    failures=$((failures + 1))
  fi
}

printf "program 'ok';\r\nuses tios;\r\nbegin\r\nend.\r\n" > ok.pas
printf "program 'bad';\nuses tios;\nbegin\nstop;\nend.\n" > bad.pas

expect 0 "Programm compiled without any errors" ok
expect 0 " Calling convention" -?
expect 0 " Calling convention" /?
expect 98 " File not found" missing
expect 98 " Calling convention"
expect 0 " Calling convention" --help
expect 99 " Calling without any extension" ok.pas
expect 10 "Error [4] 10: Unknown instruction" bad

# A source with CR LF line ends compiles; the output has CR LF too.
if ! head -c 2 ok.asm | od -c | grep -q ';   -'; then
  echo "FAIL: ok.asm does not start with its header rule"
  failures=$((failures + 1))
fi
if [ "$(tr -cd '\r' < ok.asm | wc -c)" != "$(tr -cd '\n' < ok.asm | wc -c)" ]; then
  echo "FAIL: ok.asm lines do not all end in CR LF"
  failures=$((failures + 1))
fi

# A full disk ends with the numbered input/output error and leaves the
# earlier output whole; a device in the output's place is refused.
cp ok.pas full.pas
echo "earlier output" > full.asm
compiler=$vexelpas
full_disk() { (trap "" XFSZ; ulimit -f 0; exec "$compiler" "$@"); }
vexelpas=full_disk expect 101 "I/O error 101: disk write error" full
if [ "$(cat full.asm)" != "earlier output" ] || ls | grep -q '\.tmp$'; then
  echo "FAIL: a full disk did not leave the earlier full.asm alone: $(ls)"
  failures=$((failures + 1))
fi
rm full.asm
ln -s /dev/full full.asm
expect 5 "I/O error 5: file access denied" full

exit $((failures > 0))
