#!/bin/sh
# Checks what the built interface-3 module shows the system loader: PE32 for
# x86 or PE32+ for x64, exactly its five entry points by their plain names
# (standard calls of one pointer argument on x86), imports from system DLLs
# only, and a stripped size under 96 KiB.
# Usage: check_module3.sh x86|x64 MODULE OBJDUMP STRIP NM
set -eu
arch=$1 module=$2 objdump=$3 strip=$4 nm=$5
expected="ConfigureW GetGlobalInfoW GetPluginInfoW ProcessEditorInputW SetStartupInfoW"
. "$(dirname "$0")/../pe_checks.sh"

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
