#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix, so that a
# user's Wine registry is never touched. Usage: wine-run.sh PREFIX PROGRAM ARGS
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix" || exit 1
  # Tests run in parallel: one of them creates the prefix, the others wait.
  # A prefix that cannot be made stops here, with what wineboot said.
  log="$prefix/.init.log"
  if ! flock "$prefix/.init-lock" sh -c \
      '[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i && wineserver -w; }' >"$log" 2>&1 ||
     [ ! -f "$prefix/system.reg" ]; then
    echo "wine-run: making the Wine prefix $prefix failed:" >&2
    cat "$log" >&2
    exit 1
  fi
fi
exec wine "$@"
