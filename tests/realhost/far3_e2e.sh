#!/usr/bin/env bash
# Runs the cases of cases.sh in the real FAR Manager 3 under Wine, as a
# user would: the package's zip unpacked into a plugins folder, FAR started
# on it with a fresh profile for each case, keys sent through tmux, the
# status line and the saved file read (runner.sh).
#
#   far3_e2e.sh [-b BUILD] HOST_DIR HOME ARCH INTERFACE ZIP KEYS_TOOL [CASE...]
#
# BUILD     the host build far3-run.sh runs: 6727 (the default) or 6000 (x64)
# HOST_DIR  the folder with far3-run.sh and the host's archives
# HOME      where the host is unpacked and its Wine prefix is kept between
#           runs (far3-run.sh's FAR3_HOME); this subject's files go to
#           HOME/runs/SUBJECT
# ARCH      x64 or x86: which FAR runs
# INTERFACE 3 or 1.70: the package's plugin interface; a 1.70 plugin is
#           loaded by the 32-bit host's loader for 1.7x plugins
# ZIP       the package, holding Dentaro/dentaro.dll
# KEYS_TOOL console_keys.exe (console_keys.c) built for ARCH: it types the
#           BackSpace keys into FAR's console as exact key records
# CASE      names of cases to run (all by default)
# REALHOST_SESSION_PREFIX starts the tmux session's name (default "dentaro-").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=6727
if [ "${1:-}" = -b ]; then
  build=${2:?-b BUILD}
  shift 2
fi
if [ $# -lt 6 ]; then
  sed -n '2,/^set -e/p' "$0" | sed '$d' >&2
  exit 2
fi
host_dir=$1 home=$2 arch=$3 interface=$4 zip=$5 console_keys=$6
shift 6
case $arch in x64 | x86) ;; *) echo "ARCH: x64 or x86" >&2; exit 2 ;; esac
# A case may be left out for one build ("far3-6000: why") or for every FAR 3.
case $interface in
  3) subject=$arch-$build left_out_here="far3 far3-$build" ;;
  1.70) subject=$arch-$build-170 left_out_here="far3 far3-$build far170" ;;
  *) echo "INTERFACE: 3 or 1.70" >&2; exit 2 ;;
esac
# Cases that mount a disk of their own need root.
[ "$(id -u)" = 0 ] || left_out_here+=" unprivileged"

far3_run=$host_dir/far3-run.sh
[ -x "$far3_run" ] || { echo "no far3-run.sh in $host_dir" >&2; exit 1; }
[ -f "$zip" ] || {
  echo "no package $zip: build it first (cmake --build --preset win32|win64 --target package)" >&2
  exit 1
}
[ -f "$console_keys" ] || { echo "no $console_keys: build the target console_keys" >&2; exit 1; }
for tool in tmux wine sqlite3 unzip flock; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

plugin_guid=68A2A583-339F-4C25-A6A6-716739A10C6A
registry_key='HKCU\Software\Far Manager\Plugins\Dentaro'

home=$(realpath -m "$home")
work=$home/runs/$subject
rm -rf "$work"
mkdir -p "$work"
export FAR3_HOME=$home
unset WINEPREFIX FAR_TREE TMUX
prefix=$home/wine-$arch
# tmux and Wine both read and write UTF-8 text this way.
export LC_ALL=C.UTF-8
# A tmux server of this run's own, so that its sessions never meet anyone
# else's; and a folder with a short path for the panels, whose title must
# show it whole for far3-run.sh to see them.
scratch=$(mktemp -d /tmp/dentaro-far3.XXXXXX)
export TMUX_TMPDIR=$scratch
panels=$scratch/panels
mkdir "$panels"
# The small disks of the full-disk case are unmounted whatever happens.
trap 'tmux kill-server 2>/dev/null || true; unmount_small_disks; rm -rf "$scratch"' EXIT
unmount_small_disks() {
  local disk
  [ -f "$scratch/disks" ] || return 0
  while read -r disk; do umount "$disk" 2>/dev/null || true; done <"$scratch/disks"
}

source "$here/screen.sh"
screen_session=${REALHOST_SESSION_PREFIX:-dentaro-}far3-$subject

