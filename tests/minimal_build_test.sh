#!/usr/bin/env bash
# A packager's build: configures the tree as if SQLite, ncurses and
# GoogleTest were not installed, with the tests off and no preset, then
# builds the packages. The far2l tar.gz and .deb must come out; what needs
# the missing libraries must be left out and said so; and a build outside
# the presets must not make warnings errors.
# Usage: minimal_build_test.sh SOURCE_DIR WORK_DIR CMAKE CXX_COMPILER
set -euo pipefail
source=$1 work=$2 cmake=$3 compiler=$4
fail() { echo "minimal_build: $*" >&2; exit 1; }
rm -rf "$work"
"$cmake" -S "$source" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_SQLite3=ON -DCMAKE_DISABLE_FIND_PACKAGE_Curses=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work.configure.log" 2>&1 ||
  { cat "$work.configure.log"; fail "configure failed"; }
grep -q 'SQLite not found: .*libdentaro.so.* dentaro-try are not built' "$work.configure.log" ||
  { cat "$work.configure.log"; fail "no message saying what is left out without SQLite"; }
if grep -q -- '-Werror' "$work/compile_commands.json"; then
  fail "a build outside the presets compiles with -Werror"
fi
"$cmake" --build "$work" -j4 --target package >"$work.build.log" 2>&1 ||
  { tail -40 "$work.build.log"; fail "build or package failed"; }
for package in dentaro-*-far2l-x86_64.tar.gz dentaro_*_amd64.deb; do
  compgen -G "$work/$package" >/dev/null || fail "no $package"
done
for left_out in bin/libdentaro.so bin/libstandin_registry.so bin/dentaro-try; do
  [ ! -e "$work/$left_out" ] || fail "$left_out was built without its libraries"
done
echo "minimal_build: the far2l packages without SQLite, ncurses or GoogleTest, no -Werror"
