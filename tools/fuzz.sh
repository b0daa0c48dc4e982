#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) in build-fuzz/ and runs each
# for the given seconds (default 60), starting from its saved inputs in tests/fuzz/corpus/<target>/.
# New inputs the engine finds go to build-fuzz/corpus/<target>/; an input that fails is written
# to build-fuzz/failures/ and ends the run with an error: copy it into the target's corpus folder
# as a regression case once it is fixed. Inputs listed in tests/fuzz/pending-fix.txt (known
# faults whose fix has not been merged yet) are left out.
#   tools/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
all=(state_read settings_chunk xml_state preset_document audio_file entered_text host_setting
     info_plist png render)
targets=("${@:-${all[@]}}")

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DMALVOREN_FUZZ=ON -DMALVOREN_BENCH=OFF \
  >/dev/null
cmake --build build-fuzz -j "${JOBS:-$(nproc)}" --target fuzz_targets

mkdir -p build-fuzz/failures
status=0
for target in "${targets[@]}"; do
  work=build-fuzz/corpus/$target
  seeds=build-fuzz/seeds/$target
  rm -rf "$seeds"
  mkdir -p "$work" "$seeds"
  for input in tests/fuzz/corpus/"$target"/*; do
    grep -q "^$target/$(basename "$input")\b" tests/fuzz/pending-fix.txt || cp "$input" "$seeds/"
  done
  echo "fuzz: $target for ${seconds} s"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
       UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
       "build-fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
         -artifact_prefix="build-fuzz/failures/$target-" "$work" "$seeds"; then
    echo "fuzz: $target FAILED; the input is in build-fuzz/failures/" >&2
    status=1
  fi
done
exit $status
