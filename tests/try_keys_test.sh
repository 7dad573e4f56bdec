#!/usr/bin/env bash
# The host editor's keys in dentaro-try, in a real terminal: F1's help,
# word moves, the tab size, search, go to line, Ctrl+Y, a key it does not
# know, Shift+F2 and Shift+F10, the prompts' answers.
#
#   try_keys_test.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
source "$(dirname "$0")/try_session.sh"

printf 'alpha beta\n\tgamma delta\n\t\tneedle one\nlast needle\n' >"$scratch/doc.txt"
start 100 20 -- "$scratch/doc.txt"
position() { wait_for "Ln $1  Col $2  Tab $3"; }
position 1/5 1 8

# F1: the editor's keys, and a link to the plugin's help.
keys F1
wait_for "Ctrl+Z, Alt+BkSp   undo"
wait_for "how it works"
keys Enter
wait_for "Dentaro outdent"
wait_for "takes a line back"
keys Escape
position 1/5 1 8

# Home and Ctrl+Right reach the lead; Ctrl+Left goes back.
keys Down Home C-Right
position 2/5 9 8
keys C-Right
position 2/5 15 8
keys C-Left C-Left
position 2/5 1 8

# The tab size, asked for by Ctrl+T: the lead's column follows at once.
keys C-t
wait_for "Tab size (1-64):"
keys 4 Enter
wait_for "Tab size 4: columns, and the plugin, follow it."
keys C-Right
position 2/5 5 4

# F7 finds, Shift+F7 finds again, going on from the top.
keys F7
wait_for "Search for:"
keys n e e d l e Enter
position 3/5 9 4
keys S-F7
position 4/5 6 4
keys S-F7
wait_for "Found from the top."

# Alt+F8 and Ctrl+G go to a line.
keys M-F8
wait_for "Go to line (1-5):"
keys 4 Enter
position 4/5 1 4
keys C-g
wait_for "Go to line (1-5):"
keys 1 Enter
position 1/5 1 4

# Ctrl+Y deletes the line, a step of its own after typing; a key without a
# meaning says so.
keys z z C-y
position 1/4 1 4
keys C-z
wait_for "zzalpha beta"
keys C-y
position 1/4 1 4
wait_for "gamma delta"
keys C-k
wait_for "Ctrl+K does nothing here; F1 lists the keys."
keys F5
wait_for "F5 does nothing here"
# Keys without a meaning go by the names the host gives them.
keys IC
wait_for "Ins does nothing here"
keys C-DC
wait_for "Ctrl+Del does nothing here"
bytes 1b 5b 32 30 3b 34 7e
wait_for "Alt+Shift+F9 does nothing here"

# Shift+F2 saves under another name, which the document then has.
keys S-F2
wait_for "Save as:"
for _ in $(seq 80); do keys BSpace; done
tmux -S "$socket" send-keys -t try -l "$scratch/other.txt"
keys Enter
wait_for "Saved 38 bytes to $scratch/other.txt"
cmp -s "$scratch/other.txt" <(printf '\tgamma delta\n\t\tneedle one\nlast needle\n') ||
  fail "Shift+F2 saved something else"

# Shift+F10 saves and quits.
keys x S-F10
[ "$(exit_status)" = 0 ] || fail "Shift+F10 did not quit"
cmp -s "$scratch/other.txt" <(printf 'x\tgamma delta\n\t\tneedle one\nlast needle\n') ||
  fail "Shift+F10 did not save"
grep -q alpha "$scratch/doc.txt" || fail "the first file changed"

# The F7 and Shift+F2 prompts: typing replaces the pre-filled answer, and
# Left, Right, Home, End and Del edit it.
printf 'cat\ncart\ncast\nact\n' >"$scratch/words.txt"
start 100 20 -- "$scratch/words.txt"
position 1/5 1 8
keys F7
wait_for "Search for:"
keys c a r t Enter
position 2/5 1 8
keys F7
wait_for "Search for: cart"
keys Left Left DC Enter
wait_for "Found from the top."
keys Home
position 1/5 1 8
keys F7
wait_for "Search for: cat"
keys End Left s Enter
position 3/5 1 8
keys F7
wait_for "Search for: cast"
keys a c t Enter
position 4/5 1 8
keys F7
wait_for "Search for: act"
keys Right Home DC Escape
position 4/5 1 8
keys S-F2
wait_for "Save as: $scratch/words.txt"
tmux -S "$socket" send-keys -t try -l "$scratch/words2.txt"
keys Enter
wait_for "Saved 18 bytes to $scratch/words2.txt"

echo "try_keys_test: passed"
