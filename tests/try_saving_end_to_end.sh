#!/usr/bin/env bash
# Opening and saving in dentaro-try, in a real terminal under tmux: a
# leftover of a stopped save is offered for removal and an earlier rescue is
# told of; F2 after the file changed on the disk asks before overwriting; a
# file with another name is saved in place and the status line says so; a
# file in a missing folder says at open that it cannot be saved there.
#
#   try_saving_end_to_end.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
command -v tmux >/dev/null || { echo "try_saving_end_to_end: tmux is missing: skipped"; exit 77; }

scratch=$(mktemp -d /tmp/dentaro-saving-test-XXXXXX)
socket=$scratch/tmux
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
unset TMUX

screen() { tmux -S "$socket" capture-pane -p -J -t try; }
fail() {
  echo "try_saving_end_to_end: $*" >&2
  echo "---- the screen:" >&2
  screen >&2 || true
  exit 1
}
# Waits (10 s at most) until the screen shows a text.
wait_for() {
  for _ in $(seq 100); do
    screen | tr -d '\n' | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "\"$1\" never shows"
}
keys() { tmux -S "$socket" send-keys -t try "$@"; }
# Starts the editor on a file, in a pane that stays after it ends.
start() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  echo 'set -g remain-on-exit on' >"$scratch/tmux.conf"
  local run
  run=$(printf '%q ' env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    "DENTARO_REGISTRY=$scratch/registry.db" "XDG_STATE_HOME=$scratch/state" "$program" "$1")
  tmux -S "$socket" -f "$scratch/tmux.conf" new-session -d -s try -x 200 -y 20 "$run"
}

printf 'one\n' >"$scratch/doc"
ln "$scratch/doc" "$scratch/doc.link"
printf 'partial' >"$scratch/.doc.saving-AbC123"
printf 'rescued\n' >"$scratch/doc.rescued"

start "$scratch/doc"
wait_for "A save that was stopped midway left $scratch/.doc.saving-AbC123 behind"
keys y
wait_for "Removed."
wait_for "rescued to $scratch/doc.rescued"
[ ! -e "$scratch/.doc.saving-AbC123" ] || fail "the leftover is still there"

keys x
printf 'changed\n' >"$scratch/doc"  # by someone else, meanwhile
keys F2
wait_for "was changed on the disk since it was opened or saved"
keys Escape
wait_for "NOT saved: the file on the disk was left as it is."
[ "$(cat "$scratch/doc")" = changed ] || fail "the changed file was overwritten"

keys F2
wait_for "was changed on the disk"
keys y
wait_for "Written in place: it has other names (hard links)."
[ "$(cat "$scratch/doc.link")" = xone ] || fail "the other name does not hold the saved text"
keys F2
wait_for "Saved 5 bytes"  # no question: the file is as saved
keys F10

start "$scratch/nodir/x.txt"
wait_for "The folder $scratch/nodir does not exist: F2 cannot save the file there."
keys F10
echo "try_saving_end_to_end: passed"
