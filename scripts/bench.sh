#!/usr/bin/env bash
# Builds and runs bench-backspace in both builds: libdentaro.so natively (the
# native preset, -O2) and the shipped dentaro.dll under Wine (the win32
# preset): one handled BackSpace in documents of 10^3 to 10^6 lines, the
# module beside the floor of its host calls, measured alternately. Then
# bench-far3, the same for the interface-3 DLLs under 32-bit and 64-bit Wine,
# and bench-far2l for the far2l module natively.
# Usage: scripts/bench.sh [MAX_LINES]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
for preset in native win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target bench-backspace dentaro_far170 >/dev/null
done
cmake --build --preset native --target bench-far2l >/dev/null
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target bench-far3 >/dev/null
done
build/native/bin/bench-backspace "$@"
cmake/wine-run.sh "$PWD/build/win32/wineprefix" build/win32/bin/bench-backspace.exe "$@"
for preset in win32 win64; do
  cmake/wine-run.sh "$PWD/build/$preset/wineprefix" "build/$preset/far3/bench-far3.exe" "$@"
done
build/native/far2l/dentaro/plug/bench-far2l "$@"
