#!/bin/sh
# Checks what the built interface-3 module shows the system loader: exactly
# its five entry points by their plain names; for the DLL also PE32 for x86
# or PE32+ for x64 (standard calls of one pointer argument on x86), imports
# from system DLLs only, and a stripped size under 96 KiB.
# Usage: check_module3.sh x86|x64 MODULE OBJDUMP STRIP NM
#        check_module3.sh native MODULE NM
set -eu
arch=$1 module=$2
expected="ConfigureW GetGlobalInfoW GetPluginInfoW ProcessEditorInputW SetStartupInfoW"
. "$(dirname "$0")/../pe_checks.sh"

if [ "$arch" = native ]; then
  nm=$3
  exports=$($nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected " ] || fail "exports are: $exports"
  echo "exports: $exports"
  exit 0
fi
objdump=$3 strip=$4 nm=$5

case $arch in
  x86) check_format pei-i386 010b ;;
  x64) check_format pei-x86-64 020b ;;
  *) fail "unknown architecture $arch" ;;
esac
check_exports "$expected"

if [ "$arch" = x86 ]; then
  # The symbols behind the exports: each a standard call popping 4 bytes.
  for name in $expected; do
    $nm "$module" | grep -q " _$name@4\$" || fail "$name is not a standard call of 4 bytes"
  done
  echo "calling convention: __stdcall, 4 argument bytes each"
fi

check_imports "kernel32.dll msvcrt.dll"
check_size 96
