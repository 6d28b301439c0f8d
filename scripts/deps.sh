#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that are
# missing: apt-get as root, through sudo otherwise. Says what it installs.
set -euo pipefail

# One package a line: what the build, the tests and the edge tools need.
packages=(
  g++
  cmake
  make
  libgtest-dev
  # opm-common: writes and reads the Eclipse-format result files (--eclipse);
  # its CMake configuration also asks for Boost's unit-test library.
  libopm-common-dev
  libboost-test-dev
  # opm-common's command-line tools (summary), run by a test on those files.
  libopm-common-bin
  # Dask distributed: runs the members of an ensemble study (build/quarling-ensemble).
  python3-distributed
  # Google Benchmark: the kernel benchmarks of `make bench`.
  libbenchmark-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null; then
  run=(sudo)
else
  echo "Not root and no sudo: install these packages by hand: ${missing[*]}" >&2
  exit 1
fi
"${run[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${run[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
echo "Installed: ${missing[*]}"
