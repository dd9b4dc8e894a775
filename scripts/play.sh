#!/usr/bin/env bash
# One command for a fresh Debian 12 machine: install what is missing, build, start the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh rel
cd build/rel/bin
exec ./kestrabol
