#!/usr/bin/env bash
# Opening and saving in dentaro-try, in a real terminal under tmux: a
# leftover of a stopped save is offered for removal and an earlier rescue is
# told of; F2 after the file changed on the disk asks before overwriting; a
# file with another name is saved in place and the status line says so;
# unsaved text is rescued when the terminal goes away; a file of a 250-byte
# name is saved; a file in a missing folder says at open that it cannot be
# saved there.
#
#   try_saving_end_to_end.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
source "$(dirname "$0")/try_session.sh"

# A screen wide enough that no message wraps; rescues go to a state folder
# of the test's own.
open_file() { start 200 20 "XDG_STATE_HOME=$scratch/state" -- "$1"; }

printf 'one\n' >"$scratch/doc"
ln "$scratch/doc" "$scratch/doc.link"
printf 'partial' >"$scratch/.doc.saving-AbC123"
printf 'rescued\n' >"$scratch/doc.rescued"

open_file "$scratch/doc"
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
# Changed once more (so that the message is a new one) and saved with no
# question: the file is as the last save left it.
keys z F2
wait_for "Saved 6 bytes"
keys F10

# The terminal goes away with unsaved text: the text is rescued to a new
# file, the earlier rescue left as it was.
start 200 20 "XDG_STATE_HOME=$scratch/state" "$no_leak_check" -- "$scratch/doc"
wait_for "rescued to $scratch/doc.rescued"
keys q
wait_for "doc *"
hang_up
for _ in $(seq 100); do
  [ -s "$scratch/doc.rescued.2" ] && break
  sleep 0.1
done
[ "$(cat "$scratch/doc.rescued.2" 2>/dev/null)" = qxzone ] || fail "the unsaved text was not rescued"
[ "$(cat "$scratch/doc.rescued")" = rescued ] || fail "the earlier rescue was overwritten"

# A name of 250 bytes: room for it, not for 15 more, yet F2 saves it (by
# replacing it, as any ordinary file).
long=$(printf '%0250d' 0)
printf 'old\n' >"$scratch/$long"
open_file "$scratch/$long"
wait_for "old"
keys x F2
wait_for "Saved 5 bytes"
[ "$(cat "$scratch/$long")" = xold ] || fail "the file of a 250-byte name was not saved"
keys F10
[ "$(exit_status)" = 0 ] || fail "F10 after saving did not quit"

open_file "$scratch/nodir/x.txt"
wait_for "The folder $scratch/nodir does not exist: F2 cannot save the file there."
keys F10
echo "try_saving_end_to_end: passed"
