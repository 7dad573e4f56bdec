#!/usr/bin/env bash
# Builds the native preset (optimised, -O2) and runs bench-backspace: one
# handled BackSpace in documents of 10^3 to 10^6 lines, the module beside the
# floor of its host calls; then bench-far3, the same for the interface-3
# DLLs under Wine. Extra arguments go to the native benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=module
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target bench-backspace dentaro
build/native/bin/bench-backspace "$@"

# The interface-3 DLLs as they ship, under 32-bit and 64-bit Wine: module
# against the host-call floor, alternating.
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target bench-far3
  cmake/wine-run.sh "$PWD/build/$preset/wineprefix" "build/$preset/far3/bench-far3.exe"
done
