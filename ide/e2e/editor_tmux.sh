#!/usr/bin/env bash
# The editor's text in a real terminal, through tmux: lines typed past the
# view's 78 columns and Enter, a pasted long line, UTF-8 and code page 437
# files saved as they came, a read-only file, a block copied and pasted,
# a terminal larger than 80 x 25, and syntax colours with and without
# NO_COLOR.
#
#   editor_tmux.sh <vexelide>
set -euo pipefail
ide=$1
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/vexel_editor_XXXXXX)
sock=vexel-editor-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; } || true
}
trap cleanup EXIT
tm new-session -d -s keep "sleep 600"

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
fail() {
  echo "FAIL: $1"
  exit 1
}
# Starts the editor on a file in a terminal of the given size.
start() {
  tm new-session -d -s ide -x "$2" -y "$3" -c "$work" "env LANG=C.UTF-8 '$ide' $1; echo \"exit=\$?\"; sleep 60"
  wait_for "File: "
}
# F2, and waits until the file holds what the status line says was saved.
save() {
  tm send-keys -t ide F2
  wait_for "Saved"
}
quit() {
  tm send-keys -t ide F10
  wait_for "exit=0"
  tm kill-session -t ide
}
same() { # file, expected bytes (printf format)
  cmp -s <(printf "$2") "$work/$1" || {
    echo "FAIL: $1 is not as expected:"
    od -c "$work/$1" | head -20
    exit 1
  }
}

# 78 characters, Enter, next: exactly those lines. Then a line typed on to
# 100 characters is kept whole, and Enter in its middle splits it there.
: >"$work/long.pas"
start long 80 25
a78=$(printf 'a%.0s' $(seq 1 78))
tm send-keys -t ide -l "$a78"
tm send-keys -t ide Enter
tm send-keys -t ide -l "next"
wait_for "Line: 2:5"
tm send-keys -t ide Enter
b100=$(printf 'b%.0s' $(seq 1 90))cccccccccc
tm send-keys -t ide -l "$b100"
wait_for "Line: 3:101"
tm send-keys -t ide Left Left Left Left Left Left Left Left Left Left
wait_for "Line: 3:91"
tm send-keys -t ide Enter
wait_for "Line: 4:1"
save
same long.pas "$a78\r\nnext\r\n${b100:0:90}\r\ncccccccccc\r\n"
# A loaded 80-character line: its characters 79 and 80 are seen and reached.
printf '%s\r\n' "$(printf 'w%.0s' $(seq 1 78))XY" >"$work/eighty.pas"
quit
start eighty 80 25
tm send-keys -t ide End
wait_for "Line: 1:81"
screen | sed -n 3p | grep -q "wXY" || fail "characters 79 and 80 are not in view: $(screen | sed -n 3p)"
tm send-keys -t ide BSpace
wait_for "Line: 1:80"
save
same eighty.pas "$(printf 'w%.0s' $(seq 1 78))X\r\n"
quit

# A pasted 102-character line stays one line; the paste types no keys (a
# Ctrl+F in it opens no find box).
: >"$work/paste.pas"
start paste 80 25
p102=$(printf 'p%.0s' $(seq 1 102))
tm set-buffer -b clip "$p102
$(printf '\006')end."
tm paste-buffer -p -b clip -t ide
wait_for "Line: 2:5"
save
same paste.pas "$p102\r\nend.\r\n"
quit

# UTF-8: cafe with its accent shows as four characters, an e acute typed and
# taken back leaves nothing, and the file is saved as UTF-8. A code page 437
# file keeps its bytes.
printf 'caf\xc3\xa9\r\n' >"$work/utf.pas"
start utf 80 25
wait_for "café"
tm send-keys -t ide End
wait_for "Line: 1:5"
tm send-keys -t ide -l "é"
wait_for "caféé"
tm send-keys -t ide BSpace
wait_for "Line: 1:5"
tm send-keys -t ide -l " ü"
wait_for "café ü"
save
same utf.pas 'caf\xc3\xa9 \xc3\xbc\r\n'
quit
printf 'caf\x82\r\n' >"$work/dos.pas"
start dos 80 25
wait_for "café"
tm send-keys -t ide End
tm send-keys -t ide -l "ü"
wait_for "caféü"
save
same dos.pas 'caf\x82\x81\r\n'
quit

# A read-only file in a folder the user may write: shown as such, and F2
# does not replace it.
printf 'begin\r\n' >"$work/ro.pas"
chmod 444 "$work/ro.pas"
start ro 80 25
wait_for "(read-only)"
tm send-keys -t ide -l "x"
tm send-keys -t ide F2
wait_for "Save under another name?"
tm send-keys -t ide N
wait_for "Not saved"
same ro.pas 'begin\r\n'
tm send-keys -t ide F10
wait_for "before leaving?"
tm send-keys -t ide N
wait_for "exit=0"
tm kill-session -t ide

# A block: Shift+Right marks, Ctrl+C copies, Ctrl+V pastes at the end;
# Ctrl+X cuts a block over two lines.
printf 'abcdef\r\nline two\r\n' >"$work/block.pas"
start block 80 25
tm send-keys -t ide Right S-Right S-Right S-Right
wait_for "Line: 1:5"
tm send-keys -t ide C-c End C-v
wait_for "abcdefbcd"
tm send-keys -t ide Home S-Down C-x
wait_for "line two"
save
same block.pas 'line two\r\n'
quit

# A terminal larger than 80 x 25: a line of 108 characters shows whole, and
# there are more rows.
for i in $(seq 1 40); do printf 'line %02d %s|\r\n' "$i" "$(printf -- '-%.0s' $(seq 1 99))"; done >"$work/wide.pas"
start wide 130 40
wait_for "line 36"
screen | sed -n 3p | grep -q -- "-|" || fail "the long line is not whole at 130 columns: $(screen | sed -n 3p)"
quit

# Keywords in their colour; none with NO_COLOR.
printf "program 'x';\r\n" >"$work/colour.pas"
start colour 80 25
tm capture-pane -p -e -t ide | sed -n 3p | grep -qF $'\e[93mprogram' || fail "the keyword is not yellow"
quit
tm new-session -d -s ide -x 80 -y 25 -c "$work" "env NO_COLOR=1 '$ide' colour; echo \"exit=\$?\"; sleep 60"
wait_for "File: "
tm capture-pane -p -e -t ide | sed -n 3p | grep -qF $'\e[93m' && fail "NO_COLOR still colours the keyword"
quit

echo "editor in tmux: long lines, paste, UTF-8, code page 437, read-only, blocks, a large terminal, colours: all passed"