unzip -q "$zip" -d "$work/plugins"
[ -f "$work/plugins/Dentaro/dentaro.dll" ] || { echo "$zip holds no Dentaro/dentaro.dll" >&2; exit 1; }

# ---- The host ---------------------------------------------------------------

# Starts FAR on TARGET (a file: its editor; a folder: the panels) with
# PROFILE and the package's plugins; more far3-run.sh options may follow.
# FAR under Wine was seen, rarely (one start in some thousands, right after
# the Wine prefix was made), to exit at once before its window showed, with
# rc 1 and nothing on its error output: such a start is said and made once
# more; a FAR that exits again fails the case.
far_start() {
  local profile=$1 target=$2 said attempt
  shift 2
  far_profile=$profile
  for attempt in 1 2; do
    if said=$("$far3_run" -a "$arch" -b "$build" -s "$screen_session" -p "$work/plugins" \
              -P "$profile" "$@" "$target" 2>"$work/start-error"); then
      far_state=${said##*state }
      far_state=${far_state%)}
      return 0
    fi
    echo "FAR did not start (attempt $attempt): $said $(cat "$work/start-error")" >&2
    grep -q 'exited before the editor showed' "$work/start-error" || return 1
  done
  return 1
}

far_quit() {
  "$far3_run" -q -s "$screen_session" || true
  [ -z "${far_state:-}" ] || rm -rf "$far_state"
  far_state=
}

# The host is unpacked and its Wine prefix made by the first start; two
# subjects of one architecture may run at once, so one makes them.
tree=$home/$arch
[ "$build" = 6727 ] || tree=$home/3.0.$build/$arch
prepare_host() {
  [ -f "$tree/Far.exe" ] && [ -f "$prefix/system.reg" ] && return 0
  local started
  started=$(screen_now)
  (
    flock 9
    [ -f "$tree/Far.exe" ] && [ -f "$prefix/system.reg" ] && exit 0
    far_start "$work/first-start" "$panels"
    far_quit
  ) 9>"$home/$arch.lock"
  echo "host $arch ready in $(seconds_since "$started") (Wine prefix $prefix)"
}

host_edit() {
  local switch switches=()
  for switch in "${@:4}"; do switches+=(-o "$switch"); done
  far_start "$1" "$2" -l "$3" ${switches[@]+"${switches[@]}"}
}

host_switches() {
  case $1 in
    no-cursor-beyond-eol) echo -set:Editor.EditorCursorBeyondEOL=false ;;
    persistent-blocks) echo -set:Editor.PersistentBlocks=true ;;
    del-keeps-blocks) echo -set:Editor.DelRemovesBlocks=false ;;
    *) echo "no FAR 3 switch for the host option $1" >&2; return 1 ;;
  esac
}

host_panels() {
  local profile=$1 option switches=()
  shift
  for option in "$@"; do switches+=(-o "$option"); done
  far_start "$profile" "$panels" ${switches[@]+"${switches[@]}"}
}

# Every key sent so far has been handled once FAR shows its help and takes
# it away again: keys are read in order.
host_barrier() {
  screen_keys F1
  screen_wait 'Help - Far'
  screen_keys Escape
  screen_wait --absent 'Help - Far'
}

# Esc closes the help window, the dialog, the menu on top of the panels, one
# at a time, so that F10 then quits at once. Such a window's top left corner
# stands inside a panel; the panels' own corners stand at the screen's edge
# and side by side.
back_to_panels() {
  local shown
  for _ in 1 2 3 4; do
    shown=$(screen_capture)
    [[ $shown == *' ╔'* ]] || return 0
    screen_keys Escape
    screen_wait --absent "$shown"
  done
}

host_quit() {
  [ -z "${far_state:-}" ] || back_to_panels || true
  far_quit
}

