#!/bin/sh
# Builds the Debian package as a maintainer does, `dpkg-buildpackage -us -uc
# -b`, in a copy of the sources, so that debian/'s build output never lands
# in the work tree. Leaves lumigrab_<version>_<arch>.deb, .buildinfo and
# .changes in WORK_DIR.
# Usage: BuildPackage.sh SOURCE_DIR WORK_DIR
set -eu
source=$(cd "$1" && pwd)
rm -rf "$2"
mkdir -p "$2"
work=$(cd "$2" && pwd)
copy=$work/lumigrab
mkdir "$copy"
# In a git clone the files git knows, committed or not (build folders are
# ignored); otherwise everything but the build folders.
if git -C "$source" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard) |
    tar -C "$source" --null --no-recursion --ignore-failed-read -T - -cf - |
    tar -C "$copy" -xf -
else
  tar -C "$source" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$copy" -xf -
fi

cd "$copy"
if ! dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1; then
  tail -n 80 "$work/build.log" >&2
  echo "FAIL: dpkg-buildpackage failed (whole log: $work/build.log)" >&2
  exit 1
fi
set -- "$work"/lumigrab_*.deb
[ -f "$1" ] || { echo "FAIL: dpkg-buildpackage made no package" >&2; exit 1; }
echo "built $1"
