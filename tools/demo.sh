#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in bundle and the stand-in host (nothing else: no tests,
# no benchmarks) and rides a demo programme through the host. JOBS sets the parallel jobs (default:
# every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(
  cd "$root"
  ./tools/setup.sh
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build -j "${JOBS:-$(nproc)}" --target malvoren_bundle malvoren-host
)
# The host runs where the caller is, so the paths in its arguments are the caller's. Without
# arguments it rides its demo programme and writes out/demo-*.wav and the editor's snapshot into
# the repository; any arguments are the host's own (see --help).
exec "$root/build/platform/host/malvoren-host" "$@"
