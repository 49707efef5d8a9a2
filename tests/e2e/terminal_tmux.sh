#!/usr/bin/env bash
# The terminal as the kit's programs leave it and what they send it, in a
# real terminal: vexelide and vexelpas end on the shell's own colours with
# the cursor's shape given back; NO_COLOR gives the editor and vexelrun's
# live view no colours; a locale without UTF-8 gets ASCII only (the editor,
# vexelpas's banner, vexelrun's picture); TERM=dumb
# gets no escape sequences from vexelrun.
#
#   terminal_tmux.sh <kit folder> <examples folder>
set -euo pipefail
kit=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vexel_term_XXXXXX")
sock=vexel-term-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
tm new-session -d -s keep "sleep 600"
cp "$examples/hello.pas" "$examples/keys.pas" "$work/"
(cd "$work" && VEXELPAS=$kit "$kit/BIN/vexelpas" keys >/dev/null)

pane() { tm capture-pane -p -e -t t; }
wait_for() {
  for _ in $(seq 1 150); do
    if tm capture-pane -p -t t | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$1\" on the screen:"
  tm capture-pane -p -t t
  exit 1
}
run() {  # run <environment and command>: in an 80 x 25 terminal
  tm new-session -d -s t -x 80 -y 25 -c "$work" \
    "env TERM=tmux-256color VEXELPAS='$kit' $1; echo \"exit=\$?\"; echo AFTER-THE-RUN; sleep 60"
}
# A colour in the pane: a foreground or background of 8, 16 or 256 colours.
coloured() { grep -qE $'\e\\[([0-9;]*;)?(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38;5;[0-9]+|48;5;[0-9]+)(;[0-9;]*)?m' ; }

# vexelide and vexelpas end on the terminal's own colours.
run "LANG=C.UTF-8 '$kit/BIN/vexelide' hello.pas"
wait_for "File: HELLO.PAS"
tm send-keys -t t F10
wait_for "AFTER-THE-RUN"
pane | grep -F "AFTER-THE-RUN" | coloured && { echo "FAIL: vexelide left colours on"; pane | cat -v; exit 1; }
tm kill-session -t t
run "LANG=C.UTF-8 '$kit/BIN/vexelpas' hello"
wait_for "AFTER-THE-RUN"
pane | grep -F "AFTER-THE-RUN" | coloured && { echo "FAIL: vexelpas left colours on"; pane | cat -v; exit 1; }
tm kill-session -t t

# NO_COLOR: the editor shows no colours.
run "LANG=C.UTF-8 NO_COLOR=1 '$kit/BIN/vexelide' hello.pas"
wait_for "File: HELLO.PAS"
pane | coloured && { echo "FAIL: colours in the editor with NO_COLOR"; pane | cat -v | head; exit 1; }
tm send-keys -t t F10
wait_for "exit=0"
tm kill-session -t t

# A locale without UTF-8: the editor's frames and vexelrun's picture are
# ASCII.
run "LANG=C LC_ALL=C '$kit/BIN/vexelide' hello.pas"
wait_for "File: HELLO.PAS"
tm capture-pane -p -t t | LC_ALL=C grep -q $'[\x80-\xff]' && { echo "FAIL: non-ASCII under LANG=C"; exit 1; }
tm send-keys -t t F10
wait_for "exit=0"
tm kill-session -t t
run "LANG=C LC_ALL=C '$kit/BIN/vexelpas' hello"
wait_for "AFTER-THE-RUN"
tm capture-pane -p -t t | grep -qF -- "+------" || { echo "FAIL: no ASCII box from vexelpas"; exit 1; }
tm capture-pane -p -t t | LC_ALL=C grep -q $'[\x80-\xff]' && { echo "FAIL: non-ASCII from vexelpas"; exit 1; }
tm kill-session -t t
run "LANG=C LC_ALL=C NO_COLOR=1 '$kit/BIN/vexelrun' keys"
wait_for "Half size"
tm capture-pane -p -t t | LC_ALL=C grep -q $'[\x80-\xff]' && { echo "FAIL: braille under LANG=C"; exit 1; }
pane | coloured && { echo "FAIL: colours in the live view with NO_COLOR"; exit 1; }
tm send-keys -t t Escape
wait_for "exit=0"
tm kill-session -t t

# TERM=dumb: no live view, no escape sequences; the screen as text at the end.
(cd "$work" && env TERM=dumb LANG=C "$kit/BIN/vexelrun" keys --timeout 2 >"$work/dumb.txt" 2>&1 </dev/null) || true
grep -q $'\e' "$work/dumb.txt" && { echo "FAIL: escape sequences with TERM=dumb"; exit 1; }
grep -qF "The calculator's screen as the run ended:" "$work/dumb.txt" || { echo "FAIL: no screen"; cat "$work/dumb.txt"; exit 1; }
echo "ok"
