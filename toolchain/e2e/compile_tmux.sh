#!/usr/bin/env bash
# F9 in vexelide with the kit's own tool chain, in a real terminal: with the
# variable vexel unset the environment names the kit, compile.bat's lines
# run through the kit's a68k and vlinker, NAME.92p is left beside the
# source, and the program then runs on the simulated calculator; F7 shows
# the build with what the run printed. With a
# tool chain of the user's own in vexel, that one is used instead.
#
#   compile_tmux.sh <kit> <examples>
set -euo pipefail
kit=$1
examples=$2
ide=$kit/BIN/vexelide
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
for tool in vexelide vexelpas a68k vlinker vexelrun; do
  [ -x "$kit/BIN/$tool" ] || { echo "$tool is not built"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vexel_compile_XXXXXX")
sock=vexel-compile-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; } || true
}
trap cleanup EXIT
tm new-session -d -s keep "sleep 600"

screen() { tm capture-pane -p -t ide; }
wait_for() {
  for _ in $(seq 1 200); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$1\" on the screen:"
  screen
  exit 1
}

cp "$examples/hello.pas" "$work/hello.pas"
mkdir "$work/tmp"
tm new-session -d -s ide -x 80 -y 25 -c "$work" \
  "env -u vexel -u VEXEL -u VEXELPAS TMPDIR='$work/tmp' '$ide' hello; echo \"exit=\$?\"; sleep 60"
wait_for "File: HELLO.PAS"
tm send-keys -t ide F9
# The program runs on the simulated calculator once linked; its pause
# leads back to the editor.
wait_for "Press any key to return to the environment"
wait_for "Hello, TI-92!"
[ -f "$work/HELLO.92p" ] || { echo "FAIL: no HELLO.92p beside the source"; ls -l "$work"; exit 1; }
[ "$(head -c 8 "$work/HELLO.92p")" = "**TI92**" ] || { echo "FAIL: HELLO.92p is no TI-92 file"; exit 1; }
[ ! -e "$work/HELLO.o" ] || { echo "FAIL: HELLO.o is still there (compile.bat deletes it)"; exit 1; }
grep -qF 'call %vexel%\bin\a68k HELLO.asm' "$work/compile.bat" || { echo "FAIL: compile.bat changed"; exit 1; }
tm send-keys -t ide Space
wait_for "File: HELLO.PAS"
# F7 shows the build with what the run printed after it.
tm send-keys -t ide F7
wait_for "1 + 2 + ... + 10 = 55"
screen | grep -qF "vexelrun report of HELLO.92p" || { echo "FAIL: F7 has no report of the run"; screen; exit 1; }
screen | grep -qF "Linked: the program runs" || { echo "FAIL: F7 lost the build's lines"; screen; exit 1; }
tm send-keys -t ide Space
wait_for "File: HELLO.PAS"
[ -z "$(ls -A "$work/tmp")" ] || { echo "FAIL: the run left files behind:"; ls -l "$work/tmp"; exit 1; }
tm send-keys -t ide F10
wait_for "exit=0"
tm kill-session -t ide

# The terminal closed while the run's last screen waits for its key: the
# environment ends (its text rescued), nothing is left waiting.
tm new-session -d -s ide -x 80 -y 25 -c "$work" "exec env -u vexel -u VEXEL -u VEXELPAS '$ide' hello"
wait_for "File: HELLO.PAS"
pid=$(tm list-panes -t ide -F '#{pane_pid}')
tm send-keys -t ide F9
wait_for "Press any key to return to the environment"
tm kill-session -t ide
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -9 "$pid"
  echo "FAIL: vexelide still waits for a key of a closed terminal"
  exit 1
fi

# A tool chain of the user's own comes first.
mkdir -p "$work/chain/bin"
printf '#!/bin/sh\necho "own a68k: $1"\ntouch "${1%%.*}.o"\n' >"$work/chain/bin/a68k"
printf '#!/bin/sh\necho "own vlinker: $*"\n' >"$work/chain/bin/vlinker"
chmod +x "$work/chain/bin/a68k" "$work/chain/bin/vlinker"
rm -f "$work/HELLO.92p"
tm new-session -d -s ide -x 80 -y 25 -c "$work" \
  "env vexel='$work/chain' '$ide' hello; echo \"exit=\$?\"; sleep 60"
wait_for "File: HELLO.PAS"
tm send-keys -t ide F9
wait_for "Press any key to continue"
screen | grep -qF "own vlinker: -vo" || { echo "FAIL: the user's own tool chain was not used"; screen; exit 1; }
[ ! -e "$work/HELLO.92p" ] || { echo "FAIL: the kit's vlinker ran instead of the user's"; exit 1; }
tm send-keys -t ide Space
wait_for "File: HELLO.PAS"
tm send-keys -t ide F10
wait_for "exit=0"
echo "compile.bat in tmux: the kit's tool chain writes HELLO.92p, a closed terminal ends the wait, the user's own chain comes first: passed"
