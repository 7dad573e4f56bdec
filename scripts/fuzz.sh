#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset, clang and libFuzzer) and runs
# each for SECONDS (default 20) on a scratch copy of its seed corpus, so the
# committed corpus never grows. Fails if any target finds something; what it
# found is kept in build/fuzz/findings/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
targets=(fuzz-backspace fuzz-settings fuzz-registry)

scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=$PWD/build/fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
  echo "== $target: $seconds s"
  cp -r "fuzz/corpus/$target" "$scratch/$target"
  if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
       "build/fuzz/bin/$target" -max_total_time="$seconds" -timeout=10 \
         -print_final_stats=1 -artifact_prefix="$findings/$target-" \
         "$scratch/$target" > "$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    failed+=("$target")
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)|DONE' \
      "$scratch/$target.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}; inputs in $findings"
  exit 1
fi
echo "fuzz: no findings"
