#!/usr/bin/env bash
# Builds the plugin for Windows and packs it: a zip of the plugin's folder
# for each host generation and architecture.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target package
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target package-far3
for zip in "$PWD"/build/win32/dentaro-*-win32.zip "$PWD"/build/win32/dentaro-*-far3-x86.zip \
           "$PWD"/build/win64/dentaro-*-far3-x64.zip; do
  echo "package: $zip"
done
