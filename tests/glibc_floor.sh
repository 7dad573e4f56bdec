#!/bin/sh
# The newest glibc a module asks for, from its dynamic symbols' versions,
# against the oldest glibc it must load with: fails naming each symbol that
# needs a newer one.
# Usage: glibc_floor.sh MODULE OBJDUMP FLOOR   (FLOOR e.g. 2.36)
set -eu
module=$1 objdump=$2 floor=$3
fail() { echo "FAILED: $*"; exit 1; }

table=$($objdump -T "$module") || fail "$objdump -T could not read $module"
# "version symbol" for each symbol taken from glibc, e.g. "2.33 stat"; the
# name is the last field (ppc64el puts its local entry offset before it).
needs=$(echo "$table" | sed -n 's/.*(GLIBC_\([0-9.]*\)).*[[:space:]]\([^[:space:]]*\)$/\1 \2/p' | sort -V)
[ -n "$needs" ] || fail "no symbol of $module has a glibc version: is it a glibc module?"

newest=$(echo "$needs" | tail -n 1 | cut -d' ' -f1)
echo "needs glibc $newest, for:" $(echo "$needs" | awk -v v="$newest" '$1 == v {print $2}')
too_new=$(echo "$needs" | while read -r version symbol; do
  [ "$(printf '%s\n%s\n' "$version" "$floor" | sort -V | tail -n 1)" = "$floor" ] ||
    echo "$symbol (GLIBC_$version)"
done)
[ -z "$too_new" ] || fail "needs a glibc newer than $floor:" $too_new
echo "glibc $floor is enough"