# The BackSpace keys go in as the key records a Windows console makes: the
# pane's terminal has no Ctrl+BackSpace (tmux sends nothing for C-BSpace),
# Wine's console reads Alt+BackSpace from it as Ctrl+Alt+BackSpace, and
# tmux knows no S-BSpace. console_keys writes them, and Home, straight into
# the input of this case's FAR, which it finds by the profile on its command
# line.
# Keys sent one way may still be on their way to that input when keys go
# in the other way, so the host is waited for between the two.
far3_key() {
  local record=$1
  # Wine's console reads no Home from the terminal: VK_HOME, an enhanced key.
  [ "$1" != Home ] || record=0x24,0x47,0,0x100
  case $1 in
    @*)
      # Whatever the keys so far do to the profile is done first.
      host_barrier
      "host_action_${1#@}" "$far_profile" ;;
    BSpace | C-BSpace | M-BSpace | S-BSpace | Home)
      if [ -n "${far3_keys_in_flight:-}" ]; then host_barrier; fi
      WINEPREFIX=$prefix WINEDEBUG=-all wine "$console_keys" \
        --with "Z:${far_profile//\//\\}" Far.exe "$record"
      far3_keys_in_flight=tool ;;
    *)
      if [ "${far3_keys_in_flight:-}" = tool ]; then host_barrier; fi
      screen_keys "$1"
      far3_keys_in_flight=terminal ;;
  esac
}
screen_key_player=far3_key

# ---- The plugin's store: the profile's SQLite file for interface 3, the
# Wine prefix's registry for 1.70 ------------------------------------------

store_write() {
  local profile=$1 value=$2
  if [ "$interface" = 3 ]; then
    local db=$profile/PluginsData/$plugin_guid.db
    mkdir -p "$profile/PluginsData"
    rm -f "$db"
    # The tables as FAR makes them: the plugin's root key, named by its GUID,
    # under the root.
    sqlite3 "$db" "
      CREATE TABLE table_keys(id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL,
        name TEXT NOT NULL, description TEXT,
        FOREIGN KEY(parent_id) REFERENCES table_keys(id) ON UPDATE CASCADE ON DELETE CASCADE,
        UNIQUE (parent_id,name));
      CREATE TABLE table_values(key_id INTEGER NOT NULL, name TEXT NOT NULL, value BLOB,
        FOREIGN KEY(key_id) REFERENCES table_keys(id) ON UPDATE CASCADE ON DELETE CASCADE,
        PRIMARY KEY (key_id, name), CHECK (key_id <> 0));
      INSERT INTO table_keys VALUES (0, 0, '', 'Root - do not edit'), (1, 0, '$plugin_guid', 'Dentaro');
      INSERT INTO table_values VALUES (1, 'CopySpaces', $value);"
  else
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg add "$registry_key" /v CopySpaces /t REG_SZ \
      /d "$value" /f >/dev/null
  fi
}

store_read() {
  local profile=$1
  if [ "$interface" = 3 ]; then
    sqlite3 "$profile/PluginsData/$plugin_guid.db" \
      "SELECT v.value FROM table_values v JOIN table_keys k ON k.id = v.key_id
       WHERE k.parent_id = 0 AND k.name = '$plugin_guid' AND v.name = 'CopySpaces'"
  else
    WINEPREFIX=$prefix WINEDEBUG=-all wine reg query "$registry_key" /v CopySpaces |
      tr -d '\r' | awk '$1 == "CopySpaces" { print $3 }'
  fi
}

# ---- A profile on a small disk, filled while FAR runs -------------------------

# The profile, as store_write left it, moved onto a tmpfs of 2 MiB of its own
# (mounting needs root, as in CI).
host_prepare_small-profile-disk() {
  local profile=$1
  mv "$profile" "$profile.before"
  mkdir "$profile"
  mount -t tmpfs -o size=2m dentaro-profile "$profile" || {
    echo "cannot mount a tmpfs at $profile (this case needs root)" >&2
    return 1
  }
  echo "$profile" >>"$scratch/disks"
  cp -a "$profile.before/." "$profile/"
  rm -rf "$profile.before"
}
host_action_fill-profile-disk() {
  dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true
  [ "$(df --output=avail -B1 "$1" | tail -n 1)" -lt 65536 ] || {
    echo "the profile's disk did not fill" >&2
    return 1
  }
}
host_action_free-profile-disk() { rm -f "$1/filler"; }
host_verify_small-profile-disk() { umount "$1"; }

# ---- The cases ----------------------------------------------------------------

source "$here/runner.sh"
source "$here/cases.sh"

# ---- The run ------------------------------------------------------------------

prepare_host
run_cases "$@"
