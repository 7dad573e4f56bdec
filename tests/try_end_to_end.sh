#!/usr/bin/env bash
# One session of dentaro-try in a real terminal: tmux runs it detached at a
# fixed size, keys go in with send-keys, and each step waits (10 s at most)
# for what it should show. BackSpace outdents indented lines (shown in the
# whitespace view), Ctrl+Z and Ctrl+R take an outdent back and do it again,
# Esc sequences act whole, CopySpaces is turned on through F9 and the
# dialog, BackSpace fills a blank line, a paste goes in as it stands, F2
# saves and F10 quits; the file's bytes and the stored setting are checked.
#
#   try_end_to_end.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
source "$(dirname "$0")/try_session.sh"

# Tab size 8. Line 4 ends in CRLF, the last line has no final newline.
printf 'int main(void) {\n        if (ready) {\n\t\twork();\n\t\t\tdone();\r\n            \n}}' \
  >"$scratch/doc.c"
# Line 4 outdented twice, then line 3 once; line 5, blank, takes line 4's
# indentation; the editor's own BackSpace deletes the last brace; "z" is
# pasted on a line of its own after line 4.
expected='int main(void) {\n        if (ready) {\n        work();\n        done();\r\nz\r\n        \n}'

status() { wait_for "Ln $1  Col $2  Tab 8  CopySpaces: $3"; }

start 100 30 -- --tab-size 8 "$scratch/doc.c"

status 1/6 1 off
# The whitespace view, on while outdenting: tabs as arrows to the tab stop.
keys C-w
wait_for "→       →       work();"
keys Down Down Down Home Right Right Right
status 4/6 25 off
keys BSpace
status 4/6 17 off
# One Ctrl+Z takes the outdent back whole, the cursor included; Ctrl+R does
# it again.
keys C-z
status 4/6 25 off
wait_for "→       →       →       done();"
keys C-r
status 4/6 17 off
keys BSpace
status 4/6 9 off
# Esc Esc [ A, as terminals send Alt+Up: Esc (asking about the changes),
# then Up, and nothing typed.
bytes 1b 1b 5b 41
wait_for "Save the changes before quitting?"
keys Escape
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
# Esc and Down sent together: the menu closes and the cursor moves.
keys Escape Down
wait_for not "Plugins configuration"
status 4/6 9 on

# The indentation copied from line 2 is its eight spaces.
wait_for "········done();"
keys C-w
wait_for not "········done();"

keys Down End
status 5/6 13 on
keys BSpace
status 5/6 9 on
keys Down End BSpace
status 6/6 2 on

# A paste goes in as it stands, without auto indent, as one undo step.
keys Up Up End
status 4/6 16 on
paste $'\nz'
status 5/7 2 on
keys C-z
status 4/6 16 on
keys C-r
status 5/7 2 on

keys F2
wait_for "Saved"
keys F10
status=$(exit_status)
[ "$status" = 0 ] || fail "dentaro-try exited with status $status"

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
