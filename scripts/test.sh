#!/usr/bin/env bash
# One command for a fresh Debian 12 machine: install what is missing, build, and run every test:
# the optimised build, the sanitizer build and the short fuzzing runs. Drawing tests need an X
# display; when there is none a private Xvfb is started for the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

xvfb_pid=""
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then break; fi
  done
  # Backing store keeps what other test windows cover, so window read-backs stay exact while
  # tests run side by side.
  Xvfb ":$n" -screen 0 1280x1024x24 +bs -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    if xdpyinfo >/dev/null 2>&1; then break; fi
    sleep 0.1
  done
  echo "test.sh: started Xvfb on $DISPLAY"
fi

# No sound card here: OpenAL Soft renders into nothing unless a test asks for its wave writer.
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# intercept_tls_get_addr=0: the sanitizer runtime of clang 14 can take a thread-local block of a
# loaded library (the GL driver's) for an old glibc layout and read a length from before it; the
# leak check at exit then dies with "Tracer caught signal 11" now and then, after the test passed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=${KB_JOBS:-$(nproc)}

status=0
total_passed=0
total_failed=0
# Runs ctest, passing its output through, and adds its counts to the totals.
run_ctest() {
  local log
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || status=1
  local line
  line=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
  if [ -n "$line" ]; then
    local failed all
    failed=$(echo "$line" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
    all=$(echo "$line" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
    total_failed=$((total_failed + failed))
    total_passed=$((total_passed + all - failed))
  else
    status=1
  fi
  rm -f "$log"
}

for config in rel asan; do
  bash scripts/build.sh "$config"
  echo "test.sh: running the $config tests"
  # Mesa's software rasteriser keeps worker threads that can still run while the leak checker
  # stops the process; draw on the calling thread in the sanitizer run.
  extra_env=()
  if [ "$config" = asan ]; then extra_env=(LP_NUM_THREADS=0); fi
  run_ctest env "${extra_env[@]}" ctest --test-dir "build/$config" --output-on-failure -j "$jobs" --timeout 300
done

if [ -f tests/fuzz/CMakeLists.txt ]; then
  bash scripts/build.sh fuzz
  echo "test.sh: running the fuzzers"
  # Each run keeps one core busy for its fixed time (tests/fuzz/CMakeLists.txt); up to four run
  # side by side.
  fuzz_jobs=$((jobs < 4 ? jobs : 4))
  run_ctest ctest --test-dir build/fuzz --output-on-failure -L fuzz -j "$fuzz_jobs" --timeout 300
fi

echo
echo "all: $total_passed passed, $total_failed failed"
exit $status
