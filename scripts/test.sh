#!/usr/bin/env bash
# Builds and runs every test. With --sanitize: a second build under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  bash "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DMAVRELON_SANITIZE=ON
else
  build="$root/build"
  # The benchmarks are built too, so that they keep compiling; they are run by hand.
  bash "$root/scripts/build.sh" "$build" -DMAVRELON_BUILD_BENCH=ON
fi
ctest --test-dir "$build" --output-on-failure --parallel "${MAVRELON_JOBS:-$(nproc)}"
