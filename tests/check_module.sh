#!/bin/sh
# Checks what the built module shows the system loader: exactly the four
# entry points by their plain names, and (for the DLL) PE32, imports from
# system DLLs only and a stripped size under 64 KiB.
# Usage: check_module.sh native MODULE NM
#        check_module.sh win32 MODULE OBJDUMP STRIP
set -eu
kind=$1 module=$2
expected="Configure GetPluginInfo ProcessEditorInput SetStartupInfo"
. "$(dirname "$0")/pe_checks.sh"

if [ "$kind" = native ]; then
  nm=$3
  exports=$($nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected " ] || fail "exports are: $exports"
  echo "exports: $exports"
  exit 0
fi

objdump=$3 strip=$4
check_format pei-i386 010b
check_exports "$expected"
check_imports "kernel32.dll advapi32.dll msvcrt.dll user32.dll"
check_size 64
