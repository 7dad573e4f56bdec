#!/usr/bin/env bash
# Builds the plugin and packs it, each package from its preset's `package`
# target: a zip of the plugin's folder for each Windows host generation and
# architecture, and for far2l on Linux a tar.gz of its folder and a .deb.
#
#   package.sh        every package (installs the tests' packages, Wine and
#                     the Windows cross compilers among them)
#   package.sh far2l  the far2l packages alone, which need only a compiler
#                     and CMake (the package-far2l preset)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = far2l ]; then
  scripts/setup.sh --far2l
  cmake --preset package-far2l >/dev/null
  cmake --build --preset package-far2l
  for package in "$PWD"/build/package-far2l/dentaro-*-far2l-x86_64.tar.gz \
                 "$PWD"/build/package-far2l/dentaro_*_amd64.deb; do
    echo "package: $package"
  done
  exit 0
fi
[ $# -eq 0 ] || { echo "usage: package.sh [far2l]" >&2; exit 2; }

scripts/setup.sh
for preset in win32 win64 native; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package
done
for package in "$PWD"/build/win32/dentaro-*-win32.zip "$PWD"/build/win32/dentaro-*-far3-x86.zip \
               "$PWD"/build/win64/dentaro-*-far3-x64.zip \
               "$PWD"/build/native/dentaro-*-far2l-x86_64.tar.gz "$PWD"/build/native/dentaro_*_amd64.deb; do
  echo "package: $package"
done
