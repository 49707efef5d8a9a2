#!/usr/bin/env bash
# vexelide in a real terminal: types a program, saves it with F2, builds it
# with F9 and reads the build's output from the screen; then a start on a
# missing file, whose message must be readable once the terminal is back.
#
#   vexelide_tmux.sh <vexelide>
set -euo pipefail
ide=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
[ -x "$(dirname "$ide")/vexelpas" ] || { echo "vexelpas is not built"; exit 77; }

work=$(mktemp -d /tmp/vexel_tmux_XXXXXX)
sock=vexel-ide-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Stand-ins for the assembler and the linker of the tool chain.
mkdir -p "$work/chain/bin"
printf '#!/bin/sh\necho "a68k: assembling $1"\ntouch "${1%%.*}.o"\n' >"$work/chain/bin/a68k"
printf '#!/bin/sh\necho "vlinker: $*"\n' >"$work/chain/bin/vlinker"
chmod +x "$work/chain/bin/a68k" "$work/chain/bin/vlinker"
: >"$work/demo.pas"

screen() { tm capture-pane -p -t ide; }
wait_for() {
  for _ in $(seq 1 150); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$1\" on the screen:"
  screen
  exit 1
}
expect() {
  if ! grep -qF -- "$2" <<<"$1"; then
    echo "FAIL: no \"$2\" in:"
    echo "$1"
    exit 1
  fi
}

tm new-session -d -s ide -x 80 -y 25 -c "$work" \
  "env vexel='$work/chain' '$ide' demo; echo \"exit=\$?\"; sleep 60"
wait_for "File: DEMO.PAS"

for line in "program 'demo';" "uses tios;" "var n: integer;" "begin" "  n := 6 * 7;" "end."; do
  # tmux takes a ";" that ends an argument as its own command separator.
  tm send-keys -t ide -l "${line%;}"
  [ "${line%;}" = "$line" ] || tm send-keys -t ide -l '\;'

  tm send-keys -t ide Enter
done
wait_for "end."
tm send-keys -t ide F2
for _ in $(seq 1 50); do
  grep -q "end\." "$work/demo.pas" 2>/dev/null && break
  sleep 0.1
done
saved=$(cat "$work/demo.pas")
expect "$saved" "  n := 6 * 7;"
cmp -s -n 17 <(printf "program 'demo';\r\n") "$work/demo.pas" ||
  { echo "FAIL: demo.pas does not start with the program line and CR LF"; exit 1; }

tm send-keys -t ide F9
wait_for "Press any key to continue"
build=$(screen)
expect "$build" "Programm compiled without any errors"
expect "$build" "a68k: assembling"
expect "$build" "vlinker: -vo"
[ -f "$work/compile.bat" ] || { echo "FAIL: no compile.bat"; exit 1; }

tm send-keys -t ide Space
wait_for "File: DEMO.PAS"
[ "$(stat -c %s "$work/oldscr.idf")" = 4000 ] || { echo "FAIL: oldscr.idf is not 4000 bytes"; exit 1; }
# F7 shows that screen again.
tm send-keys -t ide F7
wait_for "Programm compiled without any errors"
tm send-keys -t ide Space
wait_for "File: DEMO.PAS"
tm send-keys -t ide F10
wait_for "exit=0"
tm kill-session -t ide

tm new-session -d -s ide -x 80 -y 25 -c "$work" "'$ide' nothing; echo \"exit=\$?\"; sleep 60"
wait_for "exit=2"
expect "$(screen)" "Vexel Pascal IDE V0.01"
expect "$(screen)" " File not found"
echo "vexelide in tmux: edit, save, build, old screen, missing file: all passed"
