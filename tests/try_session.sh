# Helpers for driving dentaro-try in a real terminal: tmux runs it detached
# at a fixed size, keys go in with send-keys, and each step waits (10 s at
# most) for what it should show. Every editor started is ended and waited
# for, and at exit nothing the test started may be left. Sourced by the
# terminal tests; they set `program` first.
command -v tmux >/dev/null || { echo "${0##*/}: tmux is missing: skipped"; exit 77; }

scratch=$(mktemp -d /tmp/dentaro-try-test-XXXXXX)
sessions=0
socket=$scratch/tmux.0

# For a session that is to end by its terminal going away (hang_up): the
# leak check at exit, which may spin for ever once the terminal is gone, is
# left out there.
no_leak_check="ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Waits (10 s at most) until process $1 is gone; false if it stays.
gone() {
  for _ in $(seq 100); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# The editor of the current session while it runs: the child of the pane's
# shell.
editor_pid() {
  local shell
  shell=$(tmux -S "$socket" display-message -p -t try '#{pane_pid}' 2>/dev/null) || return 0
  pgrep -P "$shell" 2>/dev/null | head -n 1 || true
}
# Ends the current session: an editor still running is told to stop
# (SIGTERM to it alone, so that it ends, rescuing unsaved text, with its
# terminal still there) and waited for; then the session's server goes.
# False when the editor does not end, which is then killed.
end_session() {
  local pid
  pid=$(editor_pid)
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    if ! gone "$pid"; then
      echo "${0##*/}: the editor (process $pid) did not end when told to stop; killed" >&2
      kill -KILL "$pid" 2>/dev/null || true
      return 1
    fi
  fi
  tmux -S "$socket" kill-server 2>/dev/null || true
}
cleanup() {
  local status=$? left
  for used in "$scratch"/tmux.*; do
    [ -S "$used" ] || continue
    socket=$used
    end_session || status=1
  done
  # Nothing this test started stays behind: the servers are waited for too.
  for _ in $(seq 100); do
    pgrep -f -- "$scratch/" >/dev/null || break
    sleep 0.1
  done
  if left=$(pgrep -af -- "$scratch/"); then
    echo "${0##*/}: processes left behind, now killed:" >&2
    echo "$left" >&2
    # shellcheck disable=SC2046
    kill -KILL $(pgrep -f -- "$scratch/") 2>/dev/null || true
    status=1
  fi
  rm -rf "$scratch"
  exit "$status"
}
trap cleanup EXIT
unset TMUX
echo 'set -g remain-on-exit on' >"$scratch/tmux.conf"

screen() { tmux -S "$socket" capture-pane -p -t try; }
fail() {
  echo "${0##*/}: $*" >&2
  echo "---- the screen:" >&2
  screen >&2 || true
  exit 1
}
# Waits until the screen shows (or, with "not", no longer shows) a text.
wait_for() {
  local absent=false
  if [ "$1" = not ]; then absent=true; shift; fi
  for _ in $(seq 100); do
    if screen | grep -qF -- "$1"; then $absent || return 0; else $absent && return 0; fi
    sleep 0.1
  done
  if $absent; then fail "\"$1\" stays on the screen"; else fail "\"$1\" never shows"; fi
}
keys() { tmux -S "$socket" send-keys -t try "$@"; }
# Bytes as a terminal would send them, e.g. `bytes 1b 1b 5b 41`.
bytes() { tmux -S "$socket" send-keys -t try -H "$@"; }
# A paste, bracketed as a terminal pastes into a program that asks for it.
paste() {
  tmux -S "$socket" set-buffer -b pasted -- "$1"
  tmux -S "$socket" paste-buffer -p -d -b pasted -t try
}

# start WIDTH HEIGHT [ENV=VALUE...] -- ARGUMENTS...: runs the editor in a
# shell that records its exit status in $status_file; the pane stays
# after it, to be read.
start() {
  local width=$1 height=$2
  shift 2
  local environment=(TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 "DENTARO_REGISTRY=$scratch/registry")
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  # Each session on a server of its own, and its exit status in a file of
  # its own (the session before, ended now, may still write its own); the
  # one before ends.
  end_session || fail "the editor of the session before did not end"
  sessions=$((sessions + 1))
  socket=$scratch/tmux.$sessions
  status_file=$scratch/exit-status.$sessions
  local run
  run=$(printf '%q ' env "${environment[@]}" "$program" "$@")
  run="$run; echo \$? >$(printf '%q' "$status_file")"
  tmux -S "$socket" -f "$scratch/tmux.conf" new-session -d -s try -x "$width" -y "$height" "$run"
}
# The terminal goes away under the editor (start it with $no_leak_check):
# its server is killed, and the editor must end by itself.
hang_up() {
  local pid
  pid=$(editor_pid)
  tmux -S "$socket" kill-server 2>/dev/null || true
  [ -z "$pid" ] || gone "$pid" || {
    kill -KILL "$pid" 2>/dev/null || true
    echo "${0##*/}: the editor did not end when its terminal went away" >&2
    exit 1
  }
}
# Waits for the editor to end; its exit status.
exit_status() {
  for _ in $(seq 100); do
    [ -s "$status_file" ] && break
    sleep 0.1
  done
  [ -s "$status_file" ] || fail "the editor did not end"
  cat "$status_file"
}
