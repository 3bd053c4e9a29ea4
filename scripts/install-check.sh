#!/usr/bin/env bash
# Installs a build folder into a fresh prefix and checks the installed program: its
# layout, the companion run from another folder on the installed sample database, the
# desktop entry, AppStream file and manual pages (validated where the tools are there).
#
#   scripts/install-check.sh BUILD_DIR PREFIX
set -euo pipefail
build="$1"
prefix="$2"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/mavrelon bin/mavrelon-cli libexec/mavrelon/mavrelon-cli-core libexec/mavrelon/mavrelon-cli-gui share/mavrelon/Velmora.mdb share/mavrelon/avraham1.txt \
         share/applications/org.mavrelon.Mavrelon.desktop share/metainfo/org.mavrelon.Mavrelon.metainfo.xml \
         share/icons/hicolor/scalable/apps/mavrelon.svg share/icons/hicolor/48x48/apps/mavrelon.png \
         share/man/man1/mavrelon.1.gz share/man/man1/mavrelon-cli.1.gz share/doc/mavrelon/copyright; do
  [ -f "$prefix/$f" ] || { echo "FAIL: $f is not installed" >&2; exit 1; }
done
# Only the sample database, its full-text files and nothing of the build besides.
extra=$(ls "$prefix/share/mavrelon" | grep -v -e '^Velmora\.mdb$' -e '\.txt$' || true)
[ -z "$extra" ] || { echo "FAIL: share/mavrelon holds $extra" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/etc"
family=$("$prefix/bin/mavrelon-cli" lookup --type M אברהם | head -n1)
[ "$family" = "קבוצה: אברהם" ] || { echo "FAIL: the installed companion answered '$family'" >&2; exit 1; }
# Answered by the front itself, and through mavrelon-cli-core: the same rows.
db="$prefix/share/mavrelon/Velmora.mdb"
cmp <("$prefix/bin/mavrelon-cli" --db "$db" sources --type M --name אברהם) \
    <("$prefix/libexec/mavrelon/mavrelon-cli-core" --db "$db" sources --type M --name אברהם) \
  || { echo "FAIL: the installed front and mavrelon-cli-core disagree" >&2; exit 1; }
"$prefix/bin/mavrelon-cli" extract --type M --name אברהם --name אברם --source 3 --full-text >/dev/null
# A drawing command goes through the installed mavrelon-cli-gui.
"$prefix/bin/mavrelon-cli" sources --type M --name אברהם --format text | grep -q 'אברהם' \
  || { echo "FAIL: the installed companion did not export text" >&2; exit 1; }
# On a named database the front hands it to mavrelon-cli-gui itself: the same export.
cmp <("$prefix/bin/mavrelon-cli" --db "$db" sources --type M --name אברהם --format rtf) \
    <("$prefix/libexec/mavrelon/mavrelon-cli-core" --db "$db" sources --type M --name אברהם --format rtf) \
  || { echo "FAIL: the installed front and mavrelon-cli-core export different RTF" >&2; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/mavrelon" --version | grep -q '^mavrelon '

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.mavrelon.Mavrelon.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.mavrelon.Mavrelon.metainfo.xml" >/dev/null
fi
if command -v man >/dev/null; then
  for page in mavrelon mavrelon-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: $page.1: $warnings" >&2; exit 1; }
  done
fi
echo "PASS: the installed program is complete and runs"
