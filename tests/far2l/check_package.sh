#!/usr/bin/env bash
# Checks the far2l packages and the install rules as a user meets them:
# the tar.gz holds dentaro/plug/ with the module, its texts and the install
# note; the .deb and the RPM put the same six files under
# /usr/lib/far2l/Plugins/dentaro/plug, the .deb depends on far2l 2.6 or
# newer, the RPM on far2l or far2l-tty 2.6 or newer, each installs beside
# those and is refused beside an older far2l or none, and lintian and
# rpmlint pass them; `cmake --install` into a far2l prefix puts them where
# far2l finds them, and (when a far2l can be had) far2l run from that
# prefix lists the plugin with nothing else set.
# Usage: check_package.sh BUILD_DIR VERSION CPU DEB_ARCH RPM_ARCH
#   (the CPU's names in the tar.gz's, Debian's and RPM's words)
set -euo pipefail
build=$(cd "$1" && pwd) version=$2 cpu=$3 deb_arch=$4 rpm_arch=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/package_tools.sh"
fail() { echo "check_package: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-package-XXXXXX")
session=${REALHOST_SESSION_PREFIX:-dentaro-}far2l-package-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
# A test stopped from outside (a timeout) still ends its sessions.
trap 'exit 143' TERM INT
files="DentaroEng.hlf DentaroEng.lng DentaroRus.hlf DentaroRus.lng dentaro.far-plug-wide"

tarball=$build/dentaro-$version-far2l-$cpu.tar.gz
[ -f "$tarball" ] || fail "no $tarball"
listed=$(tar -tzf "$tarball" | grep -v '/$' | sort | tr '\n' ' ')
want=$(for f in $files INSTALL.txt; do echo "dentaro/plug/$f"; done | sort | tr '\n' ' ')
[ "$listed" = "$want" ] || fail "the tar.gz holds: $listed"
echo "tar.gz: $listed"

deb=$build/dentaro_${version}_$deb_arch.deb
[ -f "$deb" ] || fail "no $deb"
mkdir -p "$work/deb" && (cd "$work/deb" && cmake -E tar xf "$deb" && cmake -E tar xf data.tar.gz &&
                         cmake -E tar xf control.tar.gz)
lint_deb "$deb" || fail "lintian refuses the .deb"
# The far2l versions it installs beside: every release from 2.6.0 on, by
# the version strings distributions give them, and none before.
bound=$(sed -n 's/^Depends: far2l (>= \([^)]*\)).*$/\1/p' "$work/deb/control")
libc_bound=$(sed -n 's/^Depends: .*libc6 (>= \([^)]*\)).*$/\1/p' "$work/deb/control")
[ -n "$libc_bound" ] || fail ".deb control: $(cat "$work/deb/control")"
[ -n "$bound" ] || fail ".deb control: $(cat "$work/deb/control")"
for far2l_version in 2.6.0~beta+ds-1build2 2.6.5~beta+ds-3 2.7.0~beta+ds-1 2.8.0-1 2.6.0; do
  dpkg --compare-versions "$far2l_version" ge "$bound" ||
    fail ".deb refuses far2l $far2l_version (Depends: far2l (>= $bound))"
done
for far2l_version in 2.5.3~beta+ds-1 2.4.1-1 2.5.3; do
  ! dpkg --compare-versions "$far2l_version" ge "$bound" ||
    fail ".deb accepts far2l $far2l_version (Depends: far2l (>= $bound))"
