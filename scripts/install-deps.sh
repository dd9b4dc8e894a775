#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: only missing packages are installed.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build clang libclang-rt-14-dev clang-format pkg-config
  # libraries the game links
  libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri libegl-dev
  libfreetype-dev libfontconfig-dev fonts-liberation libstb-dev
  libxml2-dev zlib1g-dev libpng-dev libjpeg62-turbo-dev
  libopenal-dev libopenal1 libalut-dev libvorbis-dev libogg-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils sox
  # content pipeline: SVG pictures rendered at build time
  librsvg2-bin
  # content pipeline: the picture and tune generators (standard library only)
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "install-deps: all packages present"
fi
