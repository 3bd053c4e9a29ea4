#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang 14, AddressSanitizer, UBSan) into build-fuzz
# and runs each for a bounded time, starting from its seed corpus in fuzz/corpus/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET ...]     (default 12 s each, every target)
# FUZZ_PARALLEL=N runs N targets at once (default 1); FUZZ_JOBS=N builds with N jobs
# (default: every processor). Exits non-zero on any finding; the input that made it is
# kept as build-fuzz/findings/TARGET-crash-* (or -leak-, -timeout-).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-12}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_markup fuzz_print_text fuzz_font_style fuzz_codec fuzz_mark_names fuzz_access_import)
fi
parallel="${FUZZ_PARALLEL:-1}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMAVRELON_FUZZ=ON -DMAVRELON_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"

mkdir -p "$build/findings" "$build/logs"
run() {
  local t="$1"
  local work="$build/corpus/$t"
  mkdir -p "$work"
  local seeds=("$root/fuzz/corpus/$t")
  local extra=()
  if [ "$t" = fuzz_access_import ]; then
    # libmdb's own loops on some damaged files run out of memory or time: the programs
    # bound the child that runs the import for that, so here each batch of inputs runs
    # in a child too, and only crashes count. Inputs as large as the samples.
    extra=(-max_len=600000 -fork=1 -ignore_ooms=1 -ignore_timeouts=1 -rss_limit_mb=1024)
    # The public Access samples beside the project are seeds too, read where they lie
    # (they may not be copied into the repository).
    if [ -d "$root/../shared/testdata/mdb" ]; then seeds+=("$root/../shared/testdata/mdb"); fi
  fi
  # New inputs go to the work corpus; the seeds are only read.
  local rc=0
  QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    ${extra[@]+"${extra[@]}"} -artifact_prefix="$build/findings/$t-" "$work" "${seeds[@]}" >"$build/logs/$t.log" 2>&1 \
    || rc=$?
  if [ "$rc" -ne 0 ] && [ "$t" = fuzz_access_import ]; then
    # The forked run exits with its last batch's code, so a timeout or an out-of-memory
    # it was told to ignore can end it: only a crash or a leak it kept is a finding.
    if ! compgen -G "$build/findings/$t-crash-*" >/dev/null && ! compgen -G "$build/findings/$t-leak-*" >/dev/null; then
      rc=0
    fi
  fi
  return "$rc"
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    if ! wait "${pids[0]}"; then failed=1; echo "FINDING in ${names[0]}: see $build/logs/${names[0]}.log"; fi
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then failed=1; echo "FINDING in ${names[$i]}: see $build/logs/${names[$i]}.log"; fi
done

for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' \
         || grep -o '^#[0-9]*:' "$build/logs/$t.log" | tail -1 | tr -d '#:' || echo '?')
  echo "$t: ${runs} executions in ${seconds} s"
done
exit "$failed"
