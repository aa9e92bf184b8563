#!/usr/bin/env bash
# Builds the programs and starts km in this terminal (80x25 or larger).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHFPROG_TESTS=OFF -DHFPROG_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
if [ -x "$build/app/km" ]; then
  mkdir -p "$build/app/KM"   # the default data directory beside the program
  exec "$build/app/km" "$@"
fi
echo "km is not part of this build yet; the programs that exist were built in $build/."
