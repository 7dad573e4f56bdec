#!/usr/bin/env bash
# posix/ and far2l/ as a build for another system sees them, as far as this
# machine can show it:
#  1. macOS's and FreeBSD's tables (posix/system_calls_macos.cpp, _freebsd.cpp)
#     compiled with POSIX.1-2008's declarations alone (no _GNU_SOURCE) and
#     those of each system that this machine lacks, as tests/portable/SYSTEM/
#     declares them from that system's manual pages: a Linux-only call, a
#     call with Linux's arguments or a misspelt name stops it. It cannot
#     show that the systems' own headers match these, nor link or run them.
#  2. Those two tables run here, the file replacement's tests on each: their
#     calls that Linux lacks done by Linux's (tests/portable/SYSTEM/
#     on_linux.cpp: attributes, ACLs; F_FULLFSYNC and F_PREALLOCATE refused),
#     so that their own code (the name list FreeBSD gives, the ACL checks,
#     the fallbacks) runs, though not those systems' kernels.
#  3. The portable table (POSIX.1-2008 alone) in a build of its own, posix/
#     and the far2l module compiled strictly, and the tests of the file
#     replacement and of the far2l settings run on it, here on Linux.
# Usage: portable_build_test.sh SOURCE_DIR WORK_DIR CMAKE CXX_COMPILER
set -euo pipefail
source=$1 work=$2 cmake=$3 compiler=$4
fail() { echo "portable_build: $*" >&2; exit 1; }
strict=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -U_GNU_SOURCE -D_POSIX_C_SOURCE=200809L)
# clang too, where it is at hand: the compiler of both systems.
compilers=("$compiler")
if command -v clang++ >/dev/null; then compilers+=(clang++); fi
for cxx in "${compilers[@]}"; do
  for system in macos freebsd; do
    "$cxx" "${strict[@]}" -I "$source/tests/portable/$system" \
      -include "$source/tests/portable/$system/system.h" -I "$source" \
      "$source/posix/system_calls_$system.cpp" || fail "the $system table does not compile ($cxx)"
  done
done
echo "portable_build: the macos and freebsd tables compile against their systems' declarations" \
  "(${compilers[*]})"

rm -rf "$work"
mkdir -p "$work"
for system in macos freebsd; do
  (
    set -e
    for file in system_calls_$system system_calls replace_file; do
      "$compiler" "${strict[@]/-fsyntax-only/-c}" -O1 -I "$source/tests/portable/$system" \
        -include "$source/tests/portable/$system/system.h" -I "$source" \
        "$source/posix/$file.cpp" -o "$work/$system-$file.o"
    done
    "$compiler" -std=c++20 -O1 -I "$source" "$source/tests/portable/$system/on_linux.cpp" \
      "$work/$system"-*.o "$source/tests/replace_file_test.cpp" -lgtest_main -lgtest -pthread \
      -o "$work/replace_file_tests_$system"
    "$work/replace_file_tests_$system" --gtest_brief=1
  ) >"$work/$system.log" 2>&1 &
done
for system in macos freebsd; do
  wait -n || { cat "$work"/*.log; fail "a table's tests fail on Linux's calls"; }
done
tail -qn1 "$work/macos.log" "$work/freebsd.log"
echo "portable_build: the macos and freebsd tables pass the file replacement's tests on Linux's calls"

"$cmake" -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDENTARO_WERROR=ON \
  -DCMAKE_CXX_COMPILER="$compiler" -DDENTARO_POSIX_SYSTEM=portable -DDENTARO_STRICT_POSIX=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work.configure.log" 2>&1 ||
  { cat "$work.configure.log"; fail "configure failed"; }
jobs=$(nproc); [ "$jobs" -le 6 ] || jobs=6
"$cmake" --build "$work/build" -j"$jobs" --target replace_file_tests far2l_tests >"$work.build.log" 2>&1 ||
  { tail -40 "$work.build.log"; fail "the strict build failed"; }
for file in posix/replace_file.cpp posix/system_calls.cpp far2l/settings.cpp far2l/module.cpp; do
  python3 - "$work/build/compile_commands.json" "$source/$file" <<'PY' || fail "$file is not compiled strictly"
import json, sys
commands = [c["command"] for c in json.load(open(sys.argv[1])) if c["file"] == sys.argv[2]]
sys.exit(0 if any("-U_GNU_SOURCE" in c and "-D_POSIX_C_SOURCE=200809L" in c for c in commands) else 1)
PY
done
"$work/build/bin/replace_file_tests" --gtest_brief=1 || fail "the file replacement's tests fail on the portable table"
(cd "$work/build/far2l/dentaro/plug" && ./far2l_tests --gtest_brief=1) ||
  fail "the far2l module's tests fail on the portable table"
echo "portable_build: posix/ and far2l/ built strictly on the portable table, their tests passed"
