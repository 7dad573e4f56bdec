#!/usr/bin/env bash
# One session of dentaro-try in a real terminal: tmux runs it detached at a
# fixed size, keys go in with send-keys, and each step waits (10 s at most)
# for what it should show. BackSpace outdents indented lines, CopySpaces is
# turned on through F9 and the dialog, BackSpace fills a blank line, F2
# saves and F10 quits; the file's bytes and the stored setting are checked.
#
#   try_end_to_end.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
command -v tmux >/dev/null || { echo "try_end_to_end: tmux is missing: skipped"; exit 77; }

scratch=$(mktemp -d /tmp/dentaro-try-test-XXXXXX)
socket=$scratch/tmux
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  # An editor stopped that way may still be writing its rescue file.
  for _ in $(seq 50); do
    pgrep -f -- "$scratch/doc.c" >/dev/null || break
    sleep 0.1
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
unset TMUX

# Tab size 8. Line 4 ends in CRLF, the last line has no final newline.
printf 'int main(void) {\n        if (ready) {\n\t\twork();\n\t\t\tdone();\r\n            \n}}' \
  >"$scratch/doc.c"
# Line 4 outdented twice, then line 3 once; line 5, blank, takes line 4's
# indentation; the editor's own BackSpace deletes the last brace.
expected='int main(void) {\n        if (ready) {\n        work();\n        done();\r\n        \n}'

screen() { tmux -S "$socket" capture-pane -p -t try; }
fail() {
  echo "try_end_to_end: $*" >&2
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
status() { wait_for "Ln $1  Col $2  CopySpaces: $3"; }

# The editor runs in a shell that records its exit status; the pane stays
# after it, to be read when something went wrong.
echo 'set -g remain-on-exit on' >"$scratch/tmux.conf"
run=$(printf '%q ' env TERM=screen LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  "DENTARO_REGISTRY=$scratch/registry" "$program" --tab-size 8 "$scratch/doc.c")
run="$run; echo \$? >$(printf '%q' "$scratch/exit-status")"
tmux -S "$socket" -f "$scratch/tmux.conf" new-session -d -s try -x 100 -y 30 "$run"

status 1/6 1 off
keys Down Down Down Home Right Right Right
status 4/6 25 off
keys BSpace
status 4/6 17 off
keys BSpace
status 4/6 9 off
keys Up Home Right Right BSpace
status 3/6 9 off

keys F9
wait_for "Plugins configuration"
keys Enter
wait_for "[ ] Fill blank lines with indentation"
wait_for "{ OK }      [ Cancel ]"
keys F1
wait_for "Decides what a line of blanks receives"
keys Escape
wait_for not "Decides what a line of blanks receives"
keys Space
wait_for "[x] Fill blank lines with indentation"
keys Enter
wait_for not "[x] Fill blank lines"
status 3/6 9 on
keys Escape
wait_for not "Plugins configuration"

keys Down Down End
status 5/6 13 on
keys BSpace
status 5/6 9 on
keys Down End BSpace
status 6/6 2 on

keys F2
wait_for "Saved"
keys F10
for _ in $(seq 100); do
  [ -s "$scratch/exit-status" ] && break
  sleep 0.1
done
[ -s "$scratch/exit-status" ] || fail "F10 did not quit"
exit_status=$(cat "$scratch/exit-status")
[ "$exit_status" = 0 ] || fail "dentaro-try exited with status $exit_status"

printf "$expected" | cmp - "$scratch/doc.c" >/dev/null || {
  echo "try_end_to_end: the saved file differs; it holds:" >&2
  od -c "$scratch/doc.c" >&2
  exit 1
}
stored=$(sqlite3 "$scratch/registry" "SELECT type || ':' || hex(data) FROM key_values
  WHERE key = 'Software\Dentaro Try\Plugins\Dentaro' AND name = 'CopySpaces'")
[ "$stored" = 1:31 ] || {
  echo "try_end_to_end: CopySpaces is not stored as on:" >&2
  sqlite3 "$scratch/registry" .dump >&2
  exit 1
}
if ls -A "$scratch" | grep -q '\.saving-'; then fail "a temporary file was left"; fi
echo "try_end_to_end: passed"
