#!/usr/bin/env bash
# Runs every test: the Linux build natively and under the sanitizers, the
# 32-bit and 64-bit Windows builds under Wine (with the packages in the real
# FAR Manager 3, when it is at hand), and each fuzz target for a short while.
# Usage: [DENTARO_FAR3=DIR] scripts/test.sh [FUZZ_SECONDS]
#   DIR holds FAR Manager 3's far3-run.sh and archives; by default
#   ../shared/far3 beside the checkout, if it is there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
far3=${DENTARO_FAR3:-}
if [ -n "$far3" ]; then
  [ -f "$far3/far3-run.sh" ] || { echo "DENTARO_FAR3=$far3 holds no far3-run.sh" >&2; exit 1; }
  far3=$(cd "$far3" && pwd)
elif [ -f ../shared/far3/far3-run.sh ]; then
  far3=$(cd ../shared/far3 && pwd)
fi
if [ -n "$far3" ]; then
  echo "realhost: FAR 3 tests in $far3"
else
  echo "realhost: skipped FAR 3 tests: no host (set DENTARO_FAR3=DIR or put ../shared/far3 beside the checkout)"
fi
# ---- far2l for the realhost tests (tests/realhost/far2l_test.sh) ----------
# scripts/far2l.sh builds it once into the cache from ../shared/far2l when
# missing; without one the realhost tests are skipped, and said so here.
if far2l=$(scripts/far2l.sh); then
  export DENTARO_FAR2L=$far2l
  echo "realhost: far2l tests in $far2l"
else
  echo "realhost: skipped far2l tests: no far2l (set DENTARO_FAR2L=BINARY or put ../shared/far2l beside the checkout)"
fi
# ---------------------------------------------------------------------------
for preset in native win32 win64 asan; do
  echo "== $preset"
  case $preset in
    win32 | win64)
      cmake --preset "$preset" -DDENTARO_FAR3="$far3" >/dev/null
      cmake --build --preset "$preset" ;;
    *)
      cmake --preset "$preset" >/dev/null
      cmake --build --preset "$preset" ;;
  esac
  ctest --preset "$preset"
done
scripts/fuzz.sh "${1:-20}"
