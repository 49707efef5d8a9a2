#!/usr/bin/env bash
# vexelide in a real terminal: types a program with a comment in braces,
# saves it with F2, builds it with F9 and reads the build's output from the
# screen; builds again without saving and finds the edit kept; on an 80x24
# terminal a failed build comes back at the error's line, F8 without a
# cable says what to do, and SIGTERM leaves
# the unsaved text in the recovery file, offered at the next start; a new
# name opens a new text; TERM=dumb is refused.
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
  # A program of the killed session may still be writing its last file.
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; } || true
}
trap cleanup EXIT
# A session of its own keeps the server up between the runs: when a run's
# session is closed the server ends, and the next run could reach it while
# it goes ("server exited unexpectedly").
tm new-session -d -s keep "sleep 600"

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

for line in "program 'demo';" "uses tios;" "var n: integer;" "begin" "  { the answer | ~ }" "  n := 6 * 7;" "end."; do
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
expect "$saved" "  { the answer | ~ }"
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

# An edit, then F9 without saving it: the build uses the file on disk and
# the edit is still there afterwards, still marked as unsaved.
tm send-keys -t ide C-Home
tm send-keys -t ide -l "{ kept }"
wait_for "{ kept }program"
tm send-keys -t ide F9
wait_for "before the build?"
tm send-keys -t ide N
wait_for "Press any key to continue"
tm send-keys -t ide Space
wait_for "File: DEMO.PAS"
expect "$(screen)" "{ kept }program 'demo'"
expect "$(screen)" " Changed "
# Undo, a word at a time.
tm send-keys -t ide C-z C-z C-z
wait_for "Line: 1:1"
expect "$(screen | sed -n 3p)" "program 'demo'"
grep -q "kept" "$work/demo.pas" && { echo "FAIL: the unsaved edit reached the file"; exit 1; }
# F7 shows that screen again.
tm send-keys -t ide F7
wait_for "Programm compiled without any errors"
tm send-keys -t ide Space
wait_for "File: DEMO.PAS"
tm send-keys -t ide F10
wait_for "exit=0"
tm kill-session -t ide

# An 80x24 terminal: one text row fewer, the status line on row 24. A
# program with an unknown variable on line 4 fails to build; the editor
# comes back on that line with the compiler's message.
printf "program 'bad';\nuses tios;\nbegin\n  x := 1;\nend.\n" >"$work/bad.pas"
tm new-session -d -s ide -x 80 -y 24 -c "$work" \
  "env -u VEXEL_CABLE VEXEL_PARPORT_378=/nonexistent/parport9 vexel='$work/chain' '$ide' bad; echo \"exit=\$?\"; sleep 60"
wait_for "File: BAD.PAS"
expect "$(screen | sed -n 24p)" "F1 Help"
tm send-keys -t ide F9
wait_for "Press any key to continue"
expect "$(screen)" "There was an error during Pascalcompiling"
# The error lines stand out in colour (bright red; the colour is set where
# the compiler's error line begins), the others do not.
colours=$(tm capture-pane -p -e -t ide)
grep -F "Error [4]" <<<"$colours" | grep -qE $'^\e\\[(91|38;5;9)m' ||
  { echo "FAIL: the error line is not in colour:"; grep -F "Error [4]" <<<"$colours" | od -c | head; exit 1; }
grep -F "Compiling, Pass 1" <<<"$colours" | grep -qE $'\e\\[(91|38;5;9)m' &&
  { echo "FAIL: a line without an error is coloured"; exit 1; }
tm send-keys -t ide Space
wait_for "Line: 4:1"
expect "$(screen | sed -n 24p)" "Error [4]"
# F8's receive without a cable says what to do, for the parallel cable and
# for others, and waits for a key on the status line, which a 24-row
# terminal shows.
tm send-keys -t ide F8
wait_for "Receive TEXT file"
tm send-keys -t ide Enter
wait_for "Press a key"
expect "$(screen)" "modprobe ppdev"
expect "$(screen)" "VEXEL_CABLE=silverlink"
expect "$(screen | sed -n 24p)" "Press a key"
tm send-keys -t ide Space
wait_for " No parallel port /nonexistent/parport9"
expect "$(screen | sed -n 24p)" " No parallel port"
# SIGTERM with unsaved text: the text goes to BAD.RCV.
tm send-keys -t ide -l "unsaved "
wait_for "unsaved   x := 1"
pane=$(tm list-panes -t ide -F '#{pane_pid}')
ide_pid=$(pgrep -P "$pane" | head -1)
kill -TERM "$ide_pid"
wait_for "exit="
expect "$(screen)" "the unsaved text is in BAD.RCV"
grep -q "unsaved   x := 1;" "$work/BAD.RCV" || { echo "FAIL: BAD.RCV does not hold the text"; exit 1; }
cmp -s <(printf "program 'bad';\nuses tios;\nbegin\n  x := 1;\nend.\n") "$work/bad.pas" ||
  { echo "FAIL: bad.pas was changed"; exit 1; }
tm kill-session -t ide

# The next start offers it; saving takes it back into the file (with LF
# line ends, as the file had) and removes it.
tm new-session -d -s ide -x 80 -y 24 -c "$work" "'$ide' bad; echo \"exit=\$?\"; sleep 60"
wait_for "D deletes it"
tm send-keys -t ide Y
wait_for "unsaved   x := 1"
tm send-keys -t ide F2
wait_for "Saved"
tm send-keys -t ide F10
wait_for "exit=0"
[ -e "$work/BAD.RCV" ] && { echo "FAIL: BAD.RCV is left after the save"; exit 1; }
cmp -s <(printf "program 'bad';\nuses tios;\nbegin\nunsaved   x := 1;\nend.\n") "$work/bad.pas" ||
  { echo "FAIL: bad.pas is not the recovered text with LF"; exit 1; }
tm kill-session -t ide

# A new name opens a new text; nothing is written until it is saved.
tm new-session -d -s ide -x 80 -y 25 -c "$work" "'$ide' newprog; echo \"exit=\$?\"; sleep 60"
wait_for "New file NEWPROG.PAS"
tm send-keys -t ide F10
wait_for "before leaving?"
tm send-keys -t ide N
wait_for "exit=0"
[ -e "$work/NEWPROG.PAS" ] && { echo "FAIL: NEWPROG.PAS was written"; exit 1; }
tm kill-session -t ide

tm new-session -d -s ide -x 80 -y 25 -c "$work" "env TERM=dumb '$ide' demo; echo \"exit=\$?\"; sleep 60"
wait_for "exit=1"
expect "$(screen)" "cannot place the cursor"
tm kill-session -t ide

# A folder that does not exist: the message is readable once the terminal
# is back.
tm new-session -d -s ide -x 80 -y 25 -c "$work" "'$ide' no/such/x; echo \"exit=\$?\"; sleep 60"
wait_for "exit=3"
expect "$(screen)" "Vexel Pascal IDE V0.01"
expect "$(screen)" "path not found: NO/SUCH/X.PAS"
echo "vexelide in tmux: edit, save, build, old screen, 80x24, recovery, new file, dumb terminal, missing file: all passed"
