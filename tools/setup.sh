#!/usr/bin/env bash
# Installs from Debian whatever the build, the tests and the benchmarks need and is missing.
# This list is the one place where the project's dependencies are named.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libpng-dev zlib1g-dev libsndfile1-dev
  libtinyxml-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests only: a reference loudness meter, and the locale data for a comma-decimal locale
  libebur128-dev locales
  # the AddressSanitizer + UBSan build and the fuzz targets: clang and its sanitizer and fuzzer
  # runtimes; the format check: clang-format of the same version
  clang libclang-rt-14-dev clang-format-14
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
