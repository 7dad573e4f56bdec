#!/usr/bin/env bash
# Runs every test: the Linux build natively and under the sanitizers, the
# 32-bit and 64-bit Windows builds under Wine, and each fuzz target for a
# short while.
# Usage: scripts/test.sh [FUZZ_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
for preset in native win32 win64 asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
scripts/fuzz.sh "${1:-20}"
