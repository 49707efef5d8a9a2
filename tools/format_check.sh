#!/usr/bin/env bash
# Checks that every C and C++ file of the tree is laid out as .clang-format
# says; with --fix it lays them out so. Another clang-format version lays
# some lines out differently, so only version 14 (Debian's) is used.
# kit/ holds the assembler include files shipped with the kit: not C.
# Usage: tools/format_check.sh [--fix] [file...]
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi

format=
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" --version | grep -q 'version 14\.'; then
    format=$candidate
    break
  fi
done
if [ -z "$format" ]; then
  echo "format_check: clang-format 14 is needed (Debian package clang-format-14)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.c' '*.cc' '*.h' ':!:kit/')
fi

if [ "$fix" = 1 ]; then
  "$format" -i --style=file "${files[@]}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'format_check: not laid out as .clang-format says:\n' >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "Lay them out with: tools/format_check.sh --fix" >&2
  exit 1
fi
