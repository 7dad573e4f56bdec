#!/bin/sh
# Checks what the built interface-3 module shows the system loader: PE32 for
# x86 or PE32+ for x64, exactly its five entry points by their plain names
# (standard calls of one pointer argument on x86), imports from system DLLs
# only, and a stripped size under 96 KiB.
# Usage: check_module3.sh x86|x64 MODULE OBJDUMP STRIP NM
set -eu
arch=$1 module=$2 objdump=$3 strip=$4 nm=$5
expected="ConfigureW GetGlobalInfoW GetPluginInfoW ProcessEditorInputW SetStartupInfoW"
fail() { echo "FAILED: $*"; exit 1; }

table=$($objdump -p "$module")
case $arch in
  x86) format=pei-i386 magic='Magic[[:space:]]*010b' ;;
  x64) format=pei-x86-64 magic='Magic[[:space:]]*020b' ;;
  *) fail "unknown architecture $arch" ;;
esac
echo "$table" | grep -q "file format $format" || fail "not a $format file"
echo "$table" | grep -q "$magic" || fail "optional header is not the $arch one"
echo "format: $format"

exports=$(echo "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "$expected " ] || fail "exports are: $exports"
echo "exports: $exports"

if [ "$arch" = x86 ]; then
  # The symbols behind the exports: each a standard call popping 4 bytes.
  for name in $expected; do
    $nm "$module" | grep -q " _$name@4\$" || fail "$name is not a standard call of 4 bytes"
  done
  echo "calling convention: __stdcall, 4 argument bytes each"
fi

imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "imports: $imports"
for dll in $imports; do
  case $dll in
    kernel32.dll|msvcrt.dll) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done

stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
$strip -o "$stripped" "$module"
size=$(wc -c < "$stripped")
echo "stripped size: $size bytes"
[ "$size" -lt 98304 ] || fail "stripped DLL is $size bytes, not under 96 KiB"
