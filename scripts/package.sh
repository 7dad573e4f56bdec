#!/usr/bin/env bash
# Builds the plugin and packs it, each package from its preset's `package`
# target: a zip of the plugin's folder for each Windows host generation and
# architecture, and for far2l on Linux a tar.gz of its folder and a .deb.
set -euo pipefail
cd "$(dirname "$0")/.."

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
