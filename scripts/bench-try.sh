#!/usr/bin/env bash
# dentaro-try beside nano and vim on one file of LINES lines (10^6 by
# default), or of one line of MIB MiB (--long-line MIB), all driven the same
# way in one run: tmux runs each in a terminal and sends the keys, and each
# phase is timed until the editor's cursor position shows the phase done.
# Phases, KEYS keys each (1000 by default), at the top of the file: typing,
# Enter at the start of the line, BackSpace joining the lines back (vim
# takes them in Insert mode, with 'backspace' letting it join). The editors
# take turns, ROUNDS times (2 by default). Peak memory is each editor's
# VmHWM at the end, beside the file's size. nano and vim are installed from
# Debian's packages for this benchmark only; --editors "dentaro vim" picks
# fewer.
# A phase's time is mostly this script's own: every poll of the screen
# starts tmux and grep, whatever the editor. So each editor's own cost is
# shown beside it: the processor time its process used over the three
# phases (user and system, from /proc/PID/stat, in steps of 1/CLK_TCK s:
# give enough KEYS for it to count).
# With --draw-each, every key is sent alone and the screen waited on until
# it shows that key done, so that the editor draws every key (a burst of
# keys is drawn once); each phase's processor time is then also shown per
# key, from /proc/PID/schedstat (nanoseconds).
#
#   bench-try.sh [--long-line MIB] [--draw-each] [--editors "dentaro nano vim"] [LINES [KEYS [ROUNDS]]]
set -euo pipefail
cd "$(dirname "$0")/.."
long_line=
editors="dentaro nano vim"
draw_each=
while [ $# -gt 0 ]; do
  case $1 in
    --long-line) long_line=$2; shift 2 ;;
    --editors) editors=$2; shift 2 ;;
    --draw-each) draw_each=1; shift ;;
    *) break ;;
  esac
done
lines=${1:-1000000}
count=${2:-1000}
rounds=${3:-2}

scripts/setup.sh --try
for package in nano vim tmux; do
  command -v "$package" >/dev/null ||
    { [ "$(id -u)" -eq 0 ] || sudo=sudo; ${sudo:-} env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "$package" >/dev/null; }
done
cmake --preset try >/dev/null
cmake --build --preset try >/dev/null
program=$PWD/build/try/bin/dentaro-try

work=$(mktemp -d /tmp/dentaro-bench-try-XXXXXX)
socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
unset TMUX
if [ -n "$long_line" ]; then
  # One line of words, as source text has them.
  awk -v n="$((long_line << 20))" 'BEGIN {
    for (i = 0; size < n; i++) { word = sprintf("    word %d of it", i); printf "%s", word; size += length(word) }
    printf "\n" }' >"$work/original.txt"
  lines=1
else
  awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "    line %d of the text\n", i }' \
    >"$work/original.txt"
fi
file_bytes=$(stat -c %s "$work/original.txt")
total=$((lines + 1))  # the empty line after the last LF

now() { date +%s.%N; }
# The processor time a process has used, user and system, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# The processor time a process has run, in nanoseconds.
cpu_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
screen() { tmux -S "$socket" capture-pane -p -t bench; }
# Waits (10 minutes at most) until the screen matches an extended regex.
wait_for() {
  for _ in $(seq 60000); do
    screen | grep -qE -- "$1" && return 0
    sleep 0.01
  done
  echo "bench-try: \"$1\" never showed" >&2
  screen >&2
  exit 1
}
# Sends `count` times the key $1, at most a hundred to a send-keys; with
# --draw-each one at a time, each waited on until the screen shows
# `position_at N` for the N-th.
send_many() {
  local key=$1 batch=() left=$count i
  if [ -n "$draw_each" ]; then
    for ((i = 1; i <= count; i++)); do
      tmux -S "$socket" send-keys -t bench "$key"
      wait_for "$(position_at "$i")"
    done
    return
  fi
  for ((i = 0; i < 100; i++)); do batch+=("$key"); done
  while ((left > 0)); do
    local now=$((left < 100 ? left : 100))
    tmux -S "$socket" send-keys -t bench "${batch[@]:0:now}"
    left=$((left - now))
  done
}

# The cursor position each editor shows, as a regex: position LINE COLUMN.
position_dentaro() { echo "Ln $1/$2  Col $3 "; }
position_nano() { echo "line +$1/$2 \([ 0-9]+%\), col +$3/"; }
position_vim() { echo "(^| )$1,$3( |$)"; }
# What each shows once the file is read.
ready_dentaro() { position_dentaro 1 "$total" 1; }
ready_nano() { echo "Read [0-9]+ lines?"; }
ready_vim() { echo "(^| )1,1( |$)"; }
# What each needs before the keys: vim goes to Insert mode.
prepare_dentaro() { :; }
prepare_nano() { :; }
prepare_vim() {
  tmux -S "$socket" send-keys -t bench i
  wait_for "-- INSERT --"
}

