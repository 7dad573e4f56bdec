#!/bin/sh
# Checks what the built far2l module shows far2l's loader: its file name,
# an x86_64 ELF shared object, exactly its five entry points by their plain
# names, and no undefined symbol but the C and C++ runtimes' (it links
# nothing of far2l's: every host call goes through the startup record).
# In a sanitized build (SANITIZED given) the sanitizers' runtime takes the C
# library's names, unversioned: there only the libraries it needs are checked.
# Usage: check_module.sh MODULE NM READELF [SANITIZED]
set -eu
module=$1 nm=$2 readelf=$3 sanitized=${4:-}
fail() { echo "check_module: $*" >&2; exit 1; }

[ "$(basename "$module")" = dentaro.far-plug-wide ] || fail "file name $(basename "$module")"
$readelf -h "$module" | grep -q 'Type: *DYN' || fail "not a shared object"
$readelf -h "$module" | grep -q 'Machine: *Advanced Micro Devices X86-64' || fail "not x86_64"

expected="ConfigureW GetMinFarVersionW GetPluginInfoW ProcessEditorInputW SetStartupInfoW "
exports=$($nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "$expected" ] || fail "exports are: $exports"
echo "exports: $exports"

# Undefined symbols: only versioned ones of the system's libraries (GLIBC_,
# GLIBCXX_, CXXABI_, GCC_) and the loader's weak hooks.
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
