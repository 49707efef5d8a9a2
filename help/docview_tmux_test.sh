#!/usr/bin/env bash
# docview in a real terminal: a tmux server of its own shows the kit's help,
# the test steps through links with keys and reads the screen back.
# Usage: docview_tmux_test.sh <docview> <help file>
set -euo pipefail
docview=$1
helpfile=$2

work=$(mktemp -d)
# Each run gets a server of its own; a new server on the socket of one that
# is still shutting down would fail.
socket="$work/tmux1.sock"
tm() { tmux -S "$socket" "$@"; }
cleanup() {
  for s in "$work"/tmux*.sock; do tmux -S "$s" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p -t t >&2 || true
  exit 1
}

# Waits until the pane shows the text (fixed string), up to about 10 s.
wait_for() {
  for _ in $(seq 1 200); do
    if tm capture-pane -p -t t | grep -qF -- "$1"; then return 0; fi
    sleep 0.05
  done
  fail "the screen never showed: $1"
}

# After docview ends the shell reports its exit code and whether the
# terminal is back in its normal (canonical, echoing) mode.
cp "$helpfile" "$work/VEXELIDE.HLP"
cat >"$work/run.sh" <<RUN
cd "$work"
sh -c 'echo \$\$ >"$work/pid"; exec "$docview" VEXELIDE.HLP'
rc=\$?
modes=\$(stty -a | tr ' ;' '\n\n' | grep -E '^-?(icanon|echo)\$' | tr '\n' ' ')
echo "exit=\$rc modes: \$modes"
sleep 30
RUN

tm -f /dev/null new-session -d -s t -x 80 -y 25 -e LANG=C.UTF-8 -e TERM=tmux-256color "bash $work/run.sh"

wait_for "<Tab> - Goto next link <Right> to the menu"
wait_for "Getting started"
tm capture-pane -p -t t | grep -qF "Help" || fail "no window title"
# The selected link in black on bright white (attribute F0h, blinking off).
tm capture-pane -p -e -t t | grep -qF $'\e[30m\e[107mGetting started' || fail "colours of the selected link"

# Tab selects the second link (Editor keys), Enter follows it.
tm send-keys -t t Tab
tm send-keys -t t Enter
wait_for "Keys of the editor"
tm capture-pane -p -t t | sed -n 4p | grep -qF "Editor keys" || fail "title of the page"

# Right opens the buttons, Enter on Index goes back to topic 1.
tm send-keys -t t Right
tm send-keys -t t Enter
wait_for "help for the environment"

# Shift+Tab from the first link selects the last one (Help files).
tm send-keys -t t BTab
tm send-keys -t t Enter
wait_for "Writing help of your own"
tm send-keys -t t Right
tm send-keys -t t Enter
wait_for "help for the environment"

# A terminal that is too small gets a message; keys still work, and back
# at 80x25 the help is drawn as it stands then.
tm resize-window -t t -x 60 -y 20
wait_for "The terminal is too small."
tm send-keys -t t Tab
tm send-keys -t t Enter
sleep 0.2
tm resize-window -t t -x 80 -y 25
wait_for "Keys of the editor"

# Esc leaves: the banner, exit code 0, the terminal restored.
tm send-keys -t t Escape
wait_for "exit="
wait_for "exit=0 modes: icanon echo"
tm capture-pane -p -t t | grep -qF "DocView V1.0" || fail "no banner after the help"

# A second run ended by a signal gives the terminal back too.
tm kill-server
socket="$work/tmux2.sock"
tm -f /dev/null new-session -d -s t -x 80 -y 25 -e LANG=C.UTF-8 -e TERM=tmux-256color "bash $work/run.sh"
wait_for "Getting started"
kill -TERM "$(cat "$work/pid")"
wait_for "exit=143 modes: icanon echo"
echo "docview in a terminal: ok"
