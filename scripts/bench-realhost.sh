#!/usr/bin/env bash
# Times keys in the real hosts, from send to screen: far2l (scripts/far2l.sh)
# and FAR Manager 3 x64 under Wine (../shared/far3/far3-run.sh), each with the
# plugin and without it, on a small file and on one of LINES lines.
#
#   bench-realhost.sh [far2l|far3] [LINES] [N]
#
# LINES  lines of the large document (10^6 by default); N  timed presses of
# each key (20 by default). Without a host named, both run; a host that is
# missing is skipped with a message. FAR 3 is unpacked and its Wine prefix
# kept in $FAR3_HOME (/tmp/far3-bench by default); DENTARO_FAR3 is the
# folder with far3-run.sh, DENTARO_FAR2L a far2l binary (scripts/far2l.sh).
#
# The documents: "x" at column 0, then lines of "        y", the last one
# "        yy" with the cursor on its first "y" (column 8). Every line between
# the first and the cursor's starts at the cursor's column, so an outdent
# reads every line above the cursor's and lands at column 0.
#
# Each round, from that cursor: BackSpace at the lead (the plugin outdents;
# without it the host deletes one blank), put back by typing blanks; Right;
# BackSpace inside the word (the plugin leaves it to the editor), put back by
# typing "y"; Left. A key's time runs from just before `tmux send-keys` to
# the end of the first `tmux capture-pane` whose status line shows another
# Col; then the key's final column is waited for, untimed, and checked. One
# untimed round goes first (far2l loads a plugin at the first editor event);
# its BackSpace at the lead is printed on its own.
# The poll's own cost, one capture and one send-keys, is printed beside the
# figures: a time is late by up to one capture, and nothing is taken off.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

hosts=(far2l far3)
case ${1:-} in
  far2l | far3) hosts=("$1"); shift ;;
esac
lines=${1:-1000000}
rounds=${2:-20}
small_lines=10
[[ $lines =~ ^[0-9]+$ && $lines -ge 3 && $rounds =~ ^[0-9]+$ && $rounds -ge 1 ]] || {
  echo "usage: bench-realhost.sh [far2l|far3] [LINES >= 3] [N >= 1]" >&2
  exit 2
}
far3_dir=${DENTARO_FAR3:-$root/../shared/far3}
far3_home=${FAR3_HOME:-/tmp/far3-bench}
command -v tmux >/dev/null || { echo "tmux is missing (scripts/setup.sh)" >&2; exit 1; }

# A tmux server of this run's own, stopped with what runs in it however the
# run ends.
work=$(mktemp -d /tmp/dentaro-bench-realhost.XXXXXX)
export TMUX_TMPDIR=$work LC_ALL=C.UTF-8
unset TMUX
trap 'tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT
session=bench
key_timeout=120

now() { local t=${EPOCHREALTIME/[.,]/}; echo "$((10#$t))"; }

# ---- The screen ---------------------------------------------------------------

# Sets col to the column the status line shows (empty when none shows).
read_col() {
  local shown
  shown=$(tmux capture-pane -p -t "$session" 2>/dev/null) || shown=
  if [[ $shown =~ Col\ +([0-9]+) ]]; then col=${BASH_REMATCH[1]}; else col=; fi
}

# Waits until the status line shows Col $1; fails at the deadline.
wait_col() {
  local deadline=$(($(now) + key_timeout * 1000000))
  while read_col; [ "$col" != "$1" ]; do
    if (($(now) > deadline)); then
      echo "the status line does not show Col $1 within $key_timeout s; the screen:" >&2
      tmux capture-pane -p -t "$session" >&2 || true
      return 1
    fi
  done
}

# timed KEY FROM TO LABEL: sends KEY with the cursor at Col FROM and appends
# to samples[$plugin LABEL] the microseconds until a capture shows another
# column; then waits for Col TO. The send-keys process's own time goes to
# sends. In the untimed round the time goes to firsts[$plugin LABEL] instead.
timed() {
  local key=$1 from=$2 to=$3 label=$4 start sent shown_at deadline
  start=$(now)
  tmux send-keys -t "$session" "$key"
  sent=$(now)
  deadline=$((start + key_timeout * 1000000))
  while read_col; [ -z "$col" ] || [ "$col" = "$from" ]; do
    (($(now) <= deadline)) || { echo "$label: the column stays $from" >&2; return 1; }
  done
  shown_at=$(now)
  [ "$col" = "$to" ] || wait_col "$to" || { echo "$label: expected Col $to" >&2; return 1; }
  if $recording; then samples[$plugin $label]+=" $((shown_at - start))"
  else firsts[$plugin $label]=$((shown_at - start)); return 0; fi
  sends+=" $((sent - start))"
}

