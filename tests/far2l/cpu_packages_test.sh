#!/usr/bin/env bash
# Makes the far2l packages for each CPU named, as a packager does
# (scripts/package.sh far2l ARCH), and checks that each package's name, the
# architecture it declares and the module it holds agree: the tar.gz named
# by the CPU, the .deb by Debian's name with that Architecture, the RPM by
# RPM's name with that arch, the module an ELF object for that CPU (file,
# readelf -h); and that lintian and rpmlint pass every one.
# Usage: cpu_packages_test.sh SOURCE_DIR ARCH...   (Debian's names)
set -euo pipefail
source=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_tools.sh"
fail() { echo "cpu_packages: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-cpus-XXXXXX")
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^project(dentaro VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")

for arch in "$@"; do
  # Debian's name: the tar.gz's, RPM's, then the module as readelf -h and
  # file see it.
  case $arch in
    amd64)   cpu=x86_64  rpm_arch=x86_64  machine='Advanced Micro Devices X86-64' class=ELF64 kind='x86-64' ;;
    arm64)   cpu=aarch64 rpm_arch=aarch64 machine=AArch64 class=ELF64 kind='ARM aarch64' ;;
    armhf)   cpu=armhf   rpm_arch=armv7hl machine=ARM class=ELF32 kind='ARM, EABI5' ;;
    riscv64) cpu=riscv64 rpm_arch=riscv64 machine='RISC-V' class=ELF64 kind='UCB RISC-V' ;;
    ppc64el) cpu=ppc64le rpm_arch=ppc64le machine='PowerPC64' class=ELF64 kind='64-bit PowerPC' ;;
    s390x)   cpu=s390x   rpm_arch=s390x   machine='IBM S/390' class=ELF64 kind='IBM S/390' ;;
    *) fail "no CPU $arch" ;;
  esac
  "$source/scripts/package.sh" far2l "$arch" >"$work/$arch.log" 2>&1 ||
    fail "package.sh far2l $arch failed:"$'\n'"$(tail -30 "$work/$arch.log")"
  made=$(sed -n 's|^package: .*/||p' "$work/$arch.log" | grep -v -e PKGBUILD -e SRCINFO -e "^dentaro-$version.tar.gz$" |
         sort | tr '\n' ' ')
  want="dentaro-$version-1.$rpm_arch.rpm dentaro-$version-far2l-$cpu.tar.gz dentaro_${version}_$arch.deb "
  [ "$made" = "$want" ] || fail "$arch: package.sh made $made, not $want"
  dir=$(sed -n "s|^package: \(.*\)/dentaro_${version}_$arch.deb$|\1|p" "$work/$arch.log")

  declared=$(dpkg-deb --field "$dir/dentaro_${version}_$arch.deb" Architecture)
  [ "$declared" = "$arch" ] || fail "$arch: the .deb says Architecture: $declared"
  declared=$(rpm -qp --queryformat '%{ARCH}' "$dir/dentaro-$version-1.$rpm_arch.rpm")
  [ "$declared" = "$rpm_arch" ] || fail "$arch: the RPM says arch $declared"

  # The module out of each package.
  module=lib/far2l/Plugins/dentaro/plug/dentaro.far-plug-wide
  mkdir -p "$work/$arch/tgz" "$work/$arch/deb" "$work/$arch/rpm"
  tar -xzf "$dir/dentaro-$version-far2l-$cpu.tar.gz" -C "$work/$arch/tgz"
  dpkg-deb -x "$dir/dentaro_${version}_$arch.deb" "$work/$arch/deb"
  bsdtar -xf "$dir/dentaro-$version-1.$rpm_arch.rpm" -C "$work/$arch/rpm"
  for extracted in tgz/dentaro/plug/dentaro.far-plug-wide deb/usr/$module rpm/usr/$module; do
    path=$work/$arch/$extracted
    [ -f "$path" ] || fail "$arch: no ${extracted#*/} in the ${extracted%%/*}"
    header=$(readelf -h "$path")
    echo "$header" | grep -q "Machine: *$machine\$" && echo "$header" | grep -q "Class: *$class" ||
      fail "$arch: the ${extracted%%/*}'s module is: $(echo "$header" | grep -E 'Class|Machine')"
    file -b "$path" | grep -qF "$kind" || fail "$arch: the ${extracted%%/*}'s module is: $(file -b "$path")"
  done
  lint_deb "$dir/dentaro_${version}_$arch.deb" || fail "$arch: lintian refuses the .deb"
  lint_rpm "$dir/dentaro-$version-1.$rpm_arch.rpm" || fail "$arch: rpmlint refuses the RPM"
  echo "$arch: $want- $machine, $class, as each package declares"
done
