#!/usr/bin/env bash
# Around the terminal tests: the dentaro-try processes of this build (found
# by their executable, so that another build's are never counted) before
# the tests, and after them, when none that was not there before may be
# left. A process that stays is shown, with its processor use, and fails the
# check; it is not killed here, as it may be the user's.
#
#   editor_processes.sh record|check PATH/TO/dentaro-try STATE_FILE
set -euo pipefail

action=$1
program=$(readlink -f "$2")
state=$3

running() {
  local entry
  for entry in /proc/[0-9]*; do
    [ "$(readlink "$entry/exe" 2>/dev/null)" = "$program" ] && echo "${entry#/proc/}"
  done
  return 0
}
# The processes running now that were not there at the record.
new_ones() { running | grep -vxFf "$state" || true; }

case $action in
  record)
    running >"$state"
    echo "${0##*/}: $(wc -l <"$state") dentaro-try processes of this build before the tests"
    ;;
  check)
    [ -f "$state" ] || { echo "${0##*/}: nothing was recorded in $state" >&2; exit 1; }
    # An editor that a test ended just now may still be on its way out.
    for _ in $(seq 100); do
      [ -z "$(new_ones)" ] && break
      sleep 0.1
    done
    left=$(new_ones)
    if [ -n "$left" ]; then
      echo "${0##*/}: dentaro-try processes left behind by the tests:" >&2
      # shellcheck disable=SC2086
      ps -o pid,ppid,pcpu,etime,args -p $(echo $left | tr ' ' ,) >&2 || true
      exit 1
    fi
    echo "${0##*/}: no dentaro-try process of this build left behind"
    ;;
  *)
    echo "usage: ${0##*/} record|check PATH/TO/dentaro-try STATE_FILE" >&2
    exit 2
    ;;
esac
