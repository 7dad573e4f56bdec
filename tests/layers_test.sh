#!/bin/sh
# Checks that every include in the product's folders points down the
# layers, or stays in its own folder:
#   abi < core, posix < far170, far3, far2l < standin/common < standin/editor
#   < standin/far170, standin/far3, standin/far2l, standin/registry
#   < try, tests, fuzz, bench
# Bindings never include each other, nor do the stand-in hosts; core and
# posix (the POSIX file code) stand side by side and include neither the
# other. With LINKS, the build's target_links.txt (cmake/target_links.cmake:
# "FOLDER TARGET LINKED_FOLDER LINKED_TARGET" a line), every link of a
# target to a library of the tree is held to the same ranks, but one: the
# Linux twin of the 1.70 module links the stand-in registry, which gives it
# the registry functions the host gives the DLL on Windows.
# Usage: layers_test.sh SOURCE_DIR [LINKS]
set -eu
cd "$1"
links=${2:-}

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

# True when a file or folder of rank $2 may use one of rank $4 ($1, $3
# their folders).
points_down() {
  [ "$1" = "$3" ] && return 0
  [ "$2" != unknown ] && [ "$4" != unknown ] || return 1
  [ "$4" -lt "$2" ] || { [ "$4" -eq 6 ] && [ "$2" -eq 6 ]; }
}

failures=0
for file in $(find abi core posix far170 far3 far2l standin try fuzz bench -name '*.h' -o -name '*.cpp' 2>/dev/null | sort); do
  from=$(rank "$file")
  for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
    [ "$(folder "$included")" = "$(folder "$file")" ] && continue
    if ! points_down "$(folder "$file")" "$from" "$(folder "$included")" "$(rank "$included")"; then
      echo "upward or sideways include: $file -> $included"
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] && echo "every include points down"

if [ -n "$links" ]; then
  checked=0
  while read -r from_folder target to_folder linked; do
    checked=$((checked + 1))
    if [ "$target $linked" = "dentaro_far170 standin_registry" ]; then
      echo "the one link allowed across the layers: $target ($from_folder) -> $linked ($to_folder)"
      continue
    fi
    if ! points_down "$from_folder" "$(rank "$from_folder/")" "$to_folder" "$(rank "$to_folder/")"; then
      echo "upward or sideways link: $target ($from_folder) -> $linked ($to_folder)"
      failures=$((failures + 1))
    fi
  done <"$links"
  # A build whose targets were not read would check nothing.
  [ "$checked" -gt 0 ] || { echo "no links in $links"; exit 1; }
  [ "$failures" -eq 0 ] && echo "every other link of the $checked points down"
fi
[ "$failures" -eq 0 ]
