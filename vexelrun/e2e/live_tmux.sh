#!/usr/bin/env bash
# The calculator's screen live in a real terminal: vexelrun shows it and
# passes the keys typed to the program, a small terminal gets a message,
# F12 ends the run; and F9 in vexelide with the kit's tool chain runs the
# program there and comes back to the editor.
#
#   live_tmux.sh <kit folder> <examples folder>
set -euo pipefail
kit=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/vexel_live_XXXXXX)
sock=vexel-live-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# A session of its own keeps the server up between the runs: when a run's
# session is closed the server ends, and the next run could reach it while
# it goes ("server exited unexpectedly").
tm new-session -d -s keep "sleep 600"

cp "$examples/keys.pas" "$work/keys.pas"
(cd "$work" && VEXELPAS=$kit "$kit/BIN/vexelpas" keys >/dev/null)

screen() { tm capture-pane -p -t live; }
wait_for() {
  for _ in $(seq 1 150); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: no \"$1\" on the screen:"
  screen
  exit 1
}

# Typed keys reach the program; Esc ends it, as the program says.
tm new-session -d -s live -x 130 -y 40 -c "$work" \
  "env LANG=C.UTF-8 VEXELPAS='$kit' '$kit/BIN/vexelrun' keys; echo \"exit=\$?\"; sleep 60"
wait_for "F12 ends the run"
tm send-keys -t live h i Right Down
sleep 0.3
tm send-keys -t live Escape
wait_for "exit=0"
wait_for "codes: array[1..8] of integer = (104, 105, 340, 344, 264, 0, 0, 0)"
tm kill-session -t live

# With --keys the keys come from the text, also on a terminal, and no
# view is drawn.
tm new-session -d -s live -x 130 -y 40 -c "$work" \
  "env LANG=C.UTF-8 VEXELPAS='$kit' '$kit/BIN/vexelrun' keys --keys 'k{esc}'; echo \"exit=\$?\"; sleep 60"
wait_for "exit=0"
wait_for "codes: array[1..8] of integer = (107, 264, 0, 0, 0, 0, 0, 0)"
if screen | grep -qF "F12 ends the run"; then
  echo "FAIL: a live view with --keys"
  exit 1
fi
tm kill-session -t live

# Too small, then large enough; F12 ends the run.
tm new-session -d -s live -x 100 -y 30 -c "$work" \
  "env LANG=C.UTF-8 VEXELPAS='$kit' '$kit/BIN/vexelrun' keys; echo \"exit=\$?\"; sleep 60"
wait_for "needs a terminal of 120 x 33 characters; this one has 100 x 30"
tm resize-window -t live -x 125 -y 36
wait_for "F12 ends the run"
tm send-keys -t live F12
wait_for "exit=18"
wait_for "vexelrun: ended at the keyboard"
tm kill-session -t live

# F9 with the kit's own tool chain (vexel unset): once linked, the program
# runs on the terminal, then the build screen and the editor come back.
tm new-session -d -s live -x 130 -y 40 -c "$work" \
  "env -u vexel LANG=C.UTF-8 '$kit/BIN/vexelide' keys.pas; echo \"exit=\$?\"; sleep 60"
wait_for "File: KEYS.PAS"
tm send-keys -t live F9
wait_for "F12 ends the run"
tm send-keys -t live x
sleep 0.3
tm send-keys -t live Escape
wait_for "codes: array[1..8] of integer = (120, 264, 0, 0, 0, 0, 0, 0)"
wait_for "Press any key to return to the environment"
tm send-keys -t live y
wait_for "the program runs on the simulated calculator, F12 ends it"
wait_for "Press any key to continue"
tm send-keys -t live z
wait_for "File: KEYS.PAS"
tm send-keys -t live F10
wait_for "exit=0"
echo "ok"
