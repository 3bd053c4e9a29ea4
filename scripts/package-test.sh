#!/usr/bin/env bash
# Builds the Debian package from a build folder (default: build), checks it with lintian,
# installs it with apt-get, uses the installed program as a user would (the companion on
# the installed sample database, from another folder; the desktop program end to end on
# a private X server when the tools are there), validates the installed desktop entry and
# AppStream file, and removes the package again. Runs as root or through sudo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

rm -f "$build"/mavrelon_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/mavrelon_*.deb)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Depends

# lintian: no error (warnings are shown).
lintian --fail-on error "$deb"

if dpkg-query -W -f='${Status}' mavrelon 2>/dev/null | grep -q "install ok installed"; then
  echo "mavrelon is installed already; remove it first" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get install -y -q --no-install-recommends "$deb" >/dev/null
trap '$SUDO apt-get remove -y -q mavrelon >/dev/null' EXIT

# The installed companion on the installed sample database, from a folder of its own, for a
# user with settings of their own.
work=$(mktemp -d)
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config"
test -f /usr/share/mavrelon/Velmora.mdb
mavrelon-cli --version
mavrelon --version
[ "$(mavrelon-cli lookup --type M אברהם | head -n1)" = "קבוצה: אברהם" ]
mavrelon-cli --db=/usr/share/mavrelon/Velmora.mdb sources --type M --name אברהם --format text | grep -q 'אברהם'
mavrelon-cli --db /usr/share/mavrelon/Velmora.mdb sources --type M --name אברהם --format rtf | grep -q 'rtf1'
[ "$(mavrelon-cli --db /usr/share/mavrelon/Velmora.mdb sources --type M --name אברהם | wc -l)" -gt 0 ]
test -x /usr/libexec/mavrelon/mavrelon-cli-core
mavrelon-cli extract --type M --name אברהם --name אברם --source 3 --full-text >/dev/null
man -l /usr/share/man/man1/mavrelon-cli.1.gz >/dev/null 2>&1 || zcat /usr/share/man/man1/mavrelon-cli.1.gz >/dev/null
desktop-file-validate /usr/share/applications/org.mavrelon.Mavrelon.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.mavrelon.Mavrelon.metainfo.xml
test -f /usr/share/icons/hicolor/scalable/apps/mavrelon.svg
test -f /usr/share/icons/hicolor/48x48/apps/mavrelon.png

# The installed desktop program, end to end (exit code 77: the X tools are missing).
rc=0
bash "$root/scripts/e2e-desktop.sh" /usr/bin "$build/test-output/e2e-installed" || rc=$?
if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
  exit "$rc"
fi
cd /
rm -rf "$work"
echo "== the package installs, works and removes cleanly"
