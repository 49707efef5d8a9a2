#!/usr/bin/env bash
# Compiles examples/draw.pas in a folder of its own and runs it on the
# simulated calculator, writing its screen as a PNG at twice the size. The
# kit's WORK folder, where a draw.pas may hold the user's edits, is left
# alone.
# Usage: draw_picture.sh <kit folder> <picture.png>
set -euo pipefail
kit=$(cd "$1" && pwd)
picture=$2
case $picture in /*) ;; *) picture=$PWD/$picture ;; esac
top=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vexel_draw_XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cp "$top/examples/draw.pas" "$scratch/draw.pas"
cd "$scratch"
VEXELPAS=$kit "$kit/BIN/vexelpas" draw >/dev/null
# No keys and no live view: the run only draws.
"$kit/BIN/vexelrun" draw --quiet --keys "" --screen "$picture" --scale 2
