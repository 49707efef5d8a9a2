#!/usr/bin/env bash
# Makes sure the packages the kit builds and tests with are present.
# As root on Debian the missing ones are installed with apt-get; otherwise
# the script names them and fails, so nothing half-builds.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libgtest-dev libgmock-dev
  libncurses-dev libpng-dev
  binutils-m68k-linux-gnu gcc-m68k-linux-gnu qemu-user
  tmux fp-compiler
  clang libclang-rt-14-dev clang-format-14
  bsdextrautils time python3
  linux-libc-dev
  libseccomp-dev
  tiemu xvfb xdotool imagemagick
  libticalcs-dev libticables-dev libtifiles-dev libticonv-dev libusb-1.0-0-dev libglib2.0-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
