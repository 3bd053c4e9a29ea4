#!/usr/bin/env bash
# Configures and builds into a build folder (default: build). Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
# MAVRELON_JOBS caps the jobs on a shared machine.
cmake --build "$build" --parallel "${MAVRELON_JOBS:-$(nproc)}"
