#!/bin/sh
# Checks what a built module shows its host's loader: exactly its entry
# points by their plain names; for a DLL also its PE format, standard calls
# of one pointer argument on x86, imports from system DLLs only and its
# stripped size, and only functions the oldest Windows it serves has
# (tests/windows_imports.txt); for the far2l module its file name, an ELF
# shared object for the build's CPU (ELF_CLASS, ELF_DATA and ELF_MACHINE as
# readelf -h names them; x86_64 by default, an empty ELF_MACHINE is not
# checked) that needs nothing far2l would have to give.
# Usage: check_module.sh far170|far3|far2l|registry native MODULE NM [READELF [SANITIZED]]
#        check_module.sh far170|far3 x86|x64 MODULE NM OBJDUMP STRIP
# In a sanitized build (SANITIZED given) the sanitizers' runtime takes the C
# library's names, unversioned: there only the libraries it needs are checked.
set -eu
interface=$1 target=$2 module=$3 nm=$4
fail() { echo "FAILED: $*"; exit 1; }

# ---- Each interface's entry points, system DLLs and size limit ----------------
case $interface in
  far170)
    expected="Configure GetPluginInfo ProcessEditorInput SetStartupInfo"
    dlls="kernel32.dll advapi32.dll msvcrt.dll user32.dll" kib=64 ;;
  far3)
    expected="ConfigureW GetGlobalInfoW GetPluginInfoW OpenW ProcessEditorInputW SetStartupInfoW"
    dlls="kernel32.dll msvcrt.dll" kib=96 ;;
  registry)  # the stand-in registry library: the four functions, nothing for tests
    expected="RegCloseKey RegCreateKeyA RegQueryValueExA RegSetValueExA" ;;
  far2l)
    expected="ConfigureW GetMinFarVersionW GetPluginInfoW OpenPluginW ProcessEditorInputW SetStartupInfoW" ;;
  *) fail "unknown interface $interface" ;;
esac

if [ "$target" = native ]; then
  exports=$($nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
  [ "$exports" = "$expected " ] || fail "exports are: $exports"
  echo "exports: $exports"
  [ "$interface" = far2l ] || exit 0

  readelf=$5 sanitized=${6:-}
  [ "$(basename "$module")" = dentaro.far-plug-wide ] || fail "file name $(basename "$module")"
  $readelf -h "$module" | grep -q 'Type: *DYN' || fail "not a shared object"
  header=$($readelf -h "$module")
  machine=${ELF_MACHINE-Advanced Micro Devices X86-64}  # empty: not checked
  for field in "Class: *${ELF_CLASS:-ELF64}" "Data: .*${ELF_DATA:-little endian}" \
               ${machine:+"Machine: *$machine\$"}; do
    echo "$header" | grep -q "$field" || fail "not the build's CPU: no '$field' in readelf -h"
  done
  echo "$header" | sed -n 's/^ *\(Class\|Data\|Machine\): *\(.*\)/\2/p' | tr '\n' ';'
  echo
  # Undefined symbols: only versioned ones of the system's libraries (GLIBC_,
  # GLIBCXX_, CXXABI_, GCC_) and the loader's weak hooks; it links nothing of
  # far2l's, every host call goes through the startup record.
  if [ -z "$sanitized" ]; then
    others=$($nm -D --undefined-only "$module" | awk '{print $2}' |
             grep -v -E '@(GLIBC|GLIBCXX|CXXABI|GCC)_' |
             grep -v -E '^_(ITM_|_gmon_start__|_cxa_finalize)' || true)
    [ -z "$others" ] || fail "undefined symbols far2l would have to give: $others"
  fi
  needed=$($readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  echo "needs: $needed"
  for library in $needed; do
    case $library in
      libc.so.*|libm.so.*|libstdc++.so.*|libgcc_s.so.*|libasan.so.*|libubsan.so.*) ;;
      *) fail "links $library" ;;
    esac
  done
  exit 0
fi

# ---- A Windows DLL, from objdump's view of it -----------------------------------
objdump=$5 strip=$6
# The oldest Windows each DLL serves: FAR 3 x86 and FAR 1.7x ran on Windows
# 2000, FAR 3 x64 on Windows XP x64 (the build's _WIN32_WINNT).
case $target in
  x86) format=pei-i386 magic=010b floor=0x0500 windows="Windows 2000" ;;
  x64) format=pei-x86-64 magic=020b floor=0x0502 windows="Windows XP x64" ;;
  *) fail "unknown target $target" ;;
esac
table=$($objdump -p "$module")
echo "$table" | grep -q "file format $format" || fail "not a $format file"
echo "$table" | grep -q "Magic[[:space:]]*$magic" || fail "optional header magic is not $magic"
echo "format: $format"

exports=$(echo "$table" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
[ "$exports" = "$expected " ] || fail "exports are: $exports"
echo "exports: $exports"

if [ "$target" = x86 ]; then
  # The symbols behind the exports: each a standard call popping 4 bytes.
  for name in $expected; do
    $nm "$module" | grep -q " _$name@4\$" || fail "$name is not a standard call of 4 bytes"
  done
  echo "calling convention: __stdcall, 4 argument bytes each"
fi

imports=$(echo "$table" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "imports: $imports"
for dll in $imports; do
  case " $dlls " in
    *" $dll "*) ;;
    *) fail "imports $dll, which is not a system DLL" ;;
  esac
done

# Each imported function, as "dll function", checked against the list of
# what the floor's Windows has; an import by ordinal has no name and fails.
allowed=$(dirname "$0")/windows_imports.txt
functions=$(echo "$table" | awk '
  /DLL Name:/ { dll = tolower($3); next }
  /Member-Name/ { listing = 1; next }
  /^[[:space:]]*$/ { listing = 0; next }
  listing { print dll, (NF >= 3 ? $3 : "(by ordinal)") }')
# The list's versions are 0xNNNN, so that they compare as strings.
newer=$(echo "$functions" | awk -v floor=$floor '
  NR == FNR { if (!/^#/ && NF == 3 && $3 <= floor) have[$1 " " $2] = 1; next }
  !(($1 " " $2) in have) { print $2 " (" $1 ")" }' "$allowed" -)
[ -z "$newer" ] || fail "imports what $windows may lack (not in tests/windows_imports.txt at $floor or older): $(echo $newer)"
echo "imported functions: $(echo "$functions" | wc -l), all in $windows"

stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
$strip -o "$stripped" "$module"
size=$(wc -c < "$stripped")
echo "stripped size: $size bytes"
[ "$size" -lt $((kib * 1024)) ] || fail "stripped DLL is $size bytes, not under $kib KiB"
