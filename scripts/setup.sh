#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, and only
# what is missing: safe to run again. Runs as root or through sudo.
#
#   setup.sh          everything the tests need
#   setup.sh --try    only what the module and the try-out editor need
#   setup.sh --far2l [PACKAGE...]  only what the far2l packages need (a
#                     compiler, CMake, rpmbuild), and the PACKAGEs named
set -euo pipefail

packages=(
  cmake g++ make googletest libgtest-dev
  g++-mingw-w64-i686 wine wine32:i386
  g++-mingw-w64-x86-64 wine64
  libncurses-dev tmux bc unzip
  clang libclang-rt-dev
  libsqlite3-dev sqlite3 attr
  lintian rpm rpmlint makepkg pacman-package-manager libarchive-tools file
)
case ${1:-} in
  --try) packages=(cmake g++ make libncurses-dev libsqlite3-dev) ;;
  --far2l) packages=(cmake g++ make rpm "${@:2}") ;;
esac

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: everything is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
# 32-bit Wine needs the i386 architecture.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
fi
as_root apt-get update -q
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
