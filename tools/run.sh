#!/usr/bin/env bash
# The kit's main job: compile the bundled example in the kit's WORK folder.
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
kit=$top/$build/kit
cp "$top/examples/hello.pas" "$kit/WORK/hello.pas"
cd "$kit/WORK"
VEXELPAS=$kit "$kit/BIN/vexelpas" hello
echo
echo "Assembly written to $kit/WORK/hello.asm"
echo
echo "Running it on the PC:"
"$kit/BIN/vexelrun" hello
