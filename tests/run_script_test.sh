#!/usr/bin/env bash
# scripts/run.sh FILE with a relative FILE opens the user's file, named by
# its full path, not one in the checkout it changes to. Run on a copy of the
# script in a scratch checkout whose set-up, CMake and editor are stand-ins
# that only say what they were given.
#
#   run_script_test.sh PATH/TO/scripts/run.sh
set -euo pipefail

run_script=$(realpath "$1")
program=  # set below, once the scratch folder is there
source "$(dirname "$0")/try_session.sh"

checkout=$scratch/checkout
mkdir -p "$checkout/scripts" "$checkout/build/try/bin" "$scratch/bin" "$scratch/user/docs"
cp "$run_script" "$checkout/scripts/run.sh"
printf '#!/bin/sh\nexit 0\n' >"$checkout/scripts/setup.sh"
printf '#!/bin/sh\nexit 0\n' >"$scratch/bin/cmake"
# The editor's stand-in shows its arguments once a key comes (output of a
# program that has ended at once may never reach the pane), and ends at the
# next key.
printf '#!/bin/sh\nread -r _\necho "opened: $*"\nread -r _\n' >"$checkout/build/try/bin/dentaro-try"
chmod +x "$checkout/scripts/setup.sh" "$scratch/bin/cmake" "$checkout/build/try/bin/dentaro-try"
program=$checkout/scripts/run.sh

cd "$scratch/user"
start 200 10 "PATH=$scratch/bin:$PATH" -- --tab-size 4 docs/notes.txt
keys Enter
wait_for "opened: --tab-size 4 $scratch/user/docs/notes.txt"
keys Enter
[ "$(exit_status)" = 0 ] || fail "run.sh failed"

# A full path stays as it is.
start 200 10 "PATH=$scratch/bin:$PATH" -- "$scratch/user/other.txt"
keys Enter
wait_for "opened: $scratch/user/other.txt"
echo "run_script_test: passed"
