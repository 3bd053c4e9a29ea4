#!/usr/bin/env bash
# Runs the benchmarks against their floors and prints the table (by hand, not in CI):
#   bash scripts/bench.sh [BUILD_DIR]      (default: build)
# Configures the build folder with the benchmarks, builds it, makes the large database
# once (bench/gen_db.py, into BUILD_DIR/bench/db) and times every row. BENCH_RUNS sets
# the runs per row (default 11); BENCH_DISPLAY the X display number of the private
# Xvfb that the launch row uses (default :97). The import row reads the largest Access
# file in ../shared/testdata/mdb when there is one, and the build's Jet 4 fixture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DMAVRELON_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --parallel "${BENCH_JOBS:-8}" >/dev/null

db="$build/bench/db/Velmora.mdb"
if [ ! -f "$db" ]; then
  mkdir -p "$(dirname "$db")"
  python3 "$root/bench/gen_db.py" "$db"
fi

display="${BENCH_DISPLAY:-:97}"
xvfb=""
if command -v Xvfb >/dev/null && [ -x "$build/bench/bench_launch" ]; then
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
else
  display=""
fi
# The largest public Access sample, when the test data is beside the repository.
access="$(ls -S "$root"/../shared/testdata/mdb/*.mdb 2>/dev/null | head -1 || true)"
python3 "$root/bench/run_bench.py" --build "$build" --db "$db" --runs "${BENCH_RUNS:-11}" \
  ${display:+--display "$display"} ${access:+--access "$access"}
