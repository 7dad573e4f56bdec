#!/usr/bin/env bash
# Runs every test: the Linux build natively and under the sanitizers, the
# 32-bit and 64-bit Windows builds under Wine, the packages in the real hosts
# (FAR Manager 3 under Wine and far2l, when they are at hand), and each fuzz
# target for a short while.
# Usage: [DENTARO_FAR3=DIR] [DENTARO_FAR2L=BINARY] scripts/test.sh [FUZZ_SECONDS]
#   DIR holds FAR Manager 3's far3-run.sh and archives; by default
#   ../shared/far3 beside the checkout, if it is there. far2l is by default
#   built once from ../shared/far2l (scripts/far2l.sh), each release there;
#   BINARY stands in for the newest.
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
# Every far2l release at hand, each built once into the cache (one at a
# time, so that a 2-core machine is not swamped by four builds at once).
for release in $(scripts/far2l.sh --releases); do
  if far2l=$(scripts/far2l.sh "$release"); then
    echo "realhost: far2l $release tests in $far2l"
  else
    echo "realhost: skipped far2l $release tests: it could not be built"
  fi
done
if far2l=$(scripts/far2l.sh); then
  export DENTARO_FAR2L=$far2l
else
  echo "realhost: skipped far2l tests: no far2l (set DENTARO_FAR2L=BINARY or put ../shared/far2l beside the checkout)"
fi
for preset in native win32 win64 asan arm64 armhf riscv64 ppc64el s390x; do
  echo "== $preset"
  # The Windows builds take FAR 3 for their realhost tests.
  options=()
  case $preset in win32 | win64) options=(-DDENTARO_FAR3="$far3") ;; esac
  cmake --preset "$preset" "${options[@]}" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
scripts/fuzz.sh "${1:-20}"
