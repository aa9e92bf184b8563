#!/usr/bin/env bash
# Builds promcard and starts it in this terminal, in the current directory.
# Without a programmer card, set DOS_MPS1_SIM to an EPROM image file for the simulated card.
# Arguments go to promcard: [work drive [unused [configuration drive]]].
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/deps.sh"
build=${BUILD_DIR:-$repo/build}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHFPROG_TESTS=OFF -DHFPROG_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target promcard
exec "$build/mps1/promcard" "$@"