done
# dpkg itself, on a package database of the test's own beside a stand-in
# far2l package of each version (or none): the .deb installs beside 2.6 and
# newer, and is refused beside an older far2l or none.
# A stand-in C library, of the version the .deb asks for, gives what the
# module needs of the system.
deb_beside_far2l() {
  local version=$1 db=$work/dpkg-$1
  mkdir -p "$db/admin/updates" "$db/admin/info" "$db/root"
  touch "$db/admin/status" "$db/admin/available"
  local dpkg=(dpkg --force-not-root --force-script-chrootless --admindir="$db/admin"
              --instdir="$db/root")
  standin() {  # NAME VERSION
    mkdir -p "$db/$1/DEBIAN"
    printf 'Package: %s\nVersion: %s\nArchitecture: %s\nMaintainer: test <test@example.org>\nDescription: a stand-in\n' \
      "$1" "$2" "$deb_arch" >"$db/$1/DEBIAN/control"
    dpkg-deb --root-owner-group --build "$db/$1" "$db/$1.deb" >/dev/null
    "${dpkg[@]}" -i "$db/$1.deb" >/dev/null 2>&1 || fail "the stand-in $1 $2 did not install"
  }
  standin libc6 "$libc_bound"
  [ "$version" = none ] || standin far2l "$version"
  "${dpkg[@]}" -i "$deb" >"$db/log" 2>&1
}
if command -v dpkg-deb >/dev/null; then
  for far2l_version in 2.6.0~beta+ds-1build2 2.6.5~beta+ds-3; do
    deb_beside_far2l "$far2l_version" || fail "dpkg refused the .deb beside far2l $far2l_version: $(cat "$work/dpkg-$far2l_version/log")"
  done
  for far2l_version in 2.5.3~beta+ds-1 none; do
    ! deb_beside_far2l "$far2l_version" || fail "dpkg installed the .deb beside far2l $far2l_version"
  done
  echo ".deb: dpkg installs it beside far2l 2.6.0 and 2.6.5, refuses it beside 2.5.3 or no far2l"
fi
plugin_files=$( (for f in $files INSTALL.txt; do echo "./usr/lib/far2l/Plugins/dentaro/plug/$f"; done) |
               sort | tr '\n' ' ')
deb_files=$(cd "$work/deb" && find ./usr -type f | sort | tr '\n' ' ')
[ "$deb_files" = "$plugin_files./usr/share/doc/dentaro/changelog.gz ./usr/share/doc/dentaro/copyright " ] ||
  fail ".deb holds: $deb_files"
echo ".deb: $(grep -E '^(Package|Depends|Architecture):' "$work/deb/control" | tr '\n' ' ')"

# ---- The RPM --------------------------------------------------------------------
rpm=$build/dentaro-$version-1.$rpm_arch.rpm
[ -f "$rpm" ] || fail "no $rpm"
lint_rpm "$rpm" || fail "rpmlint refuses the RPM"
[ "$(rpm -qp --queryformat '%{ARCH}' "$rpm")" = "$rpm_arch" ] || fail "the RPM is for $(rpm -qp --queryformat '%{ARCH}' "$rpm")"
rpm -qp --requires "$rpm" | grep -qxF '(far2l >= 2.6 or far2l-tty >= 2.6)' ||
  fail "the RPM requires: $(rpm -qp --requires "$rpm" | tr '\n' ' ')"
# Only its own folder: /usr/lib/far2l and its Plugins are far2l's.
owned=$(rpm -qlp "$rpm" | sort | tr '\n' ' ')
want=$(echo "$plugin_files" | sed 's|\./|/|g')
[ "$owned" = "/usr/lib/far2l/Plugins/dentaro /usr/lib/far2l/Plugins/dentaro/plug $want" ] ||
  fail "the RPM owns: $owned"
