#!/bin/sh
# Checks what the built module shows the system loader: exactly the four
# entry points by their plain names, and (for the DLL) imports from system
# DLLs only and a stripped size under 64 KiB.
# Usage: check_module.sh native MODULE NM
#        check_module.sh win32 MODULE OBJDUMP STRIP
set -eu
kind=$1 module=$2
expected="Configure GetPluginInfo ProcessEditorInput SetStartupInfo"
fail() { echo "FAILED: $*"; exit 1; }

if [ "$kind" = native ]; then
  nm=$3
  exports=$($nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected " ] || fail "exports are: $exports"
  echo "exports: $exports"
  exit 0
fi

objdump=$3 strip=$4
table=$($objdump -p "$module")
echo "$table" | grep -q 'file format pei-i386' || fail "not a PE32 i386 file"
exports=$(echo "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "$expected " ] || fail "exports are: $exports"
echo "exports: $exports"

imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "imports: $imports"
for dll in $imports; do
  case $dll in
    kernel32.dll|advapi32.dll|msvcrt.dll|user32.dll) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done

stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
$strip -o "$stripped" "$module"
size=$(wc -c < "$stripped")
echo "stripped size: $size bytes"
[ "$size" -lt 65536 ] || fail "stripped DLL is $size bytes, not under 64 KiB"
