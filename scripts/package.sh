#!/usr/bin/env bash
# Builds the plugin and packs it, each package from its preset's `package`
# target: a zip of the plugin's folder for each Windows host generation and
# architecture, and for far2l on Linux a tar.gz of its folder, a .deb, an
# RPM and the AUR source.
#
#   package.sh              every package (installs the tests' packages, Wine
#                           and the Windows cross compilers among them)
#   package.sh far2l [ARCH] the far2l packages for one CPU, by its Debian
#                           name: amd64 (the default), arm64, armhf, riscv64,
#                           ppc64el or s390x; another than this machine's is
#                           cross-built (cmake/linux-ARCH.cmake). Needs only
#                           a compiler, CMake and rpmbuild, which it installs
#                           if missing. Also makes the AUR source.
#   package.sh aur [DIR]    the AUR source alone, in DIR (build/package-aur):
#                           the release tarball (`git archive` of the
#                           checkout, with its uncommitted changes), the
#                           PKGBUILD with its checksum, and .SRCINFO
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(dentaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

aur_source() {
  local out=$1 name=dentaro-$version
  git rev-parse --git-dir >/dev/null 2>&1 ||
    { echo "package.sh: the AUR source is made from a git checkout" >&2; return 1; }
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  # A stash commit holds the working tree's changes; none when it is clean.
  local tree
  tree=$(git stash create)
  git archive --format=tar.gz --prefix="$name/" -o "$out/$name.tar.gz" "${tree:-HEAD}"
  local sum
  sum=$(sha256sum "$out/$name.tar.gz" | cut -d' ' -f1)
  sed "s/^sha256sums=.*/sha256sums=('$sum')/" package/aur/PKGBUILD >"$out/PKGBUILD"
  # makepkg refuses to run as root, so .SRCINFO is written as nobody there.
  if command -v makepkg >/dev/null; then
    local as=() scratch
    scratch=$(mktemp -d)
    if [ "$(id -u)" -eq 0 ]; then
      as=(runuser -u nobody --)
      chmod 755 "$scratch"
      chown nobody "$scratch"
    fi
    (cd "$out" && "${as[@]}" env BUILDDIR="$scratch" PKGDEST="$scratch" SRCDEST="$scratch" \
                     SRCPKGDEST="$scratch" LOGDEST="$scratch" makepkg --printsrcinfo) >"$out/.SRCINFO"
    rm -rf "$scratch"
  else
    echo "package.sh: no makepkg: the AUR source is made without .SRCINFO" >&2
  fi
  for file in "$out/PKGBUILD" "$out/.SRCINFO" "$out/$name.tar.gz"; do
    [ -f "$file" ] && echo "package: $file"
  done
  return 0
}

case ${1:-} in
  aur)
    [ $# -le 2 ] || { echo "usage: package.sh aur [DIR]" >&2; exit 2; }
    aur_source "${2:-build/package-aur}"
    exit 0 ;;
  far2l)
    [ $# -le 2 ] || { echo "usage: package.sh far2l [ARCH]" >&2; exit 2; }
    native=$(dpkg --print-architecture 2>/dev/null || echo amd64)
    arch=${2:-$native}
    if [ "$arch" = "$native" ]; then
      scripts/setup.sh --far2l
      build=build/package-far2l
      cmake --preset package-far2l >/dev/null
    else
      toolchain=cmake/linux-$arch.cmake
      [ -f "$toolchain" ] ||
        { echo "package.sh: no CPU $arch (amd64, arm64, armhf, riscv64, ppc64el, s390x)" >&2; exit 2; }
      triplet=$(sed -n 's/^set(DENTARO_CROSS_TRIPLET \(.*\))$/\1/p' "$toolchain")
      scripts/setup.sh --far2l "g++-$triplet"
      build=build/package-far2l-$arch
      cmake --preset package-far2l -B "$build" --toolchain "$toolchain" >/dev/null
    fi
    cmake --build "$build" --target package -j6
    for package in "$PWD/$build"/dentaro-"$version"-far2l-*.tar.gz \
                   "$PWD/$build"/dentaro_"$version"_*.deb \
                   "$PWD/$build"/dentaro-"$version"-*.rpm; do
      [ -f "$package" ] && echo "package: $package"
    done
    aur_source build/package-aur
    exit 0 ;;
  "") ;;
  *) echo "usage: package.sh [far2l [ARCH] | aur [DIR]]" >&2; exit 2 ;;
esac

scripts/setup.sh
for preset in win32 win64 native; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package
done
for package in "$PWD"/build/win32/dentaro-*-win32.zip "$PWD"/build/win32/dentaro-*-far3-x86.zip \
               "$PWD"/build/win64/dentaro-*-far3-x64.zip \
               "$PWD"/build/native/dentaro-*-far2l-*.tar.gz "$PWD"/build/native/dentaro_*.deb \
               "$PWD"/build/native/dentaro-*.rpm; do
  [ -f "$package" ] && echo "package: $package"
done
aur_source build/package-aur
