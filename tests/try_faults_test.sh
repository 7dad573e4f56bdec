#!/usr/bin/env bash
# dentaro-try in awkward places, each a fault once: the last page, narrow
# and tiny terminals, a terminal that cannot place the cursor, a missing
# option value, a one-byte save, bytes beyond ASCII, bytes that are not
# UTF-8, a UTF-8 file, Alt+BackSpace.
#
#   try_faults_test.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
source "$(dirname "$0")/try_session.sh"

# PgDn stops with the last line at the bottom of the screen (11 text rows).
seq -f 'line %g' 100 >"$scratch/long.txt"
start 40 12 -- "$scratch/long.txt"
wait_for "Ln 1/101"
for _ in $(seq 15); do keys NPage; done
wait_for "Ln 101/101"
[ "$(screen | head -n 1)" = "line 91" ] || fail "PgDn scrolled past the last page"

# At 20 columns the modified mark stays on the status line.
printf 'abc\n' >"$scratch/narrow.txt"
start 20 6 -- "$scratch/narrow.txt"
wait_for "Ln 1/2"
keys x
wait_for "Col 2"  # x is typed
screen | tail -n 1 | grep -qF '*' || fail "the modified mark is gone at 20 columns"

# In a 20x5 terminal the dialog keeps its focused item on the screen. (A
# file of its own: the session before left a rescue of narrow.txt, which an
# open of that file would announce.)
printf 'abc\n' >"$scratch/short.txt"
start 20 5 -- "$scratch/short.txt"
wait_for "Ln 1/2"
keys F9
keys Enter
wait_for "[ ]"
keys Space
wait_for "[x]"
keys Escape

# At 20x3 the quit question is shown, and answered.
start 20 3 -- "$scratch/narrow.txt"
keys x
keys Escape
wait_for "Save the"
keys n
[ "$(exit_status)" = 0 ] || fail "n did not quit"
cmp -s "$scratch/narrow.txt" <(printf 'abc\n') || fail "n saved the text"

# A terminal that cannot place the cursor is refused with a reason.
start 60 10 TERM=dumb -- "$scratch/narrow.txt"
[ "$(exit_status)" = 1 ] || fail "TERM=dumb did not fail"
wait_for "run dentaro-try in a terminal"

# A one-byte save says so in the singular.
start 60 10 -- "$scratch/one.txt"
wait_for "New file"
keys a F2
wait_for "Saved 1 byte to"

# Bytes 128 to 255 show through the code page, one byte a cell; a character
# typed goes in as its byte, and the other bytes are saved as they were.
printf '\xc0\xe9\x81z\n' >"$scratch/bytes.txt"
start 60 10 -- --codepage cp1251 "$scratch/bytes.txt"
wait_for "АйЃz"
wait_for "cp1251"
start 60 10 -- "$scratch/bytes.txt"
wait_for "Àé?z"
keys é F2
wait_for "Saved 6 bytes"
cmp -s "$scratch/bytes.txt" <(printf '\xe9\xc0\xe9\x81z\n') || fail "the bytes were not saved as they are"
# A pasted character the code page lacks goes in as '?', and the status line
# says so.
paste 'aЖb'
wait_for "A pasted character not in cp1252 went in as ?."
wait_for "éa?bÀé?z"

# A UTF-8 file is said to be one at open, naming --codepage, and, where
# far2l is on the PATH, the way to open it there; a file of 8-bit bytes is not.
printf 'caf\xc3\xa9\n' >"$scratch/utf8.txt"
start 80 10 -- "$scratch/utf8.txt"
wait_for "This file is UTF-8"
wait_for "--codepage NAME"
wait_for not "far2l"
mkdir "$scratch/bin"
printf '#!/bin/sh\n' >"$scratch/bin/far2l"
chmod +x "$scratch/bin/far2l"
start 80 10 "PATH=$scratch/bin:$PATH" -- "$scratch/utf8.txt"
wait_for "scripts/run.sh without --try"
printf 'caf\xe9\n' >"$scratch/cp1252.txt"
start 80 10 -- "$scratch/cp1252.txt"
wait_for "Ln 1/2"
! screen | grep -qF "UTF-8" || fail "a file of 8-bit bytes was taken for UTF-8"

# Bytes that begin no UTF-8 character are taken one at a time as the code
# page's characters, pasted or typed, and nothing after them is lost.
printf 'end\n' >"$scratch/invalid.txt"
start 60 10 -- "$scratch/invalid.txt"
wait_for "Ln 1/2"
paste $'ab\xffcd ok'
keys Z Z
bytes 41 ff 42 c3 43
wait_for "abÿcd okZZAÿBÃCend"
keys F2
wait_for "Saved 19 bytes"
cmp -s "$scratch/invalid.txt" <(printf 'ab\xffcd okZZA\xffB\xc3Cend\n') ||
  fail "bytes that are not UTF-8 were not taken as they came"

# Alt+BackSpace undoes, as in the host, rather than being Esc (asking to
# quit) and then BackSpace.
keys End x y
wait_for "Cendxy"
keys M-BSpace
wait_for "Col 19"
wait_for not "Cendxy"
! screen | grep -qF "Save the changes" || fail "Alt+BackSpace asked to quit"

# --tab-size without its number says what is missing.
if "$program" --tab-size 2>"$scratch/usage"; then fail "--tab-size alone was accepted"; fi
grep -qF -- "--tab-size needs a number" "$scratch/usage" || {
  cat "$scratch/usage" >&2
  fail "--tab-size alone gave no reason"
}
echo "try_faults_test: passed"
