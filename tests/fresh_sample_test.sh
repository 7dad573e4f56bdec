#!/usr/bin/env bash
# scripts/fresh-sample.sh keeps every changed copy of the sample: each under
# its own number, none overwritten, and an unchanged copy is simply renewed.
#
#   fresh_sample_test.sh PATH/TO/fresh-sample.sh
set -euo pipefail

script=$1
scratch=$(mktemp -d /tmp/dentaro-fresh-sample-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "fresh_sample_test: $*" >&2; ls -l "$scratch/copies" >&2 || true; exit 1; }

echo original >"$scratch/sample.c"
copy=$("$script" "$scratch/sample.c" "$scratch/copies" 2>/dev/null)
[ "$copy" = "$scratch/copies/sample.c" ] || fail "the copy is at $copy"
cmp -s "$copy" "$scratch/sample.c" || fail "the copy differs from the sample"

echo "first change" >>"$copy"
"$script" "$scratch/sample.c" "$scratch/copies" >/dev/null 2>&1
echo "second change" >>"$copy"
"$script" "$scratch/sample.c" "$scratch/copies" >/dev/null 2>&1
# Unchanged this time: nothing more is kept.
"$script" "$scratch/sample.c" "$scratch/copies" >/dev/null 2>&1

grep -q "first change" "$copy.1" || fail "the first changed copy is lost"
grep -q "second change" "$copy.2" && ! grep -q "first change" "$copy.2" ||
  fail "the second changed copy is not kept apart"
[ ! -e "$copy.3" ] || fail "an unchanged copy was kept as well"
cmp -s "$copy" "$scratch/sample.c" || fail "the fresh copy differs from the sample"
echo "fresh_sample_test: passed"
