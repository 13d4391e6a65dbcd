#!/bin/sh
# Checks the Debian package BuildPackage.sh made, as a maintainer would before
# an upload: exactly the files an installation needs, dependencies found by
# dpkg-shlibdeps, nothing from lintian at -I --pedantic but the overrides in
# debian/ (each with its reason), every hardening protection on every
# program; then installs it into this machine with apt-get, starts each
# program's --version, purges it and checks that nothing of it is left.
# Needs root (or sudo) for the installation; lumigrab must not be installed
# already, since the check removes it at the end.
# Usage: CheckPackage.sh WORK_DIR   (the folder BuildPackage.sh filled)
set -eu
work=$(cd "$1" && pwd)
copy=$work/lumigrab
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}
sudo=
[ "$(id -u)" = 0 ] || sudo=sudo

set -- "$work"/lumigrab_*.deb
deb=$1
set -- "$work"/lumigrab_*.changes
changes=$1
[ -f "$deb" ] && [ -f "$changes" ] || { echo "FAIL: no package in $work" >&2; exit 1; }

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
sort >"$work/expected" <<'LIST'
./lib/udev/rules.d/69-lumigrab-usb-link.rules
./usr/bin/lumigrab
./usr/bin/lumigrab-capture
./usr/bin/virtual-ti92
./usr/share/applications/lumigrab.desktop
./usr/share/doc/lumigrab/README.md.gz
./usr/share/doc/lumigrab/changelog.gz
./usr/share/doc/lumigrab/copyright
./usr/share/icons/hicolor/scalable/apps/lumigrab.svg
./usr/share/lintian/overrides/lumigrab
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
dpkg-deb -f "$deb" Description | grep -q '\${' && fail "the description holds an unfilled variable"

# Every tag, down to info and pedantic, is a failure unless debian/ overrides
# it with a reason; an override that no longer matches is one too.
# (Its standard error only complains about running as root.)
lintian -I --pedantic --fail-on error,warning,info,pedantic "$changes" >"$work/lintian.log" \
  2>"$work/lintian.err" || fail "lintian reports tags: $(cat "$work/lintian.log" "$work/lintian.err")"
grep -v '^N: ' "$work/lintian.log" | grep . >&2 && fail "lintian says more than nothing"

# Install it; whatever fails from here on, take it away again.
if dpkg-query -W -f='${Status}' lumigrab 2>/dev/null | grep -q 'installed'; then
  echo "FAIL: lumigrab is installed on this machine already; remove it to run this check" >&2
  exit 1
fi
installed=
cleanup() {
  [ -n "$installed" ] &&
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q lumigrab >"$work/purge.log" 2>&1
  installed=
}
trap cleanup EXIT
installed=yes
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
dpkg-query -L lumigrab | sort >"$work/installed-files"

version=$(dpkg-deb -f "$deb" Version)
for program in lumigrab lumigrab-capture virtual-ti92; do
  output=$(QT_QPA_PLATFORM=offscreen "/usr/bin/$program" --version 2>&1) ||
    fail "$program --version failed: $output"
  echo "$output" | grep -qF "$version" || fail "$program --version does not say $version: $output"
  sh "$(dirname "$0")/CheckHardening.sh" "/usr/bin/$program" \
    "$copy/debian/lumigrab.lintian-overrides" || fail "$program lacks protections"
  readelf -S "/usr/bin/$program" | grep -q '\.comment' && fail "$program keeps its .comment section"
done

cleanup
trap - EXIT
dpkg-query -W -f='${Status}' lumigrab 2>/dev/null | grep -q 'installed\|config-files' &&
  fail "lumigrab is still known to dpkg after the purge"
# Every file is gone, and every folder of its own.
while read -r path; do
  if [ -d "$path" ]; then
    case $path in *lumigrab*) fail "the purge left the folder $path" ;; esac
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "the purge left $path"
  fi
done <"$work/installed-files"

[ "$problems" -eq 0 ] || exit 1
echo "package $(basename "$deb") installs, runs, is hardened, lintian-clean and purges without a trace"
