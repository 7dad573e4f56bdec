# Helpers for driving dentaro-try in a real terminal: tmux runs it detached
# at a fixed size, keys go in with send-keys, and each step waits (10 s at
# most) for what it should show. Sourced by the terminal tests; they set
# `program` first.
command -v tmux >/dev/null || { echo "${0##*/}: tmux is missing: skipped"; exit 77; }

scratch=$(mktemp -d /tmp/dentaro-try-test-XXXXXX)
sessions=0
socket=$scratch/tmux.0
cleanup() {
  for used in "$scratch"/tmux.*; do tmux -S "$used" kill-server 2>/dev/null || true; done
  # An editor stopped that way may still be writing its rescue file.
  for _ in $(seq 50); do
    pgrep -f -- "$scratch/" >/dev/null || break
    sleep 0.1
  done
  rm -rf "$scratch"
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
# shell that records its exit status in $scratch/exit-status; the pane stays
# after it, to be read.
start() {
  local width=$1 height=$2
  shift 2
  local environment=(TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 "DENTARO_REGISTRY=$scratch/registry")
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  rm -f "$scratch/exit-status"
  local run
  run=$(printf '%q ' env "${environment[@]}" "$program" "$@")
  run="$run; echo \$? >$(printf '%q' "$scratch/exit-status")"
  # Each session on a server of its own; the one before goes.
  tmux -S "$socket" kill-server 2>/dev/null || true
  sessions=$((sessions + 1))
  socket=$scratch/tmux.$sessions
  tmux -S "$socket" -f "$scratch/tmux.conf" new-session -d -s try -x "$width" -y "$height" "$run"
}
# Waits for the editor to end; its exit status.
exit_status() {
  for _ in $(seq 100); do
    [ -s "$scratch/exit-status" ] && break
    sleep 0.1
  done
  [ -s "$scratch/exit-status" ] || fail "the editor did not end"
  cat "$scratch/exit-status"
}
