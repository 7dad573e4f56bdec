#!/bin/sh
# Checks that every include in the product's folders points down the
# layers, or stays in its own folder:
#   abi < core, posix < far170, far3, far2l < standin/common < standin/editor
#   < standin/far170, standin/far3, standin/far2l, standin/registry
#   < try, tests, fuzz, bench
# Bindings never include each other, nor do the stand-in hosts; core and
# posix (the POSIX file code) stand side by side and include neither the
# other.
# Usage: layers_test.sh SOURCE_DIR
set -eu
cd "$1"

rank() {
  case $1 in
    abi/*) echo 0 ;;
    core/*|posix/*) echo 1 ;;
    far170/*|far3/*|far2l/*) echo 2 ;;
    standin/common/*) echo 3 ;;
    standin/editor/*) echo 4 ;;
    standin/*) echo 5 ;;
    try/*|tests/*|fuzz/*|bench/*) echo 6 ;;
    *) echo unknown ;;
  esac
}
# The folder that is a file's own: an include within it is always allowed.
folder() { dirname "$1"; }

failures=0
for file in $(find abi core posix far170 far3 far2l standin try fuzz bench -name '*.h' -o -name '*.cpp' 2>/dev/null | sort); do
  from=$(rank "$file")
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    [ "$(folder "$included")" = "$(folder "$file")" ] && continue
    to=$(rank "$included")
    if [ "$to" = unknown ] || [ "$to" -gt "$from" ] ||
       { [ "$to" -eq "$from" ] && [ "$to" -ne 6 ]; }; then
      echo "upward or sideways include: $file -> $included"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "every include points down"
