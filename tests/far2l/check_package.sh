#!/usr/bin/env bash
# Checks the far2l packages and the install rules as a user meets them:
# the tar.gz holds dentaro/plug/ with the module, its texts and the install
# note; the .deb puts them under /usr/lib/far2l/Plugins/dentaro/plug and
# depends on far2l 2.6 or newer; `cmake --install` into a far2l prefix puts them where
# far2l finds them, and (when a far2l can be had) far2l run from that
# prefix lists the plugin with nothing else set.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd) version=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "check_package: $*" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-package-XXXXXX")
session=${REALHOST_SESSION_PREFIX:-dentaro-}far2l-package-$$
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
# A test stopped from outside (a timeout) still ends its sessions.
trap 'exit 143' TERM INT
files="DentaroEng.hlf DentaroEng.lng DentaroRus.hlf DentaroRus.lng dentaro.far-plug-wide"

tarball=$build/dentaro-$version-far2l-x86_64.tar.gz
[ -f "$tarball" ] || fail "no $tarball"
listed=$(tar -tzf "$tarball" | grep -v '/$' | sort | tr '\n' ' ')
want=$(for f in $files INSTALL.txt; do echo "dentaro/plug/$f"; done | sort | tr '\n' ' ')
[ "$listed" = "$want" ] || fail "the tar.gz holds: $listed"
echo "tar.gz: $listed"

deb=$build/dentaro_${version}_amd64.deb
[ -f "$deb" ] || fail "no $deb"
mkdir -p "$work/deb" && (cd "$work/deb" && cmake -E tar xf "$deb" && cmake -E tar xf data.tar.gz &&
                         cmake -E tar xf control.tar.gz)
# The far2l versions it installs beside: every release from 2.6.0 on, by
# the version strings distributions give them, and none before.
bound=$(sed -n 's/^Depends: far2l (>= \(.*\))$/\1/p' "$work/deb/control")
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
deb_beside_far2l() {
  local version=$1 db=$work/dpkg-$1
  mkdir -p "$db/admin/updates" "$db/admin/info" "$db/root" "$db/far2l/DEBIAN"
  touch "$db/admin/status" "$db/admin/available"
  local dpkg=(dpkg --force-not-root --force-script-chrootless --admindir="$db/admin"
              --instdir="$db/root")
  if [ "$version" != none ]; then
    printf 'Package: far2l\nVersion: %s\nArchitecture: amd64\nMaintainer: test <test@example.org>\nDescription: a stand-in\n' \
      "$version" >"$db/far2l/DEBIAN/control"
    dpkg-deb --root-owner-group --build "$db/far2l" "$db/far2l.deb" >/dev/null
    "${dpkg[@]}" -i "$db/far2l.deb" >/dev/null 2>&1 || fail "the stand-in far2l $version did not install"
  fi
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
for f in $files; do
  [ -f "$work/deb/usr/lib/far2l/Plugins/dentaro/plug/$f" ] || fail ".deb lacks $f"
done
echo ".deb: $(grep -E '^(Package|Depends|Architecture):' "$work/deb/control" | tr '\n' ' ')"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
want=$( (for f in $files; do echo "./lib/far2l/Plugins/dentaro/plug/$f"; done
         echo ./share/doc/dentaro/INSTALL.txt) | sort | tr '\n' ' ')
[ "$installed" = "$want" ] || fail "cmake --install made: $installed"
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
