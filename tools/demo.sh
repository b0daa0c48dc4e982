#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and rides a demo programme through the stand-in host.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)"
if [ ! -x build/platform/host/malvoren-host ]; then
  echo "demo: the stand-in host arrives with the host adapter; it is not built yet." >&2
  exit 1
fi
exec build/platform/host/malvoren-host "$@"
