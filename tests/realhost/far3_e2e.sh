#!/usr/bin/env bash
# Runs the cases of far3_cases.sh in the real FAR Manager 3 under Wine, as a
# user would: the package's zip unpacked into a plugins folder, FAR started
# on it with a fresh profile for each case, keys sent through tmux, the
# status line and the saved file read.
#
#   far3_e2e.sh HOST_DIR HOME ARCH INTERFACE ZIP [CASE...]
#
# HOST_DIR  the folder with far3-run.sh and the host's archives
# HOME      where the host is unpacked and its Wine prefix is kept between
#           runs (far3-run.sh's FAR3_HOME); this subject's files go to
#           HOME/runs/SUBJECT
# ARCH      x64 or x86: which FAR runs
# INTERFACE 3 or 1.70: the package's plugin interface; a 1.70 plugin is
#           loaded by the 32-bit host's loader for 1.7x plugins
# ZIP       the package, holding Dentaro/dentaro.dll
# CASE      names of cases to run (all by default)
# REALHOST_SESSION_PREFIX starts the tmux session's name (default "dentaro-").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ $# -lt 5 ]; then
  sed -n '2,/^set -e/p' "$0" | sed '$d' >&2
  exit 2
fi
host_dir=$1 home=$2 arch=$3 interface=$4 zip=$5
shift 5
picked=" $* "
case $arch in x64 | x86) ;; *) echo "ARCH: x64 or x86" >&2; exit 2 ;; esac
case $interface in
  3) subject=$arch ;;
  1.70) subject=$arch-170 ;;
  *) echo "INTERFACE: 3 or 1.70" >&2; exit 2 ;;
esac

far3_run=$host_dir/far3-run.sh
[ -x "$far3_run" ] || { echo "no far3-run.sh in $host_dir" >&2; exit 1; }
[ -f "$zip" ] || {
  echo "no package $zip: build it first (cmake --build --preset win32|win64 --target package)" >&2
  exit 1
}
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
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT

source "$here/screen.sh"
screen_session=${REALHOST_SESSION_PREFIX:-dentaro-}far3-$subject

unzip -q "$zip" -d "$work/plugins"
[ -f "$work/plugins/Dentaro/dentaro.dll" ] || { echo "$zip holds no Dentaro/dentaro.dll" >&2; exit 1; }

seconds_since() {
  local tenths=$((($(screen_now) - $1) / 100000))
  printf '%d.%d s' $((tenths / 10)) $((tenths % 10))
}

# ---- The host ---------------------------------------------------------------

# Starts FAR on TARGET (a file: its editor; a folder: the panels) with
# PROFILE and the package's plugins; more far3-run.sh options may follow.
far_start() {
  local profile=$1 target=$2 said
  shift 2
  said=$("$far3_run" -a "$arch" -s "$screen_session" -p "$work/plugins" -P "$profile" "$@" \
         "$target") || { echo "FAR did not start: $said" >&2; return 1; }
  far_state=${said##*state }
  far_state=${far_state%)}
}

far_quit() {
  "$far3_run" -q -s "$screen_session" || true
  [ -z "${far_state:-}" ] || rm -rf "$far_state"
  far_state=
}

# The host is unpacked and its Wine prefix made by the first start; two
# subjects of one architecture may run at once, so one makes them.
prepare_host() {
  [ -f "$home/$arch/Far.exe" ] && [ -f "$prefix/system.reg" ] && return 0
  local started
  started=$(screen_now)
  (
    flock 9
    [ -f "$home/$arch/Far.exe" ] && [ -f "$prefix/system.reg" ] && exit 0
    far_start "$work/first-start" "$panels"
    far_quit
  ) 9>"$home/$arch.lock"
  echo "host $arch ready in $(seconds_since "$started") (Wine prefix $prefix)"
}

# Every key sent so far has been handled once FAR shows its help and takes
# it away again: keys are read in order.
editor_barrier() {
  screen_keys F1
  screen_wait 'Help - Far'
  screen_keys Escape
  screen_wait --absent 'Help - Far'
}

# KEYS as in far3_cases.sh: tmux key names, ?TEXT and !TEXT waits.
send_keys() {
  local keys token
  mapfile -d ';' -t keys < <(printf %s "$1")
  for token in "${keys[@]}"; do
    token=${token#"${token%%[![:space:]]*}"}
    token=${token%"${token##*[![:space:]]}"}
    case $token in
      '') ;;
      \?*) screen_wait "${token#\?}" ;;
      !*) screen_wait --absent "${token#!}" ;;
      *) screen_keys "$token" ;;
    esac
  done
}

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

setting_value() { case $1 in on) echo 1 ;; off) echo 0 ;; esac; }

# ---- The cases ----------------------------------------------------------------

declare -A kind cursor setting keys before after col options checks left_out
order=()
edit_case() {
  kind[$1]=edit cursor[$1]=$2 setting[$1]=$3 keys[$1]=$4 before[$1]=$5 after[$1]=$6 col[$1]=$7
  left_out[$1]=${8:-}
  order+=("$1")
}
panel_case() {
  kind[$1]=panel options[$1]=$2 setting[$1]=$3 keys[$1]=$4 checks[$1]=$5 left_out[$1]=${6:-}
  order+=("$1")
}