# One round from the cursor at Col 9 (1-based: the lead of "        yy"),
# ending there. $lead_to is where BackSpace at the lead takes the cursor.
round() {
  timed BSpace 9 "$lead_to" "BackSpace at the lead"
  local blanks=$((9 - lead_to))
  while ((blanks-- > 0)); do tmux send-keys -t "$session" Space; done
  wait_col 9
  timed Right 9 10 Right
  timed BSpace 10 9 "BackSpace inside a word"
  tmux send-keys -t "$session" -l y
  wait_col 10
  timed Left 10 9 Left
}

# Times one capture, as the polls make it, 50 times into captures.
time_captures() {
  local i start
  for ((i = 0; i < 50; i++)); do
    start=$(now)
    read_col
    captures+=" $(($(now) - start))"
  done
}

# ---- Figures --------------------------------------------------------------------

# stats MICROSECONDS...: "median min max p25 p75 count", in microseconds.
stats() {
  printf '%s\n' "$@" | sort -n | awk '
    { v[NR] = $1 }
    END {
      n = NR; m = (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      printf "%d %d %d %d %d %d\n", m, v[1], v[n], v[int((n + 3) / 4)], v[int((3 * n + 3) / 4)], n
    }'
}

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

# table TITLE DOC_LINES LOAD: the rows of samples[] for one host and
# document; LOAD is the 1-minute load average when its measuring began.
table() {
  local key plugin label median min max p25 p75 count
  echo
  echo "$1, $2 lines; load average $3 before, $(cut -d' ' -f1 /proc/loadavg) after"
  printf '%-26s %-8s %10s %15s %15s %4s\n' key plugin "median ms" "min-max ms" "p25-p75 ms" N
  for key in "BackSpace at the lead" "BackSpace inside a word" Right Left; do
    for plugin in present absent; do
      label="$plugin $key"
      [ -n "${samples[$label]:-}" ] || continue
      read -r median min max p25 p75 count < <(stats ${samples[$label]})
      printf '%-26s %-8s %10s %15s %15s %4d\n' "$key" "$plugin" "$(ms "$median")" \
        "$(ms "$min")-$(ms "$max")" "$(ms "$p25")-$(ms "$p75")" "$count"
    done
  done
  read -r median min max _ _ count < <(stats $captures)
  echo "one capture-pane (the poll's step): median $(ms "$median") ms, $(ms "$min")-$(ms "$max") ms, N $count"
  read -r median min max _ _ count < <(stats $sends)
  echo "one send-keys (inside every time): median $(ms "$median") ms, $(ms "$min")-$(ms "$max") ms, N $count"
  echo "the untimed round's BackSpace at the lead, the first after the start:" \
    "$(ms "${firsts[present BackSpace at the lead]}") ms with the plugin," \
    "$(ms "${firsts[absent BackSpace at the lead]}") ms without"
  share "BackSpace at the lead" "an outdent"
  share "BackSpace inside a word" "a BackSpace it leaves to the editor"
}

# share KEY WHAT: the median with the plugin less the median without it, and
# how far off it may be: one capture (each median is late by up to one) plus
# half of each row's p25-p75 width.
share() {
  local with without width_with width_without capture p25 p75
  [ -n "${samples[present $1]:-}" ] && [ -n "${samples[absent $1]:-}" ] || return 0
  read -r with _ _ p25 p75 _ < <(stats ${samples[present $1]})
  width_with=$((p75 - p25))
  read -r without _ _ p25 p75 _ < <(stats ${samples[absent $1]})
  width_without=$((p75 - p25))
  read -r capture _ < <(stats $captures)
  echo "the plugin's share of $2: $(ms $((with - without))) ms" \
    "(+-$(ms $((capture + (width_with + width_without) / 2))) ms)"
}

# ---- The hosts --------------------------------------------------------------------

# make_document FILE LINES
make_document() {
  awk -v n="$2" 'BEGIN { print "x"; for (i = 2; i < n; i++) print "        y"; print "        yy" }' >"$1"
}

# measure HOST DOC_LINES: every plugin state on one document, then its table.
measure() {
  local host=$1 doc_lines=$2 file profile r
  unset samples firsts
  declare -gA samples=() firsts=()
  captures='' sends='' load_before=$(cut -d' ' -f1 /proc/loadavg)
  for plugin in present absent; do
    file=$work/$host-$doc_lines-$plugin.txt
    profile=$work/$host-$doc_lines-$plugin-profile
    make_document "$file" "$doc_lines"
    "${host}_start" "$plugin" "$profile" "$file" "$doc_lines" || return 1
    wait_col 9 || { "${host}_quit"; return 1; }
    if [ $plugin = present ]; then lead_to=1; else lead_to=8; fi
    time_captures
    recording=false
    round || { "${host}_quit"; return 1; }
    recording=true
    for ((r = 0; r < rounds; r++)); do
      round || { "${host}_quit"; return 1; }
    done
    "${host}_quit"
    rm -f "$file"
  done
  table "$host_title" "$doc_lines" "$load_before"
}

far2l_prepare() {
  far2l=$(scripts/far2l.sh) || return 1
  { cmake --preset native && cmake --build --preset native --target dentaro_far2l; } >/dev/null || return 2
  local built=build/native/far2l/dentaro/plug
  mkdir -p "$work/far2l-plugins/dentaro/plug" "$work/no-plugins"
  cp "$built"/dentaro.far-plug-wide "$built"/*.lng "$built"/*.hlf "$work/far2l-plugins/dentaro/plug/"
  host_title="far2l $("$far2l" --version 2>/dev/null | sed -n 's/^FAR2L Version: //p' | head -n 1) ($far2l)"
}

# far2l_start PLUGIN PROFILE FILE LINE: far2l on a fresh profile, the
# plugin's folder (or an empty one) as its personal plugins folder.
far2l_start() {
  local plugins=$work/far2l-plugins
  [ "$1" = present ] || plugins=$work/no-plugins
  mkdir -p "$2/.config/settings"
  printf '[Upgrade]\nUpgradedOn=0x0\n' >"$2/.config/settings/config.ini"
  tmux new-session -d -s "$session" -x 120 -y 40 -c "$work" "$far2l" --tty --nodetect --mortal \
    -u "$2" "-set:System.PersonalPluginsPath=$plugins" "-e$4:9" "$3"
}

kill_session() { tmux kill-session -t "$session" 2>/dev/null || true; }

# far2l runs --mortal: it ends with its terminal.
far2l_quit() { kill_session; }

far3_prepare() {
  [ -x "$far3_dir/far3-run.sh" ] || { echo "no $far3_dir/far3-run.sh (set DENTARO_FAR3)"; return 1; }
  local tool
  for tool in wine unzip bc; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh)"; return 1; }
  done
  { cmake --preset win64 "-DDENTARO_FAR3=$far3_dir" &&
    cmake --build --preset win64 --target package; } >/dev/null || return 2
  local zip
  zip=$(ls build/win64/dentaro-*-far3-x64.zip | head -n 1)
  mkdir -p "$work/far3-plugins" "$work/no-plugins"
  unzip -q -o "$zip" -d "$work/far3-plugins"
  export FAR3_HOME=$far3_home
  host_title="FAR Manager 3.0.6727 x64 under $(wine --version)"
}

far3_start() {
  local plugins=$work/far3-plugins
  [ "$1" = present ] || plugins=$work/no-plugins
  "$far3_dir/far3-run.sh" -a x64 -s "$session" -p "$plugins" -P "$2" -l "$4:9" -t 600 "$3" >/dev/null
}

far3_quit() { "$far3_dir/far3-run.sh" -q -s "$session" >/dev/null 2>&1 || kill_session; }

echo "$(nproc) processors, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "tmux $(tmux -V | cut -d' ' -f2); $rounds timed presses of each key after one untimed round"
failed=
for host in "${hosts[@]}"; do
  prepared=0
  "${host}_prepare" >"$work/prepare.log" 2>&1 || prepared=$?
  if [ "$prepared" = 1 ]; then
    echo
    echo "$host: skipped, it is missing here: $(tail -n 1 "$work/prepare.log")"
    continue
  elif [ "$prepared" != 0 ]; then
    echo "$host: the plugin did not build:" >&2
    tail -n 20 "$work/prepare.log" >&2
    failed=1
    continue
  fi
  for doc_lines in "$small_lines" "$lines"; do
    measure "$host" "$doc_lines" || { echo "$host, $doc_lines lines: failed" >&2; failed=1; }
  done
done
[ -z "$failed" ]
