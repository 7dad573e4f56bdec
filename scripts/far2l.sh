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
# Usage: far2l.sh [--path] [RELEASE]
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
on_path=
if [ "${1:-}" = --path ]; then
  on_path=yes
  shift
fi
release=${1:-newest}

if [ "$release" = newest ]; then
  if [ -n "${DENTARO_FAR2L:-}" ]; then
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
prefix=${XDG_CACHE_HOME:-$HOME/.cache}/dentaro/far2l-$key
if [ ! -x "$prefix/bin/far2l" ]; then
  mkdir -p "$(dirname "$prefix")"
  # One build at a time; a second caller waits for it and takes its result.
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -x "$prefix/bin/far2l" ]; then
    jobs=$(nproc)
    [ "$jobs" -le 6 ] || jobs=6
    echo "far2l: building far2l $release from $(basename "$archive") into $prefix (a few minutes, once)" >&2
    "$source_dir/build.sh" "$prefix" "$jobs" "$archive" >&2 || { echo "far2l: the build failed" >&2; exit 1; }
  fi
fi
echo "$prefix/bin/far2l"
