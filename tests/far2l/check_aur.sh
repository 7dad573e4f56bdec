#!/usr/bin/env bash
# Checks the AUR source as an Arch user builds it: scripts/package.sh aur
# makes the release tarball and the PKGBUILD, makepkg (as a user other than
# root, without Arch's packages: --nodeps) builds it with the tests off, and
# the package holds the plugin's six files where the .deb has them, and
# its licence where Arch keeps licences.
# Usage: check_aur.sh SOURCE_DIR BUILD_DIR VERSION DEB_ARCH
set -euo pipefail
source=$(cd "$1" && pwd) build=$(cd "$2" && pwd) version=$3 deb_arch=$4
fail() { echo "check_aur: $*" >&2; exit 1; }
command -v makepkg >/dev/null || fail "makepkg is not installed (scripts/setup.sh installs it)"
work=$(mktemp -d "${TMPDIR:-/tmp}/far2l-aur-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

"$source/scripts/package.sh" aur "$work/aur" >"$work/source.log" 2>&1 ||
  fail "package.sh aur failed: $(cat "$work/source.log")"
grep -qx "pkgver=$version" "$work/aur/PKGBUILD" || fail "the PKGBUILD is not of version $version"
grep -qx "	pkgver = $version" "$work/aur/.SRCINFO" || fail ".SRCINFO: $(cat "$work/aur/.SRCINFO")"

# makepkg refuses root: as root, build as a system user of the test's own.
as=()
if [ "$(id -u)" -eq 0 ]; then
  id dentaro-makepkg >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin dentaro-makepkg
  chown -R dentaro-makepkg "$work/aur"
  as=(runuser -u dentaro-makepkg --)
fi
(cd "$work/aur" && "${as[@]}" env HOME="$work/aur" makepkg --nodeps --noconfirm) \
  >"$work/makepkg.log" 2>&1 || fail "makepkg failed:"$'\n'"$(tail -30 "$work/makepkg.log")"
package=$(compgen -G "$work/aur/dentaro-$version-1-*.pkg.tar.*") ||
  fail "makepkg made no package: $(ls "$work/aur")"
echo "makepkg: $(basename "$package")"

listed=$(tar -tf "$package" | grep -v -e '/$' -e '^\.' | sort | tr '\n' ' ')
deb_plugin=$(dpkg-deb -c "$build/dentaro_${version}_$deb_arch.deb" | awk '{print $6}' |
             grep '^\./usr/lib/far2l/Plugins/.*[^/]$' | sed 's|^\./||' | sort | tr '\n' ' ')
[ -n "$deb_plugin" ] || fail "no plugin files in the .deb"
[ "$listed" = "${deb_plugin}usr/share/licenses/dentaro/copyright " ] ||
  fail "the package holds: $listed; the .deb's plugin: $deb_plugin"
echo "package: the .deb's plugin files ($deb_plugin) and usr/share/licenses/dentaro/copyright"
