#!/usr/bin/env bash
# Runs the cases of cases.sh in the real far2l, as
# a user would: the built plugin folder as far2l's personal plugins folder,
# far2l under tmux with a fresh profile for each case, keys sent through
# tmux, the status line and the saved file read.
# far2l comes from scripts/far2l.sh ($DENTARO_FAR2L, or the cache built from
# ../shared/far2l); without one the test is skipped (exit 77).
#
#   far2l_test.sh [--release RELEASE] PLUGIN_FOLDER [CASE...]
#
# RELEASE        which far2l: a release at hand in ../shared/far2l/versions
#                (e.g. 2.6.0), or newest (the default)
# PLUGIN_FOLDER  the built folder holding dentaro.far-plug-wide and its
#                .lng and .hlf files
# CASE           names of cases to run (all by default)
# REALHOST_SESSION_PREFIX starts the tmux session's name (default "dentaro-").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
release=newest
if [ "${1:-}" = --release ]; then
  release=${2:?usage: far2l_test.sh [--release RELEASE] PLUGIN_FOLDER [CASE...]}
  shift 2
fi
plugin_folder=$(cd "${1:?usage: far2l_test.sh [--release RELEASE] PLUGIN_FOLDER [CASE...]}" && pwd)
shift

if ! far2l=$("$here/../../scripts/far2l.sh" "$release"); then
  echo "SKIP: no far2l $release to run the plugin in (set DENTARO_FAR2L to a far2l binary, or put ../shared/far2l beside the checkout)" >&2
  exit 77
fi
command -v tmux >/dev/null || { echo "SKIP: tmux is missing" >&2; exit 77; }

# A tmux server of this run's own, so that its sessions never meet anyone
# else's; stopped, with what runs in it, however the run ends.
work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-realhost-XXXXXX")
export TMUX_TMPDIR=$work
unset TMUX
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT
export LANG=C.UTF-8

# The plugin as a user installs it: its folder holds the module and its
# text files, nothing else.
plugins=$work/plugins
mkdir -p "$plugins/dentaro/plug"
cp "$plugin_folder"/dentaro.far-plug-wide "$plugin_folder"/*.lng "$plugin_folder"/*.hlf \
   "$plugins/dentaro/plug/"

source "$here/screen.sh"
session_name=${REALHOST_SESSION_PREFIX:-dentaro-}far2l-$$
# A case may be left out for one release ("far2l-2.6.0: why") or for every
# far2l ("far2l: why").
subject=far2l-$release
left_out_here="far2l far2l-$release"

# ---- The host ---------------------------------------------------------------

# far2l on PROFILE (-u), its first-start questions answered: far2l ARGS...
# far2l's panels show the folder it starts in: the case's.
far2l_start() {
  local profile=$1
  shift
  mkdir -p "$profile/.config/settings"
  [ -f "$profile/.config/settings/config.ini" ] ||
    printf '[Upgrade]\nUpgradedOn=0x0\n' >"$profile/.config/settings/config.ini"
  (cd "$(dirname "$profile")" &&
   screen_start "$session_name" 120x40 "$far2l" --tty --nodetect --mortal -u "$profile" \
     "-set:System.PersonalPluginsPath=$plugins" "$@")
  screen_session=$session_name
}

host_edit() {
  local line=${3%:*}
  far2l_start "$1" "${@:4}" "-e$3" "$2"
  screen_wait --regex "Line +$line/[0-9]+ +Col "
}

host_switches() {
  case $1 in
    no-cursor-beyond-eol) echo -set:Editor.EditorCursorBeyondEOL=0 ;;
    persistent-blocks) echo -set:Editor.PersistentBlocks=1 ;;
    del-keeps-blocks) echo -set:Editor.DelRemovesBlocks=0 ;;
    *) echo "no far2l switch for the host option $1" >&2; return 1 ;;
  esac
}

host_panels() {
  local profile=$1
  shift
  far2l_start "$profile" "$@"
  # The key bar, in any language: 1Help 2UserMn 3View ...
  screen_wait --regex '^1[^ ]+ +2[^ ]+ +3'
}

# far2l reads keys in order: once its help has come and gone, every key
# before F1 was handled. F10 closes the help at once in every release;
# far2l 2.6.0 takes 10 s to close it on Escape.
host_barrier() {
  screen_keys F1
  screen_wait --regex '(Help|Помощь) - FAR2L'
  screen_keys F10
  screen_wait --absent --regex '(Help|Помощь) - FAR2L'
}

# far2l runs --mortal: it ends with its terminal.
host_quit() { screen_stop "$session_name"; }

# far2l's terminal front end cannot tell Ctrl+BackSpace, Alt+BackSpace or
# Shift+BackSpace from other keys, so these go in as the win32-input-mode
# sequences far2l reads: virtual key 8, scan code 14, character 8, pressed
# and released, with the control state (8 left Ctrl, 2 left Alt, 16 Shift).
far2l_key() {
  local state
  case $1 in
    C-BSpace) state=8 ;;
    M-BSpace) state=2 ;;
    S-BSpace) state=16 ;;
    *) screen_keys "$1"; return ;;
  esac
  screen_keys -l $'\e'"[8;14;8;1;$state;1_"$'\e'"[8;14;8;0;$state;1_"
}
screen_key_player=far2l_key

# ---- The plugin's store: a file in the profile --------------------------------

store_write() {
  mkdir -p "$1/.config/plugins"
  printf '[Dentaro]\nCopySpaces=%s\n' "$2" >"$1/.config/plugins/dentaro.ini"
}

store_read() { sed -n 's/^CopySpaces=//p' "$1/.config/plugins/dentaro.ini"; }

# The settings file a link into a dotfiles folder.
host_prepare_linked-store() {
  mkdir -p "$1/dotfiles"
  mv "$1/.config/plugins/dentaro.ini" "$1/dotfiles/dentaro.ini"
  ln -s ../../dotfiles/dentaro.ini "$1/.config/plugins/dentaro.ini"
}
host_verify_linked-store() {
  [ -L "$1/.config/plugins/dentaro.ini" ] || {
    echo "the settings file is no longer a link: $(stat -c %F "$1/.config/plugins/dentaro.ini")" >&2
    return 1
  }
}

host_prepare_read-only-store() { chmod 0444 "$1/.config/plugins/dentaro.ini"; }
host_verify_read-only-store() {
  [ "$(stat -c %a "$1/.config/plugins/dentaro.ini")" = 444 ] || {
    echo "the settings file's mode is now $(stat -c %a "$1/.config/plugins/dentaro.ini")" >&2
    return 1
  }
}

# A folder where the settings file should be.
host_prepare_folder-store() {
  rm "$1/.config/plugins/dentaro.ini"
  mkdir "$1/.config/plugins/dentaro.ini"
}
host_verify_folder-store() {
  [ -d "$1/.config/plugins/dentaro.ini" ] || {
    echo "the folder at the settings file's path is gone" >&2
    return 1
  }
}

# ---- The cases ----------------------------------------------------------------

source "$here/runner.sh"
source "$here/cases.sh"

echo "far2l $release: $far2l"
run_cases "$@"
