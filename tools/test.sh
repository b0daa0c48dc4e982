#!/usr/bin/env bash
# Sets up what is missing, checks that every C++ file of ours is formatted as .clang-format says,
# then builds and runs every test three ways: the plain build (gcc), the ThreadSanitizer build of
# the threaded tests (gcc) and the AddressSanitizer + UBSan build (clang, in build-asan-clang), so
# every run builds the project with both compilers; in CI (CI=true) every fuzz target then runs for
# 10 s as well. JOBS sets the parallel jobs (default: every core). The last line is a summary:
# tests passed per build and the time taken. A file formatted otherwise, a failing build or a
# failing test stops the script with a non-zero exit, after naming the files or the tests.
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

# The files clang-format-14 would change, one a line: every C++ source and header git tracks,
# without the fuzzers' saved inputs.
unformatted() {
  git ls-files -z -- '*.cpp' '*.h' '*.c' '*.mm' ':!:tests/fuzz/corpus/' |
    xargs -0 -r -n 16 -P "$jobs" sh -c \
      'for f; do clang-format-14 --style=file "$f" | cmp -s - "$f" || echo "$f"; done' sh |
    sort
}

format_check() {
  local files
  stage="format check"
  echo "== $stage"
  if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "the format check needs a git clone"
    return 1
  fi
  files=$(unformatted)
  if [ -n "$files" ]; then
    echo "$(echo "$files" | wc -l) files differ from .clang-format (clang-format-14 -i FILE):"
    echo "$files"
    return 1
  fi
  results+=("format")
}

build() {  # build NAME DIR TARGET [cmake args...]; CC and CXX, when set, pick the compiler
  local name=$1 dir=$2 target=$3 cached; shift 3
  stage="$name build"
  echo "== $stage"
  # CMake keeps the compiler of a directory's first configure: start afresh when it differs.
  if [ -n "${CXX:-}" ] && [ -f "$dir/CMakeCache.txt" ]; then
    cached=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt")
    if [ "$(readlink -f "$cached")" != "$(readlink -f "$(command -v "$CXX")")" ]; then
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
  fi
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

format_check

CC=gcc CXX=g++ build plain build all
run_tests plain build

CC=gcc CXX=g++ build tsan build-tsan threaded_tests -DMALVOREN_SANITIZE=thread -DMALVOREN_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_tests tsan build-tsan -L threaded

CC=clang CXX=clang++ build asan build-asan-clang all \
  -DMALVOREN_SANITIZE=address -DMALVOREN_BENCH=OFF
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  run_tests asan build-asan-clang

if [ "${CI:-}" = "true" ]; then
  stage="fuzz"
  echo "== $stage"
  JOBS=$jobs ./tools/fuzz.sh 10
  results+=("fuzz")
fi
