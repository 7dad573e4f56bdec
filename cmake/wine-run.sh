#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix, so that a
# user's Wine registry is never touched. Usage: wine-run.sh PREFIX PROGRAM ARGS
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Tests run in parallel: one of them creates the prefix, the others wait.
  flock "$prefix/.init-lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i && wineserver -w; }' >/dev/null 2>&1
fi
exec wine "$@"
