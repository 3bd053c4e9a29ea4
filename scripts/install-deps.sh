#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Mavrelon need.
# Idempotent; runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libsqlite3-dev
  mdbtools mdbtools-dev libglib2.0-dev
  culmus fonts-liberation2 fonts-dejavu-core
  xvfb xauth imagemagick poppler-utils
  openbox xdotool x11-xkb-utils
  lintian appstream desktop-file-utils file
  libbenchmark-dev
  clang-14 libclang-rt-14-dev util-linux
  python3 sqlite3 paps libx11-dev   # scripts/bench.sh: the generator and the floors, run by hand
  cups cups-client cups-bsd printer-driver-cups-pdf
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
