#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test three ways: the plain build, the
# ThreadSanitizer build of the threaded tests and the AddressSanitizer + UBSan build; in CI
# (CI=true) every fuzz target then runs for 10 s as well. JOBS sets the parallel jobs (default:
# every core). The last line is a summary: tests passed per build and the time taken. A failing
# build or test stops the script with a non-zero exit, after ctest has listed what failed.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh

jobs=${JOBS:-$(nproc)}
results=()   # "plain 512/512" per finished test run
stage=""     # what is running, for the summary when it fails

summary() {
  local rc=$? list
  list=$(IFS=,; echo "${results[*]:-}" | sed 's/,/, /g')
  if [ "$rc" -eq 0 ]; then
    echo "summary: $list passed in $SECONDS s"
  else
    echo "summary: ${list:+$list passed, }$stage FAILED after $SECONDS s"
  fi
}
trap summary EXIT

build() {  # build NAME DIR TARGET [cmake args...]
  local name=$1 dir=$2 target=$3; shift 3
  stage="$name build"
  echo "== $stage"
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" --target "$target"
}

run_tests() {  # run_tests NAME DIR [ctest args...]
  local name=$1 dir=$2; shift 2
  local log=$dir/last-test.log rc=0 counts
  stage="$name tests"
  echo "== $stage"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@" | tee "$log" || rc=$?
  # ctest ends with "100% tests passed, 0 tests failed out of 512".
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log")
  if [ -n "$counts" ]; then
    set -- $counts
    results+=("$name $(($2 - $1))/$2")
  else
    results+=("$name ?")
  fi
  return "$rc"
}

build plain build all
run_tests plain build

build tsan build-tsan threaded_tests -DMALVOREN_SANITIZE=thread -DMALVOREN_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_tests tsan build-tsan -L threaded

build asan build-asan all -DMALVOREN_SANITIZE=address -DMALVOREN_BENCH=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_tests asan build-asan

if [ "${CI:-}" = "true" ]; then
  stage="fuzz"
  echo "== $stage"
  JOBS=$jobs ./tools/fuzz.sh 10
  results+=("fuzz")
fi
