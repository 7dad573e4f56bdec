# The distributions' own package tools as the far2l package tests use them,
# sourced by those tests. lint_deb and lint_rpm fail on any error or warning
# the tool gives (lintian's informational tags are left out; rpmlint's
# settings are tests/far2l/rpmlint.toml).
package_tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# rpm of Debian says on every call that it is not Debian's installer.
rpm() { command rpm "$@" 2> >(grep -v -e 'use Alien' -e 'know what you are doing' >&2); }

lint_deb() {
  command -v lintian >/dev/null || { echo "lintian is not installed (scripts/setup.sh installs it)"; return 1; }
  local report status=0
  report=$(lintian --fail-on error,warning "$1" 2>&1) || status=$?
  report=$(echo "$report" | grep -v 'running with root privileges' || true)
  [ "$status" -eq 0 ] || { echo "lintian on $(basename "$1"):"$'\n'"$report"; return 1; }
  echo "lintian: $(basename "$1") passes"
}

lint_rpm() {
  command -v rpmlint >/dev/null || { echo "rpmlint is not installed (scripts/setup.sh installs it)"; return 1; }
  local report
  report=$(rpmlint --config "$package_tools_dir/rpmlint.toml" "$1" 2>&1)
  if ! echo "$report" | grep -q ' 0 errors, 0 warnings'; then
    echo "rpmlint on $(basename "$1"):"$'\n'"$report"
    return 1
  fi
  echo "rpmlint: $(basename "$1") passes"
}

# Run as a program: package_tools.sh PACKAGE... lints each .deb and .rpm.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  for package in "$@"; do
    [ -f "$package" ] || { echo "no $package"; exit 1; }
    case $package in
      *.deb) lint_deb "$package" ;;
      *.rpm) lint_rpm "$package" ;;
      *) echo "not a .deb or an RPM: $package"; exit 1 ;;
    esac
  done
fi
