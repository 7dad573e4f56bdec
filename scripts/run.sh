#!/usr/bin/env bash
# Opens FILE, or a fresh copy of the bundled sample, with the plugin loaded,
# so that BackSpace outdent can be tried at once:
# - in the real far2l when there is one (on PATH, $DENTARO_FAR2L, or built
#   from ../shared/far2l into the cache by scripts/far2l.sh), with the far2l
#   module from the `try` build and a private far2l profile under
#   build/try/far2l-profile, so that nothing of the user's own far2l
#   settings changes;
# - otherwise, and always with --try or with options (e.g. --tab-size 4,
#   which are dentaro-try's), in dentaro-try, the small editor built here.
# It says which. Installs only what building needs (a compiler, CMake,
# ncurses and SQLite); the tests' packages wait for scripts/test.sh.
#
#   run.sh [--try] [OPTIONS] [FILE]
set -euo pipefail
# A relative FILE is the user's: it is resolved from here, before the cd.
user_folder=$PWD
cd "$(dirname "$0")/.."

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "run: the editors are full-screen programs: run this in a terminal" >&2
  exit 1
fi

use_try=false
if [ "${1:-}" = --try ]; then
  use_try=true
  shift
fi

# The last argument that is not an option (nor an option's value) is the file.
arguments=("$@")
has_file=false
has_options=false
for ((i = 0; i < ${#arguments[@]}; i++)); do
  case ${arguments[i]} in
    --tab-size|--codepage) i=$((i + 1)); has_options=true ;;
    -*) has_options=true ;;
    *)
      has_file=true
      [[ ${arguments[i]} = /* ]] || arguments[i]=$user_folder/${arguments[i]}
      ;;
  esac
done
$has_options && use_try=true
if ! $has_file; then
  scratch=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro
  arguments+=("$(scripts/fresh-sample.sh try/sample.c "$scratch")")
fi

scripts/setup.sh --try
cmake --preset try >/dev/null

far2l=""
if ! $use_try; then
  if far2l=$(scripts/far2l.sh --path); then
    cmake --build --preset try --target dentaro_far2l
  else
    far2l=""
  fi
fi

if [ -z "$far2l" ]; then
  cmake --build --preset try
  echo "run: opening ${arguments[-1]} in dentaro-try (F9: the setting; F10: quit)"
  exec build/try/bin/dentaro-try "${arguments[@]}"
fi

# The plugin from this build, in a far2l profile of its own that stays
# between runs, so that the plugin's setting is kept.
profile=$PWD/build/try/far2l-profile
if [ ! -f "$profile/.config/settings/config.ini" ]; then
  mkdir -p "$profile/.config/settings"
  printf '[Upgrade]\nUpgradedOn=0x0\n' >"$profile/.config/settings/config.ini"
fi
echo "run: opening ${arguments[-1]} in far2l ($far2l) with the plugin from build/try/far2l" \
  "(F11, \"Dentaro outdent\": the setting; F10: quit)"
exec "$far2l" --tty --mortal -u "$profile" "-set:System.PersonalPluginsPath=$PWD/build/try/far2l" \
  -e "${arguments[-1]}"