# Runs edit case NAME in DIR; with PROFILE given, on that profile and without
# writing the case's setting.
run_edit() {
  local name=$1 dir=$2 profile=${3:-$2/profile}
  local file=$dir/$name.c shown
  mkdir -p "$dir"
  printf %b "${before[$name]}" >"$file"
  printf %b "${after[$name]}" >"$dir/expected"
  if [ -z "${3:-}" ] && [ "${setting[$name]}" != - ]; then
    store_write "$profile" "$(setting_value "${setting[$name]}")"
  fi
  far_start "$profile" "$file" -l "${cursor[$name]}"
  send_keys "${keys[$name]}"
  editor_barrier
  shown=$(screen_row 1)
  screen_keys F2
  editor_barrier
  far_quit
  local column=none problems=
  [[ $shown =~ Col\ ([0-9]+) ]] && column=${BASH_REMATCH[1]}
  [ "$column" = "${col[$name]}" ] ||
    problems="the status line shows Col $column, not Col ${col[$name]}: $shown"$'\n'
  if ! cmp -s "$dir/expected" "$file"; then
    problems+="the saved file differs"$'\n'"---- expected:"$'\n'"$(od -c "$dir/expected")"
    problems+=$'\n'"---- saved:"$'\n'"$(od -c "$file")"$'\n'
  fi
  [ -z "$problems" ] || { printf '%s' "$problems" >&2; return 1; }
}

# The dialog on the screen, with a check box and buttons: the host's own
# dialogs keep a column of room between the frame and the items, and centre
# their buttons.
check_layout() {
  local shown box buttons
  shown=$(screen_capture)
  box=$(grep -E '\[[ x]\] ' <<<"$shown" | head -1)
  buttons=$(grep -F '{ ' <<<"$shown" | head -1)
  if ! [[ $box =~ ║(\ *)\[[\ x]\]\  ]]; then
    echo "no check box on the screen:"$'\n'"$shown" >&2
    return 1
  fi
  local margin=${#BASH_REMATCH[1]}
  if ! [[ $buttons =~ ║(\ *)\{\ [^║]*\ \](\ *)║ ]]; then
    echo "no buttons on the screen:"$'\n'"$shown" >&2
    return 1
  fi
  local left=${#BASH_REMATCH[1]} right=${#BASH_REMATCH[2]} problems=
  ((margin >= 1)) || problems+="the check box touches the frame: ${box}"$'\n'
  ((left >= 1 && left - right <= 1 && right - left <= 1)) ||
    problems+="the buttons are not centred ($left columns left of them, $right right): ${buttons}"$'\n'
  [ -z "$problems" ] || { printf '%s' "$problems" >&2; return 1; }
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

run_panel() {
  local name=$1 dir=$work/$1 check
  local profile=$dir/profile switches=()
  mkdir -p "$dir"
  if [ "${setting[$name]}" != - ]; then
    store_write "$profile" "$(setting_value "${setting[$name]}")"
  fi
  for check in ${options[$name]}; do switches+=(-o "$check"); done
  local list
  mapfile -d ';' -t list < <(printf %s "${checks[$name]}")
  far_start "$profile" "$panels" ${switches[@]+"${switches[@]}"}
  send_keys "${keys[$name]}"
  for check in "${list[@]}"; do
    if [ "${check// /}" = layout ]; then check_layout; fi
  done
  back_to_panels
  far_quit
  for check in "${list[@]}"; do
    check=${check// /}
    case $check in
      stored=*)
        local stored
        stored=$(store_read "$profile") || stored=nothing
        [ "$stored" = "${check#stored=}" ] || {
          echo "the store holds CopySpaces \"$stored\", not ${check#stored=}" >&2
          return 1
        } ;;
      restart=*) run_edit "${check#restart=}" "$dir/${check#restart=}" "$profile" ;;
    esac
  done
}

source "$here/far3_cases.sh"

# ---- The run ------------------------------------------------------------------

prepare_host
started=$(screen_now)
passed=() failed=() omitted=()
for name in "${order[@]}"; do
  [ "$picked" = "  " ] || [[ $picked == *" $name "* ]] || continue
  why=${left_out[$name]}
  if [ "$interface" = 1.70 ] && [[ $why == far170:* ]]; then
    omitted+=("$name:${why#far170:}")
    continue
  fi
  case_started=$(screen_now)
  set +e
  (
    set -e
    trap far_quit EXIT
    "run_${kind[$name]}" "$name" "$work/$name"
  ) 2>"$work/$name.log"
  status=$?
  set -e
  took=$(seconds_since "$case_started")
  if [ "$status" = 0 ]; then
    passed+=("$name")
    echo "PASS $name ($took)"
  else
    failed+=("$name")
    echo "FAIL $name ($took)"
    sed 's/^/    /' "$work/$name.log"
  fi
done
for entry in "${omitted[@]}"; do echo "LEFT OUT ${entry%%:*}:${entry#*:}"; done
echo "$subject: ${#passed[@]} passed, ${#failed[@]} failed, ${#omitted[@]} left out," \
     "$(seconds_since "$started")"
[ ${#failed[@]} = 0 ]