# rpm itself, on a database of the test's own beside stand-in far2l
# packages: installed beside far2l or far2l-tty 2.6, refused beside 2.5 or
# none. A stand-in C library gives what the module needs of the system's.
standin_rpm() {  # NAME VERSION [PROVIDES...]: a package of no files
  local name=$1 version=$2 top=$work/rpmbuild
  shift 2
  mkdir -p "$top"
  { printf 'Name: %s\nVersion: %s\nRelease: 1\nSummary: A stand-in\nLicense: MIT\nBuildArch: noarch\n' \
      "$name" "$version"
    for provided in "$@"; do printf 'Provides: %s\n' "$provided"; done
    printf '%%description\nA stand-in.\n%%files\n'; } >"$top/$name-$version.spec"
  command rpmbuild -bb --quiet --define "_topdir $top" --define "_rpmdir $work" \
    --define '_build_name_fmt %%{NAME}-%%{VERSION}.rpm' "$top/$name-$version.spec" ||
    fail "the stand-in $name $version could not be built"
}
mapfile -t system_needs < <(rpm -qp --requires "$rpm" | grep -E '^(libc\.so|rtld)')
standin_rpm glibc 2.40 "${system_needs[@]}"
rpm_beside() {  # far2l|far2l-tty|none VERSION
  local db=$work/rpmdb-$1-$2
  mkdir -p "$db"
  rpm --initdb --dbpath "$db"
  rpm --dbpath "$db" -i "$work/glibc-2.40.rpm" || fail "the stand-in C library did not install"
  if [ "$1" != none ]; then
    [ -f "$work/$1-$2.rpm" ] || standin_rpm "$1" "$2"
    rpm --dbpath "$db" -i "$work/$1-$2.rpm" || fail "the stand-in $1 $2 did not install"
  fi
  rpm --dbpath "$db" -i --ignorearch --prefix "$db/root/usr" "$rpm" >"$db/log" 2>&1
}
for beside in "far2l 2.6.0" "far2l-tty 2.6.0" "far2l 2.7.0"; do
  rpm_beside $beside || fail "rpm refused the RPM beside $beside: $(cat "$work/rpmdb-${beside/ /-}/log")"
  db=$work/rpmdb-${beside/ /-}
  installed=$(cd "$db/root" && find . -type f | sort | tr '\n' ' ')
  [ "$installed" = "$plugin_files" ] || fail "rpm installed: $installed"
done
for beside in "far2l 2.5.3" "far2l-tty 2.5.3" "none -"; do
  ! rpm_beside $beside || fail "rpm installed the RPM beside $beside"
done
echo "RPM: rpm installs it beside far2l 2.6.0 and 2.7.0 and far2l-tty 2.6.0, refuses it beside 2.5.3 of either or no far2l"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
[ "$installed" = "${plugin_files//.\/usr\//./}" ] || fail "cmake --install made: $installed"
echo "cmake --install: $installed"

# far2l from a prefix of its own (a copy of one), the plugin installed
# there, then the tar.gz unpacked over it as a user might: listed in the
# plugins' configuration menu once, without any setting.
if ! far2l=$("$here/../../scripts/far2l.sh" 2>/dev/null) || ! command -v tmux >/dev/null; then
  echo "no far2l: the installed plugin was not run"
  exit 0
fi
far2l_prefix=$(cd "$(dirname "$far2l")/.." && pwd)
cp -a "$far2l_prefix/bin" "$far2l_prefix/share" "$prefix/"
[ -d "$far2l_prefix/lib/far2l" ] && cp -a "$far2l_prefix/lib/far2l/." "$prefix/lib/far2l/"
mkdir -p "$work/profile/.config/settings"
printf '[Upgrade]\nUpgradedOn=0x0\n' >"$work/profile/.config/settings/config.ini"
. "$here/../realhost/screen.sh"
cd "$work"
tar -xzf "$tarball" -C "$prefix/lib/far2l/Plugins"
screen_start "$session" 120x40 env LANG=C.UTF-8 "$prefix/bin/far2l" --tty --nodetect --mortal \
  -u "$work/profile"
screen_wait --regex '^1[^ ]+ +2[^ ]+ +3' || fail "far2l did not start"
screen_keys M-S-F9
screen_wait 'Dentaro outdent' || fail "far2l did not list the installed plugin"
entries=$(screen_capture | grep -c 'Dentaro outdent')
[ "$entries" = 1 ] || fail "far2l lists the plugin $entries times:"$'\n'"$(screen_capture)"
echo "far2l from the prefix lists the installed plugin once, also with the tar.gz unpacked there"
