#!/usr/bin/env bash
# Configures and builds, in BUILD_DIR, the enlarged build the benchmarks use:
# capacities of 100 x 100 x 10 blocks and 5000 time steps.
# Usage: scripts/enlarged_build.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/enlarged_build.sh BUILD_DIR}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARLING_MAX_NX=100 -DQUARLING_MAX_NY=100 \
  -DQUARLING_MAX_NZ=10 -DQUARLING_MAX_TIME_STEPS=5000 >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target quarling >/dev/null
