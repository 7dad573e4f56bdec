#!/usr/bin/env bash
# Builds the plugin for Windows and packs it: a zip of the plugin's folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 --target package
echo "package: $(ls "$PWD"/build/win32/dentaro-*-win32.zip)"
