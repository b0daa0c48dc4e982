#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and rides a demo programme through the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
# Without arguments the host rides its demo programme and writes out/demo-*.wav and the editor's
# snapshot; any arguments are the host's own (see --help).
exec build/platform/host/malvoren-host "$@"
