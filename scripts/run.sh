#!/usr/bin/env bash
# Builds, then starts the desktop program on the bundled sample database. Without a
# display it says so and shows a look-up and its sources through mavrelon-cli instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
bin="$root/build/bin"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin/mavrelon"
fi
echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): the desktop program needs one."
echo "Running the headless demonstration on the same database instead."
echo
echo "== mavrelon-cli lookup --type M אברהם"
"$bin/mavrelon-cli" lookup --type M "אברהם"
echo
echo "== mavrelon-cli sources --type M --name אברהם --name אברם --format rows"
"$bin/mavrelon-cli" sources --type M --name "אברהם" --name "אברם" --format rows
