#!/usr/bin/env bash
# Compiles examples/draw.pas in the kit's WORK folder and runs it on the
# simulated calculator, writing its screen as a PNG at twice the size.
# Usage: draw_picture.sh <kit folder> <picture.png>
set -euo pipefail
kit=$(cd "$1" && pwd)
picture=$2
case $picture in /*) ;; *) picture=$PWD/$picture ;; esac
top=$(cd "$(dirname "$0")/.." && pwd)
cp "$top/examples/draw.pas" "$kit/WORK/draw.pas"
cd "$kit/WORK"
VEXELPAS=$kit "$kit/BIN/vexelpas" draw >/dev/null
# No keys and no live view: the run only draws.
"$kit/BIN/vexelrun" draw --quiet --keys "" --screen "$picture" --scale 2
