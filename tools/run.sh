#!/usr/bin/env bash
# The kit's main job: the environment, vexelide, on the bundled example in
# the kit's WORK folder. Without a terminal (or with CI=true) the example is
# compiled and run instead, as the environment's F9 would, and the example
# draw.pas draws on the simulated calculator's screen into WORK/draw.png.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
case $build in
  /*) kit=$build/kit ;;
  *) kit=$top/$build/kit ;;
esac
# An example that is already there may hold the user's edits: keep it.
[ -e "$kit/WORK/hello.pas" ] || cp "$top/examples/hello.pas" "$kit/WORK/hello.pas"
cd "$kit/WORK"
if [ -t 0 ] && [ -t 1 ] && [ "${CI:-}" != true ]; then
  exec "$kit/BIN/vexelide" hello
fi
VEXELPAS=$kit "$kit/BIN/vexelpas" hello
echo
echo "Assembly written to $kit/WORK/hello.asm"
echo
echo "Running it on the PC:"
"$kit/BIN/vexelrun" hello
echo
echo "Drawing on the calculator's screen:"
bash "$top/tools/draw_picture.sh" "$kit" "$kit/WORK/draw.png"
echo "Screen written to $kit/WORK/draw.png"
