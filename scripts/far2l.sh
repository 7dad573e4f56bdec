#!/usr/bin/env bash
# Prints the path of a far2l to run the plugin in, or says on stderr why
# there is none (exit 1):
#   1. $DENTARO_FAR2L, a far2l binary, when set and no RELEASE is asked for;
#   2. with --path, a far2l on PATH;
#   3. far2l built from a source archive in ../shared/far2l (beside the
#      checkout) into ${XDG_CACHE_HOME:-~/.cache}/dentaro/far2l-<first 12
#      hex digits of the archive's SHA-256>, built there first when missing
#      (a few minutes; its Debian build packages are installed if missing).
#      The newest is the archive beside build.sh; RELEASE (e.g. 2.6.0) takes
#      that release's archive from ../shared/far2l/versions instead.
#      With --cpu CPU (a Debian architecture name other than this machine's:
#      arm64, armhf, riscv64, ppc64el, s390x) far2l is cross-built for that
#      CPU into .../dentaro/far2l-CPU-<digits>; the path printed is then a
#      script that runs it under qemu-user (1 and 2 do not apply).
# Usage: far2l.sh [--path] [--cpu CPU] [RELEASE]
#        far2l.sh --releases   prints the releases at hand, oldest first,
#                              the newest as "newest"
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source_dir=$here/../shared/far2l

if [ "${1:-}" = --releases ]; then
  for archive in "$source_dir"/versions/far2l-*-host-src.tar.xz; do
    [ -f "$archive" ] || continue
    name=$(basename "$archive")
    name=${name#far2l-}
    echo "${name%%-*}"
  done | sort -V
  ls "$source_dir"/far2l-*-host-src.tar.xz >/dev/null 2>&1 && echo newest
  exit 0
fi
# The cross compiler's triplet for each CPU, as build.sh's FAR2L_TARGET.
declare -A triplets=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
  [riscv64]=riscv64-linux-gnu [ppc64el]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu)
on_path=
if [ "${1:-}" = --path ]; then
  on_path=yes
  shift
fi
cpu=
if [ "${1:-}" = --cpu ]; then
  cpu=${2:?usage: far2l.sh [--path] [--cpu CPU] [RELEASE]}
  shift 2
  [ "$cpu" != "$(dpkg --print-architecture 2>/dev/null)" ] || cpu=
fi
release=${1:-newest}
target= cache_name=far2l
if [ -n "$cpu" ]; then
  target=${triplets[$cpu]:-}
  [ -n "$target" ] || {
    echo "far2l: no cross build for the CPU $cpu (arm64, armhf, riscv64, ppc64el or s390x)" >&2
    exit 1
  }
  cache_name=far2l-$cpu
  on_path=
fi

if [ "$release" = newest ]; then
  if [ -n "${DENTARO_FAR2L:-}" ] && [ -z "$target" ]; then
    [ -x "$DENTARO_FAR2L" ] || { echo "far2l: DENTARO_FAR2L=$DENTARO_FAR2L is not a program" >&2; exit 1; }
    echo "$DENTARO_FAR2L"
    exit 0
  fi
  if [ -n "$on_path" ] && command -v far2l >/dev/null; then
    command -v far2l
    exit 0
  fi
  archive=$(ls "$source_dir"/far2l-*-host-src.tar.xz 2>/dev/null | head -n 1 || true)
else
  archive=$(ls "$source_dir"/versions/far2l-"$release"-*-host-src.tar.xz 2>/dev/null | head -n 1 || true)
fi
if [ -z "$archive" ] || [ ! -x "$source_dir/build.sh" ]; then
  echo "far2l: no far2l $release: DENTARO_FAR2L is not set and there is no source archive for it in $source_dir" >&2
  exit 1
fi
key=$(sha256sum "$archive" | cut -c1-12)
prefix=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro/$cache_name-$key
# A cross build is whole once its qemu-user script stands beside the binary.
built() { [ -x "$prefix/bin/far2l" ] && { [ -z "$target" ] || [ -x "$prefix/bin/far2l.bin" ]; }; }
if ! built; then
  mkdir -p "$(dirname "$prefix")"
  # One build at a time, whichever release and CPU, so that tests run side by
  # side never build far2l side by side; a second caller for the same build
  # waits for it and takes its result.
  exec 9>"$(dirname "$prefix")/far2l-build.lock"
  flock 9
  if ! built; then
    jobs=$(nproc)
    [ "$jobs" -le 6 ] || jobs=6
    echo "far2l: building far2l $release${cpu:+ for $cpu} from $(basename "$archive") into $prefix (a few minutes, once)" >&2
    FAR2L_TARGET=$target "$source_dir/build.sh" "$prefix" "$jobs" "$archive" >&2 ||
      { echo "far2l: the build failed" >&2; exit 1; }
  fi
fi
echo "$prefix/bin/far2l"
