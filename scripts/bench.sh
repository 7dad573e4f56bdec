#!/usr/bin/env bash
# Builds the native preset (optimised, -O2) and runs bench-backspace: one
# handled BackSpace in documents of 10^3 to 10^6 lines, the module beside the
# floor of its host calls. Extra arguments go to the benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=module
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native --target bench-backspace dentaro
build/native/bin/bench-backspace "$@"
