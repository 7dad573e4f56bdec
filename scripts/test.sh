#!/usr/bin/env bash
# Builds both presets and runs every test: natively, and the Windows build
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
for preset in native win32; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
