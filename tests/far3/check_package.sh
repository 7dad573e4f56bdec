#!/bin/sh
# Checks that an interface-3 package unpacks into the plugin folder the
# host's Plugins folder takes, Dentaro/ with the DLL of its architecture and
# the text files, and that the module works from there: the tests run with
# the unpacked folder as their plugin folder.
# Usage: check_package.sh x86|x64 ZIP OBJDUMP TESTS WINE_RUN PREFIX
set -eu
arch=$1 zip=$2 objdump=$3 tests=$4 wine_run=$5 prefix=$6
fail() { echo "FAILED: $*"; exit 1; }
[ -f "$zip" ] || fail "no package $zip"

expected="Dentaro/ Dentaro/DentaroEng.hlf Dentaro/DentaroEng.lng Dentaro/DentaroRus.hlf Dentaro/DentaroRus.lng Dentaro/INSTALL.txt Dentaro/dentaro.dll"
listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$listed" = "$expected " ] || fail "the package holds: $listed"
echo "package: $listed"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cmake -E tar xf "$zip")
case $arch in
  x86) format=pei-i386 ;;
  x64) format=pei-x86-64 ;;
esac
$objdump -p "$scratch/Dentaro/dentaro.dll" | grep -q "file format $format" ||
  fail "the packed dentaro.dll is not $format"

cp "$tests" "$scratch/Dentaro/"
"$wine_run" "$prefix" "$scratch/Dentaro/$(basename "$tests")" --gtest_brief=1
