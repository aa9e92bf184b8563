#!/usr/bin/env bash
# Builds sample-eproms and writes sample EPROMs into the directory given (default: the current
# directory): one per transceiver model, binary and Intel HEX, and blank 27C256 and 27C512 chips.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/deps.sh"
build=${BUILD_DIR:-$repo/build}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHFPROG_TESTS=OFF -DHFPROG_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target sample-eproms
exec "$build/sim/samples/sample-eproms" "$@"
