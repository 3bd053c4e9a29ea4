#!/usr/bin/env bash
# Builds, then shows a look-up and its sources on the bundled sample database.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
bin="$root/build/bin"
echo "== mavrelon-cli lookup --type M אברהם"
"$bin/mavrelon-cli" lookup --type M "אברהם"
echo
echo "== mavrelon-cli sources --type M --name אברהם --name אברם --format rows"
"$bin/mavrelon-cli" sources --type M --name "אברהם" --name "אברם" --format rows
