#!/usr/bin/env bash
# Prints a two-page sample through the system's default printer, end to end: a private
# CUPS scheduler with a cups-pdf queue as the default printer, mavrelon-cli printing to
# it through the Qt printer device, and the PDF that the queue wrote.
#
#   scripts/cups-print-test.sh [BUILD_DIR]     (default: build)
#
# Needs root, cupsd, lpadmin and the cups-pdf backend (scripts/install-deps.sh installs
# them). Where any is missing, or a scheduler is already running (a live system whose
# printers are not ours to change), it says SKIP and exits 0. It stops the scheduler it
# started, by its PID, and removes the queue it added, whatever happens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
cli="$build/bin/mavrelon-cli"

# lpstat -r exits 0 either way; only its words tell.
scheduler_up() { lpstat -r 2>/dev/null | grep -q '^scheduler is running'; }
skip() { echo "SKIP: $*"; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$cli" ] || fail "$cli is not built"
[ "$(id -u)" = 0 ] || skip "needs root to run a scheduler"
[ -x /usr/sbin/cupsd ] || skip "cupsd is not installed"
command -v lpadmin >/dev/null && command -v lpstat >/dev/null || skip "the CUPS client tools are not installed"
[ -e /usr/lib/cups/backend/cups-pdf ] || skip "the cups-pdf backend is not installed"
command -v pdfinfo >/dev/null || skip "pdfinfo is not installed"
if scheduler_up; then
  skip "a CUPS scheduler is already running"
fi

work="$(mktemp -d)"
cupsd_pid=""
added_queue=0
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    if [ "$added_queue" = 1 ]; then
      lpadmin -x PDF >/dev/null 2>&1 || true
    fi
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

grep -q '^<\(Default\)\?Printer PDF>' /etc/cups/printers.conf 2>/dev/null || added_queue=1

/usr/sbin/cupsd -f >"$work/cupsd.log" 2>&1 &
cupsd_pid=$!
for _ in $(seq 1 60); do
  scheduler_up && break
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd stopped: $(cat "$work/cupsd.log")"
  sleep 0.5
done
scheduler_up || fail "the scheduler did not start"

lpadmin -p PDF -v cups-pdf:/ -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -E
lpadmin -d PDF

# Where cups-pdf puts the jobs of this user: ~/PDF of the account that submits.
user_home="$(getent passwd "$(id -un)" | cut -d: -f6)"
outdirs=("${HOME:-$user_home}/PDF" "$user_home/PDF")
stamp="$work/stamp"
touch "$stamp"
sleep 1

# Sixty right-to-left lines of 18 points: more than one page on any common paper.
{
  printf 'Results\r\n0\r\n'
  for i in $(seq 1 60); do
    printf '*HEBREW*\r\n00שורה מספר %s\r\n*HARDCR*\r\n' "$i"
  done
  printf '*HEBREW*\r\n'
} >"$work/sample.txt"

"$cli" print-trace --printer --heading --typed-name 'יוסף' --family-type M \
  --list-name 'יוסף' --list-name 'יוסי' --selected-name 'יוסף' "$work/sample.txt" >"$work/trace.txt" \
  || fail "mavrelon-cli could not print"
pages_expected=$(( $(grep -c '^page$' "$work/trace.txt" || true) + 1 ))

# The job is done when the queue is empty, not when a file appears.
for _ in $(seq 1 120); do
  [ -z "$(lpstat -o PDF 2>/dev/null)" ] && break
  sleep 0.5
done
[ -z "$(lpstat -o PDF 2>/dev/null)" ] || fail "the job is still queued"

pdf=""
for d in "${outdirs[@]}"; do
  [ -d "$d" ] || continue
  found="$(find "$d" -maxdepth 1 -name '*.pdf' -newer "$stamp" -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)"
  [ -n "$found" ] && pdf="$found" && break
done
[ -n "$pdf" ] || fail "no PDF from the queue in ${outdirs[*]}"

pages="$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')"
[ "$pages" = "$pages_expected" ] || fail "$pdf has $pages pages, the engine printed $pages_expected"
echo "PASS: $pdf, $pages pages"
rm -f "$pdf"
