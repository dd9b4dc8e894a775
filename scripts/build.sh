#!/usr/bin/env bash
# Configures and builds one configuration into build/<name>.
#   scripts/build.sh rel    optimised build with debug info (the game runs from build/rel/bin)
#   scripts/build.sh asan   the same sources under AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/build.sh fuzz   clang build of the libFuzzer targets (all of it under the sanitizers and
#                           libFuzzer's coverage; only what the fuzz runs need is built)
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:-rel}
jobs=${KB_JOBS:-$(nproc)}
targets=()
case "$name" in
  rel)  args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DKB_SANITIZE=ON -DKB_BENCH=OFF) ;;
  fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKB_FUZZ=ON -DKB_BENCH=OFF
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
        targets=(--target kb_fuzzers) ;;
  *) echo "build.sh: unknown configuration '$name'" >&2; exit 2 ;;
esac
cmake -S . -B "build/$name" -G Ninja "${args[@]}"
cmake --build "build/$name" -j "$jobs" "${targets[@]}"
