#!/usr/bin/env bash
# Builds the Linux twin of the module and opens the try-out editor on a
# scratch copy of the bundled sample, so that BackSpace outdent can be tried
# at once. Options (e.g. --tab-size 4) go to the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "run: dentaro-try is a full-screen editor: run this in a terminal" >&2
  exit 1
fi

scripts/setup.sh
cmake --preset native >/dev/null
cmake --build --preset native

# A fresh copy each time; one that was changed is kept aside, not lost.
scratch=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro
mkdir -p "$scratch"
copy=$scratch/sample.c
if [ -e "$copy" ] && ! cmp -s try/sample.c "$copy"; then
  mv "$copy" "$copy.old"
  echo "run: your changed copy is kept as $copy.old"
fi
cp try/sample.c "$copy"
exec build/native/bin/dentaro-try "$@" "$copy"
