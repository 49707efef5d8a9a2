#!/usr/bin/env bash
# The calculator's screen live in a real terminal: vexelrun shows it (at
# half size on an ordinary terminal) and passes the keys typed to the
# program, showing them; the program's console output stays readable
# under the picture and is written whole at the end; a program that never
# uses the screen gets no view at all; a terminal too small gets a
# message; F12 ends the run, and so does closing the terminal; and F9 in
# vexelide with the kit's own tool chain runs the program there and one
# key comes back to the editor.
#
#   live_tmux.sh <kit folder> <examples folder> <folder of mix.pas>
set -euo pipefail
kit=$(cd "$1" && pwd)
examples=$(cd "$2" && pwd)
fixtures=$(cd "$3" && pwd)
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

cp "$examples/keys.pas" "$examples/hello.pas" "$fixtures/mix.pas" "$work/"
for program in keys hello mix; do
  (cd "$work" && VEXELPAS=$kit "$kit/BIN/vexelpas" $program >/dev/null)
done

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
not_on_screen() {
  if screen | grep -qF -- "$1"; then
    echo "FAIL: \"$1\" on the screen:"
    screen
    exit 1
  fi
}
run() {  # run <columns> <rows> <command>
  tm new-session -d -s live -x "$1" -y "$2" -c "$work" \
    "env LANG=C.UTF-8 VEXELPAS='$kit' $3; echo \"exit=\$?\"; sleep 60"
}

# A program that never uses the calculator's screen: its output and the
# report stay on the terminal, with no view to wipe them.
for size in "80 24" "130 40"; do
  run $size "'$kit/BIN/vexelrun' hello"
  wait_for "exit=0"
  wait_for "Hello, TI-92!"
  wait_for "1 + 2 + ... + 10 = 55"
  wait_for "total: longint = 55"
  not_on_screen "F12 ends the run"
  tm kill-session -t live
done

# Output before and while the view is up shows under the picture, at half
# size on 80 x 24 with a line that says so; the keys taken are shown; at
# the end the output is there whole, then the report.
run 80 24 "'$kit/BIN/vexelrun' mix"
wait_for "Half size: two pixels a dot"
wait_for "before the screen, line 1"
wait_for "drawn; press a key"
tm send-keys -t live q
wait_for "exit=0"
wait_for "after the key"
wait_for "key: integer = 113"
screen | grep -q "before the screen, line 1" || { echo "FAIL: output lost at the end"; screen; exit 1; }
tm kill-session -t live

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

# Typed keys are shown as taken, at half size too.
run 100 30 "'$kit/BIN/vexelrun' keys"
wait_for "keys go to the calculator"
tm send-keys -t live h i Right
wait_for "keys taken: h i →"
tm send-keys -t live Escape
wait_for "exit=0"
tm kill-session -t live

# Too small, then large enough; F12 ends the run.
run 130 16 "'$kit/BIN/vexelrun' keys"
wait_for "needs a terminal of 60 x 18 characters (120 x 33 for full size); this one has 130 x 16"
tm resize-window -t live -x 80 -y 24
wait_for "F12 ends the run"
tm send-keys -t live F12
wait_for "exit=18"
wait_for "vexelrun: ended at the keyboard"
tm kill-session -t live

# F9 with the kit's own tool chain (vexel unset): once linked, the program
# runs on the terminal, and one key brings the editor back.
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
wait_for "File: KEYS.PAS"
tm send-keys -t live F10
wait_for "exit=0"
tm kill-session -t live

# The terminal closed while the view is up: the run ends with it, nothing
# of it is left running.
run 120 40 "'$kit/BIN/vexelrun' keys"
wait_for "F12 ends the run"
pane=$(tm list-panes -t live -F '#{pane_pid}')
runs=$(pgrep -P "$pane")
for parent in $runs; do runs="$runs $(pgrep -P "$parent" || true)"; done
tm kill-session -t live
for _ in $(seq 1 50); do
  left=""
  for pid in $runs; do
    if kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; then left="$left $pid"; fi
  done
  [ -z "$left" ] && break
  sleep 0.1
done
if [ -n "$left" ]; then
  kill -9 $left 2>/dev/null || true
  echo "FAIL: vexelrun still runs after its terminal closed:$left"
  exit 1
fi

# F9 on hello: its output and report are seen before the key.
for size in "80 24" "130 40"; do
  run $size "env -u vexel '$kit/BIN/vexelide' hello.pas"
  wait_for "File: HELLO.PAS"
  tm send-keys -t live F9
  wait_for "Press any key to return to the environment"
  wait_for "Hello, TI-92!"
  wait_for "total: longint = 55"
  tm send-keys -t live y
  wait_for "File: HELLO.PAS"
  tm send-keys -t live F10
  wait_for "exit=0"
  tm kill-session -t live
done
echo "ok"
