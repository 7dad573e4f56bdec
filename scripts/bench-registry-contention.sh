#!/usr/bin/env bash
# Builds bench-registry-contention (the native preset) and runs it: many
# processes calling the stand-in registry at once on one database on the
# disk, each making CALLS mixed calls (a key of its own made and written, a
# value in a shared key written, both read back). It prints the failed calls,
# what is missing afterwards and how long the calls took, and fails when any
# call failed or any last value is missing.
# Usage: scripts/bench-registry-contention.sh [PROCESSES [CALLS]]   (64 200)
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset native >/dev/null
cmake --build --preset native --target bench-registry-contention >/dev/null
build/native/bin/bench-registry-contention "${1:-64}" "${2:-200}"