# measure NAME COMMAND...: one round of the three phases; prints
# "NAME typing enter join peak_kib" with the phases in seconds.
measure() {
  local name=$1
  shift
  cp "$work/original.txt" "$work/doc.txt"
  tmux -S "$socket" kill-server 2>/dev/null || true
  # tmux runs the command through a shell: every word is quoted for it.
  local command
  printf -v command '%q ' env TERM=screen LANG=C.UTF-8 "DENTARO_REGISTRY=$work/registry" "$@" \
    "$work/doc.txt"
  tmux -S "$socket" new-session -d -s bench -x 160 -y 50 \
    "echo \$\$ >$(printf %q "$work/pid"); exec $command"
  local position=position_$name ready=ready_$name
  wait_for "$($ready)"
  "prepare_$name"
  local pid
  pid=$(cat "$work/pid")
  local cpu_before
  cpu_before=$(cpu_ticks "$pid")

  local start typed entered joined ns0 ns1 ns2 ns3 ns4
  ns0=$(cpu_ns "$pid")
  start=$(now)
  position_at() { $position 1 "$total" $(($1 + 1)); }
  send_many x
  wait_for "$($position 1 "$total" $((count + 1)))"
  typed=$(now)
  ns1=$(cpu_ns "$pid")
  tmux -S "$socket" send-keys -t bench Home
  wait_for "$($position 1 "$total" 1)"
  local home
  home=$(now)
  ns2=$(cpu_ns "$pid")
  position_at() { $position $(($1 + 1)) $((total + $1)) 1; }
  send_many Enter
  wait_for "$($position $((count + 1)) $((total + count)) 1)"
  entered=$(now)
  ns3=$(cpu_ns "$pid")
  position_at() { $position $((count + 1 - $1)) $((total + count - $1)) 1; }
  send_many BSpace
  wait_for "$($position 1 "$total" 1)"
  joined=$(now)
  ns4=$(cpu_ns "$pid")
  local peak
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
  local cpu=$(($(cpu_ticks "$pid") - cpu_before))
  tmux -S "$socket" kill-server 2>/dev/null || true
  # dentaro-try, its terminal gone, rescues the unsaved text beside the file;
  # the next round's open would announce that rescue instead of the position.
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  rm -f "$work"/doc.txt.rescued*
  awk -v name="$name" -v peak="$peak" -v a="$start" -v b="$typed" -v c="$home" -v d="$entered" \
    -v e="$joined" -v cpu="$cpu" -v tick="$(getconf CLK_TCK)" \
    -v t="$((ns1 - ns0))" -v n="$((ns3 - ns2))" -v j="$((ns4 - ns3))" \
    'BEGIN { print name, b - a, d - c, e - d, peak, cpu / tick, t / 1e9, n / 1e9, j / 1e9 }'
}

results=$work/results
for ((round = 1; round <= rounds; round++)); do
  for editor in $editors; do
    case $editor in
      dentaro) measure dentaro "$program" >>"$results" ;;
      nano) measure nano nano --ignorercfiles --constantshow --nohelp >>"$results" ;;
      vim) measure vim vim -u NONE -i NONE -N -n -c 'set ruler showmode nowrap backspace=indent,eol,start' \
             >>"$results" ;;
      *) echo "bench-try: no editor \"$editor\"" >&2; exit 2 ;;
    esac
  done
done

echo "$lines lines, $file_bytes bytes; $count keys a phase; $rounds rounds, the mean:"
awk -v keys="$count" -v bytes="$file_bytes" -v each="$draw_each" '
  { n[$1]++; t[$1] += $2; e[$1] += $3; j[$1] += $4; if ($5 > p[$1]) p[$1] = $5; c[$1] += $6
    ct[$1] += $7; ce[$1] += $8; cj[$1] += $9 }
  END {
    printf "%-8s %14s %14s %14s %18s %16s\n", "editor", "typing us/key", "Enter us/key", "join us/key",
           "peak MiB (x file)", "own CPU us/key"
    for (name in n)
      printf "%-8s %14.0f %14.0f %14.0f %10.1f (%7.2f) %16.1f\n", name, t[name] / n[name] / keys * 1e6,
             e[name] / n[name] / keys * 1e6, j[name] / n[name] / keys * 1e6,
             p[name] / 1024, p[name] * 1024 / bytes, c[name] / n[name] / (3 * keys) * 1e6
    for (other in n)
      if (other != "dentaro" && n["dentaro"])
        printf "%-8s %14.2f %14.2f %14.2f\n", "vs " other, t["dentaro"] / t[other], e["dentaro"] / e[other],
               j["dentaro"] / j[other]
    if (each) {
      printf "each key drawn; own CPU us/key, from schedstat:\n%-8s %14s %14s %14s\n", "editor", "typing",
             "Enter", "join"
      for (name in n)
        printf "%-8s %14.1f %14.1f %14.1f\n", name, ct[name] / n[name] / keys * 1e6,
               ce[name] / n[name] / keys * 1e6, cj[name] / n[name] / keys * 1e6
    }
  }' "$results"
