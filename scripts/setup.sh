#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages, and only
# what is missing: safe to run again. Runs as root or through sudo.
#
#   setup.sh          everything the tests need, the cross builds' too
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
  qemu-user g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-riscv64-linux-gnu
  g++-powerpc64le-linux-gnu g++-s390x-linux-gnu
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
else
  echo "setup: installing ${missing[*]}"
  # 32-bit Wine needs the i386 architecture.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
    dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  fi
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
[ -z "${1:-}" ] || exit 0

# The cross builds' SQLite (for the 1.70 twin and the stand-in registry):
# Debian's packages for each CPU, unpacked into the cache, where
# cmake/linux-cross.cmake looks; never installed, so that no version has to
# match the machine's own. A CPU this Debian has no packages for (riscv64
# before Debian 13) is left without, and its cross build says what it
# leaves out (not asked again while this Debian's version stays).
cache=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro
debian=$(cat /etc/debian_version 2>/dev/null || true)
wanted=()
for arch in arm64 armhf riscv64 ppc64el s390x; do
  [ -e "$cache/sysroot-$arch/usr/include/sqlite3.h" ] && continue
  [ "$(cat "$cache/sysroot-$arch.none" 2>/dev/null)" = "$debian" ] && continue
  wanted+=("$arch")
done
[ ${#wanted[@]} -gt 0 ] || exit 0
added=()
for arch in "${wanted[@]}"; do
  dpkg --print-foreign-architectures | grep -qx "$arch" && continue
  as_root dpkg --add-architecture "$arch"
  added+=("$arch")
done
[ ${#added[@]} -eq 0 ] || as_root apt-get update -q
for arch in "${wanted[@]}"; do
  work=$(mktemp -d)
  if (cd "$work" && apt-get download -q -o APT::Sandbox::User=root \
        "libsqlite3-0:$arch" "libsqlite3-dev:$arch" >/dev/null 2>&1); then
    for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$work/root"; done
    mkdir -p "$cache"
    rm -rf "$cache/sysroot-$arch"
    mv "$work/root" "$cache/sysroot-$arch"
    echo "setup: SQLite for $arch unpacked into $cache/sysroot-$arch"
  else
    echo "setup: no SQLite packages for $arch here: its cross build goes without"
    mkdir -p "$cache"
    echo "$debian" >"$cache/sysroot-$arch.none"
    # An architecture added for nothing is taken back.
    if printf '%s\n' "${added[@]}" | grep -qx "$arch"; then
      as_root dpkg --remove-architecture "$arch"
    fi
  fi
  rm -rf "$work"
done
