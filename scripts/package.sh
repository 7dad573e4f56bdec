#!/usr/bin/env bash
# Builds the plugin for Windows and packs it: a zip of the plugin's folder
# for each host generation and architecture, each from its preset's
# `package` target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package
done
for zip in "$PWD"/build/win32/dentaro-*-win32.zip "$PWD"/build/win32/dentaro-*-far3-x86.zip \
           "$PWD"/build/win64/dentaro-*-far3-x64.zip; do
  echo "package: $zip"
done
