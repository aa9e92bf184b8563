#!/usr/bin/env bash
# Builds promser and starts it in this terminal, in the current directory (where eprom.dat lies).
# Arguments go to promser: [work drive [data file [configuration drive]]].
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
"$repo/scripts/deps.sh"
build=${BUILD_DIR:-$repo/build}
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHFPROG_TESTS=OFF -DHFPROG_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target promser
exec "$build/ma1000/promser" "$@"
