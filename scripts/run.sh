#!/usr/bin/env bash
# Builds the Linux twin of the module and the try-out editor, and opens it:
# on FILE when one is given, else on a fresh copy of the bundled sample, so
# that BackSpace outdent can be tried at once. Installs only what those two
# need (a compiler, CMake, ncurses and SQLite); the tests' packages wait for
# scripts/test.sh. Options (e.g. --tab-size 4) go to the editor.
#
#   run.sh [OPTIONS] [FILE]
set -euo pipefail
# A relative FILE is the user's: it is resolved from here, before the cd.
user_folder=$PWD
cd "$(dirname "$0")/.."

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "run: dentaro-try is a full-screen editor: run this in a terminal" >&2
  exit 1
fi

scripts/setup.sh --try
cmake --preset try >/dev/null
cmake --build --preset try

# The last argument that is not an option (nor an option's value) is the file.
arguments=("$@")
has_file=false
for ((i = 0; i < ${#arguments[@]}; i++)); do
  case ${arguments[i]} in
    --tab-size|--codepage) i=$((i + 1)) ;;
    -*) ;;
    *)
      has_file=true
      [[ ${arguments[i]} = /* ]] || arguments[i]=$user_folder/${arguments[i]}
      ;;
  esac
done
if ! $has_file; then
  scratch=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro
  arguments+=("$(scripts/fresh-sample.sh try/sample.c "$scratch")")
fi
exec build/try/bin/dentaro-try "${arguments[@]}"
