#!/bin/sh
# Installs the build into a folder of its own and checks it as a desktop, a
# software centre and `man` read it: every file in its place, the manual pages
# render without a warning and name every option the programs take, the
# desktop entry and the AppStream data pass their validators, and, when the
# build took dpkg-buildflags' hardening flags (HARDENED is ON), every program
# has each protection.
# Usage: CheckInstalledTree.sh BUILD_DIR WORK_DIR SOURCE_DIR HARDENED
set -eu
build=$1
work=$2
source=$3
hardened=$4
root=$work/root
prefix=$root/usr
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}

rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for file in bin/lumigrab bin/lumigrab-capture bin/virtual-ti92 \
    share/man/man1/lumigrab.1.gz share/man/man1/lumigrab-capture.1.gz \
    share/man/man1/virtual-ti92.1.gz share/applications/lumigrab.desktop \
    share/icons/hicolor/scalable/apps/lumigrab.svg \
    share/metainfo/io.github.lumigrab.Lumigrab.metainfo.xml \
    share/doc/lumigrab/copyright share/doc/lumigrab/changelog.gz \
    lib/udev/rules.d/69-lumigrab-usb-link.rules; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in lumigrab lumigrab-capture virtual-ti92; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
  if [ "$hardened" = ON ] && [ -f "$prefix/bin/$program" ]; then
    sh "$(dirname "$0")/CheckHardening.sh" "$prefix/bin/$program" \
      "$source/debian/lumigrab.lintian-overrides" || fail "$program lacks protections"
  fi
done

# Each page renders without a warning, has the sections a reader looks for,
# and describes every option its program's --help offers.
for program in lumigrab lumigrab-capture virtual-ti92; do
  page=$prefix/share/man/man1/$program.1.gz
  [ -f "$page" ] || continue
  text=$work/$program.txt
  warnings=$work/$program.warnings
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$text" 2>"$warnings" ||
    fail "man cannot render $program.1"
  [ -s "$warnings" ] && fail "$program.1 renders with warnings: $(cat "$warnings")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES "CABLE PERMISSIONS" \
      EXAMPLES; do
    grep -q "^$section\$" "$text" || fail "$program.1 has no $section section"
  done
  QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --help >"$work/$program.help" 2>&1 ||
    fail "$program --help failed"
  for option in $(grep -o -- '--[a-z][a-z-]*' "$work/$program.help" | sort -u); do
    grep -q -- "$option" "$text" || fail "$program.1 does not describe $option"
  done
done

desktop=$prefix/share/applications/lumigrab.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects lumigrab.desktop"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec" ] || fail "the desktop entry starts '$exec', which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
ls "$prefix"/share/icons/hicolor/*/apps/"$icon".* >/dev/null 2>&1 ||
  fail "the desktop entry's icon '$icon' is not in the hicolor theme"

metainfo=$prefix/share/metainfo/io.github.lumigrab.Lumigrab.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">lumigrab.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch lumigrab.desktop"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
  fail "the metainfo does not state the licence"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no content rating"
# The screenshot the metainfo names is the one kept with the sources.
shot=$(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$shot" ] && [ -f "$source/data/screenshots/$shot" ] ||
  fail "the metainfo's screenshot '$shot' is not in data/screenshots"

[ "$problems" -eq 0 ] || exit 1
echo "installed tree is complete and valid"
