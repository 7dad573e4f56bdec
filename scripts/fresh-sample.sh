#!/usr/bin/env bash
# Puts a fresh copy of the bundled sample in FOLDER and prints its path. A
# copy there that was changed is kept first, under the next free number
# (sample.c.1, sample.c.2, ...), so no earlier copy is ever overwritten.
#
#   fresh-sample.sh SAMPLE FOLDER
set -euo pipefail

sample=$1
folder=$2
mkdir -p "$folder"
copy=$folder/$(basename "$sample")
if [ -e "$copy" ] && ! cmp -s "$sample" "$copy"; then
  number=1
  while [ -e "$copy.$number" ]; do number=$((number + 1)); done
  mv "$copy" "$copy.$number"
  echo "run: your changed copy is kept as $copy.$number" >&2
fi
cp "$sample" "$copy"
echo "$copy"
