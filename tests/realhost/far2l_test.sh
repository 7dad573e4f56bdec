#!/usr/bin/env bash
# Runs the cases of cases.sh in the real far2l, as
# a user would: the built plugin folder as far2l's personal plugins folder,
# far2l under tmux with a fresh profile for each case, keys sent through
# tmux, the status line and the saved file read.
# far2l comes from scripts/far2l.sh ($DENTARO_FAR2L, or the cache built from
# ../shared/far2l); without one the test is skipped (exit 77).
#
#   far2l_test.sh [--cpu CPU] [--release RELEASE] PLUGIN_FOLDER [CASE...]
#
# CPU            the CPU, as Debian names it, that far2l and the plugin are
#                built for: this machine's by default; another (arm64, armhf,
#                riscv64, ppc64el, s390x) runs far2l cross-built for it under
#                qemu-user (scripts/far2l.sh --cpu), and the plugin must be
#                built for it too
# RELEASE        which far2l: a release at hand in ../shared/far2l/versions
#                (e.g. 2.6.0), or newest (the default)
# PLUGIN_FOLDER  the built folder holding dentaro.far-plug-wide and its
#                .lng and .hlf files
# CASE           names of cases to run (all by default)
# REALHOST_SESSION_PREFIX starts the tmux session's name (default "dentaro-").
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: far2l_test.sh [--cpu CPU] [--release RELEASE] PLUGIN_FOLDER [CASE...]"
cpu=() release=newest
while :; do
  case ${1:-} in
    --cpu) cpu=(--cpu "${2:?$usage}"); shift 2 ;;
    --release) release=${2:?$usage}; shift 2 ;;
    *) break ;;
  esac
done
plugin_folder=$(cd "${1:?$usage}" && pwd)
shift

if ! far2l=$("$here/../../scripts/far2l.sh" ${cpu[@]+"${cpu[@]}"} "$release"); then
  echo "SKIP: no far2l $release ${cpu[1]:+for ${cpu[1]} }to run the plugin in (set DENTARO_FAR2L to a far2l binary, or put ../shared/far2l beside the checkout)" >&2
  exit 77
fi
command -v tmux >/dev/null || { echo "SKIP: tmux is missing" >&2; exit 77; }
# far2l passes over a module built for another CPU without a word: a
# mismatch is told here, before any case. A cross-built far2l's binary is
# far2l.bin beside its qemu-user script.
elf_kind() { readelf -h "$1" 2>/dev/null | sed -n 's/^ *\(Class\|Machine\): *//p' | paste -sd ' '; }
far2l_binary=$far2l
[ ! -f "$far2l.bin" ] || far2l_binary=$far2l.bin
host_kind=$(elf_kind "$far2l_binary") module_kind=$(elf_kind "$plugin_folder/dentaro.far-plug-wide")
if [ -n "$host_kind" ] && [ "$host_kind" != "$module_kind" ]; then
  echo "far2l is built for $host_kind, the plugin in $plugin_folder for ${module_kind:-no CPU (not an ELF file)}" >&2
  exit 1
fi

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

# Under qemu-user far2l runs the table 3 to 4 times slower than natively
# (16 s against 5 s for the newest on arm64): its waits on the screen get
# three times the 10 s of a native run.
[ "$far2l_binary" = "$far2l" ] || screen_timeout=${screen_timeout:-30}
source "$here/screen.sh"
session_name=${REALHOST_SESSION_PREFIX:-dentaro-}far2l-$$
# A case may be left out for one release ("far2l-2.6.0: why") or for every
# far2l ("far2l: why").
subject=far2l-${cpu[1]:+${cpu[1]}-}$release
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

# far2l_start's PROFILE and ARGS..., until a row matches SHOWN (a regex).
# far2l 2.6.0 under qemu-user was seen to stop before its first screen,
# only its "SetCustomSettings" line on the terminal and its threads
# waiting: 3 starts in 150 on arm64 with no plugin loaded (none with it),
# 4 in 150 on armhf with the plugin. Such a start is said (in the run's
# report, above the case's PASS or FAIL), ended and made again, up to three
# starts in all (two would still leave one run of the table in twenty
# failing); one that shows anything else fails the case.
far2l_open() {
  local profile=$1 shown=$2 attempt failure
  shift 2
  for attempt in 1 2 3; do
    far2l_start "$profile" "$@"
    failure=$(screen_wait --regex "$shown" 2>&1) && return 0
    if screen_capture | grep -v '^SetCustomSettings: ' | grep -q '[^[:space:]]'; then
      break
    fi
    echo "    far2l showed nothing in ${screen_timeout} s (start $attempt)"
    screen_stop "$session_name"
  done
  printf '%s\n' "$failure" >&2
  return 1
}

host_edit() {
  local line=${3%:*}
  far2l_open "$1" "Line +$line/[0-9]+ +Col " "${@:4}" "-e$3" "$2"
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
  # The key bar, in any language: 1Help 2UserMn 3View ...
  far2l_open "$profile" '^1[^ ]+ +2[^ ]+ +3' "$@"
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

# far2l on s390x asks at every F2 here whether to overwrite a read-only
# file: it tests the file's flags in a long of which the kernel sets only
# the 4 bytes that are the other half on a big-endian CPU. So the cases that
# save a file in its editor are left out there.
if [ "${cpu[1]:-}" = s390x ]; then
  left_out_here+=" far2l-s390x"
  for name in "${order[@]}"; do
    [[ ${kind[$name]} = edit || ${checks[$name]:-} = *restart=* ]] || continue
    left_out[$name]+="far2l-s390x: far2l asks whether to overwrite the file at F2 (big-endian)"$'\n'
  done
fi

echo "far2l $release${cpu[1]:+ for ${cpu[1]}}: $far2l"
run_cases "$@"
