#!/bin/sh
# Builds the Debian package from the build and checks it: exactly the files an
# installation needs (no tests, benchmarks or build leftovers), dependencies
# found by dpkg-shlibdeps, and no errors from lintian.
# Usage: CheckPackage.sh BUILD_DIR WORK_DIR
set -eu
build=$1
work=$2
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

rm -rf "$work"
mkdir -p "$work"
cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
set -- "$work"/lumigrab_*.deb
[ -f "$1" ] || { echo "FAIL: cpack made no package" >&2; exit 1; }
deb=$1

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
./usr/bin/lumigrab
./usr/bin/lumigrab-capture
./usr/bin/virtual-ti92
./usr/lib/udev/rules.d/69-lumigrab-usb-link.rules
./usr/share/applications/lumigrab.desktop
./usr/share/doc/lumigrab/README.md
./usr/share/doc/lumigrab/changelog.gz
./usr/share/doc/lumigrab/copyright
./usr/share/icons/hicolor/scalable/apps/lumigrab.svg
./usr/share/man/man1/lumigrab-capture.1.gz
./usr/share/man/man1/lumigrab.1.gz
./usr/share/man/man1/virtual-ti92.1.gz
./usr/share/metainfo/io.github.lumigrab.Lumigrab.metainfo.xml
LIST
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"
dpkg-deb -c "$deb" | awk '$2 != "root/root" { print }' | grep . >&2 &&
  fail "files not owned by root"

[ "$(dpkg-deb -f "$deb" Package)" = lumigrab ] || fail "the package is not called lumigrab"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libpng16-16 libc6; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done

# Informational tags (the mandated spelling of the status texts, hardening
# hints) are not failures; errors are.
if ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian reports errors"
fi

[ "$problems" -eq 0 ] || exit 1
echo "package $(basename "$deb") is complete and lintian-clean"
