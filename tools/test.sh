#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test three ways: the plain build, the
# ThreadSanitizer build of the threaded tests and the AddressSanitizer + UBSan build. In CI
# (CI=true) every fuzz target then runs for 10 s as well.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

jobs=$(nproc)
build() {  # build DIR [cmake args...]
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
ctest --test-dir build --output-on-failure -j "$jobs"

build build-tsan -DMALVOREN_SANITIZE=thread -DMALVOREN_BENCH=OFF
if ctest --test-dir build-tsan -N -L threaded | grep -q 'Total Tests: [1-9]'; then
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L threaded
fi

build build-asan -DMALVOREN_SANITIZE=address -DMALVOREN_BENCH=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

if [ "${CI:-}" = "true" ]; then
  ./tools/fuzz.sh 10
fi
