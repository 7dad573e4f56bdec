#!/usr/bin/env bash
# dentaro-try while another program is in the middle of a write to the
# registry (the sqlite3 shell in an open exclusive transaction, held for as
# long as the test runs): the first screen comes while the lock is still
# held and shows the stored setting, and the stored value stays.
#
#   try_registry_test.sh PATH/TO/dentaro-try
set -euo pipefail

program=$1
source "$(dirname "$0")/try_session.sh"
command -v sqlite3 >/dev/null || { echo "${0##*/}: the sqlite3 shell is missing: skipped"; exit 77; }

stored() {
  sqlite3 "$scratch/registry" "SELECT hex(data) FROM key_values
    WHERE key = 'Software\Dentaro Try\Plugins\Dentaro' AND name = 'CopySpaces'"
}

# A first start stores the default; the user's setting is then on.
printf 'x\n' >"$scratch/doc"
start 100 10 -- "$scratch/doc"
wait_for "CopySpaces: off"
keys F10
[ "$(exit_status)" = 0 ] || fail "dentaro-try did not quit"
sqlite3 "$scratch/registry" "UPDATE key_values SET data = X'31' WHERE name = 'CopySpaces'"

# The holder: the sqlite3 shell, reading its commands from a pipe kept open.
mkfifo "$scratch/commands"
sqlite3 "$scratch/registry" <"$scratch/commands" >"$scratch/holder.out" 2>&1 &
holder=$!
exec 3>"$scratch/commands"
# Lets go: the transaction rolled back and the shell told to end.
release() {
  printf 'ROLLBACK;\n.quit\n' >&3 || true
  exec 3>&-
  wait "$holder" || true
}
echo "BEGIN EXCLUSIVE; UPDATE key_values SET data = data; SELECT 'held';" >&3
for _ in $(seq 100); do
  grep -q held "$scratch/holder.out" && break
  sleep 0.1
done
grep -q held "$scratch/holder.out" || { release; fail "the lock was not taken: $(cat "$scratch/holder.out")"; }

start 100 10 -- "$scratch/doc" 3>&-  # the editor does not keep the pipe open
if ! (wait_for "CopySpaces: on"); then release; fail "the stored setting is not shown"; fi
kill -0 "$holder" 2>/dev/null || fail "the lock was let go before the screen came"
keys F10
[ "$(exit_status)" = 0 ] || { release; fail "dentaro-try did not quit"; }
release
[ "$(stored)" = 31 ] || fail "the stored setting is now $(stored)"
echo "try_registry: passed"
