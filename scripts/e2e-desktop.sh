#!/usr/bin/env bash
# The desktop program end to end on a real X server, as a user works it: type a name,
# Enter, select all spellings, ask for the sources, mark a source, lengthen the extracts,
# open a source's extract window and close it, save the results (all, then the marked
# one only) and compare the saved Windows-1255 bytes with mavrelon-cli's text export of
# the same query; quit. Screenshots on the way, into OUTPUT_DIR.
#
#   scripts/e2e-desktop.sh [PROGRAM_DIR] [OUTPUT_DIR]
#
# PROGRAM_DIR holds mavrelon and mavrelon-cli (default: build/bin; /usr/bin for the
# installed program). The X server is a private Xvfb on a free display (E2E_DISPLAY=:N
# uses that one instead), with openbox for focus. Every wait is for a window, a file or
# a settled screen, never a fixed time. Exit code 77: a tool is missing (skipped).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
out="${2:-$root/build/e2e}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

for tool in Xvfb openbox xdotool setxkbmap import convert iconv cmp; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  import -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for ((n = 0; n < limit; n++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A fresh user: settings, caches and runtime folder of its own.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER

if [[ -n "${E2E_DISPLAY:-}" ]]; then
  export DISPLAY="$E2E_DISPLAY"
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 30 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 30 test -e "$work/wm-ready" || fail "openbox did not start"
fi

# The same screen twice in a row: the program has painted what it was asked to.
settle() {
  import -window root "$work/a.png"
  for ((n = 0; n < 50; n++)); do
    import -window root "$work/b.png"
    cmp -s "$work/a.png" "$work/b.png" && return 0
    mv "$work/b.png" "$work/a.png"
  done
  return 0
}
shot() {
  settle
  cp "$work/a.png" "$out/$1.png"
  echo "screenshot $out/$1.png"
}

# One window by its exact title.
window() {
  timeout 60 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1
}
gone() {
  ! xdotool search --onlyvisible --name "^$1\$"
}
# click WINDOW X Y [REPEAT]: a point of a window, from its top left corner as xdotool
# reports it.
click() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove "$((X + $2))" "$((Y + $3))" click --repeat "${4:-1}" --delay 120 1
}
width_of() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$WIDTH"
}

# Hebrew is typed through a Hebrew keyboard map: xdotool then presses the keys that
# carry the letters instead of remapping a key for each one, which loses letters.
setxkbmap il

# Started from a folder of its own: the program finds its folder wherever it runs from.
cd "$work"
"$bin/mavrelon" >"$out/mavrelon.log" 2>&1 &
app=$!
pids+=($app)
main=$(window 'מערכת Velmora-שאילתא') || fail "the query window did not open"
[[ -n "$main" ]] || fail "the query window did not open"
# --sync waits for the move, which never comes when the window is there already.
timeout 10 xdotool windowmove --sync "$main" 10 60 || true
xdotool windowactivate --sync "$main"

# The name box, the name, Enter; then the select-all and sources buttons. The program
# handles the events in order, so each click lands after the look-up is done.
click "$main" 331 112
xdotool type 'אברהם'
xdotool key Return
click "$main" 555 386   # בחירה
click "$main" 466 386   # מקורות
results=$(window 'מקורות') || fail "the results window did not open"
[[ -n "$results" ]] || fail "the results window did not open"
timeout 10 xdotool windowmove --sync "$results" 630 60 || true
rw=$(width_of "$results")

click "$results" $((rw - 20)) 138   # the number of source 1: marks it
# Extracts of one line (הפחת שורה, from five), then one line longer (הוסף שורה): two
# lines cut some of the sample's passages, so the saved text shows the length.
for n in 1 2 3 4; do click "$results" 167 -2; done
click "$results" 99 -2
shot 1-query-and-results
# The README's picture: the two windows side by side, at three quarters of their size.
bottom() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((Y + HEIGHT))"
}
right=$((630 + rw + 10))
low=$(($(bottom "$main") > $(bottom "$results") ? $(bottom "$main") : $(bottom "$results")))
convert "$out/1-query-and-results.png" -crop "${right}x$((low - 40))+0+44" +repage -resize 75% -colors 128 -strip \
  "$out/query-and-results.png"

click "$results" $((rw / 2)) 335 2  # a double click on the text of source 2
extract=$(window 'תקציר') || fail "the extract window did not open"
[[ -n "$extract" ]] || fail "the extract window did not open"
shot 2-extract
click "$extract" 37 4               # סגור
wait_for 20 gone 'תקציר' || fail "the extract window did not close"

# save NAME: the results window's save button, a file name, Enter; until the file is there.
save() {
  click "$results" 137 52          # שמור
  local dialog
  dialog=$(window 'Save Text file') || fail "the save dialog did not open"
  [[ -n "$dialog" ]] || fail "the save dialog did not open"
  xdotool windowactivate --sync "$dialog"
  setxkbmap us
  xdotool type "$work/$1"
  shot "3-save-$1"
  xdotool key Return
  wait_for 20 test -e "$work/$1" || fail "$1 was not saved"
  wait_for 20 gone 'Save Text file' || fail "the save dialog did not close"
}
save all.txt
setxkbmap il
click "$results" 254 80             # מסומנים בלבד
save marked.txt
shot 4-after-saving

# The same query through the companion: its text export, with the line end the save
# adds, in Windows-1255. The view lays text out in the window's width less its scroll
# bar (14 pixels in the Fusion style) and its margins (12 pixels a side).
query=(sources --type M --name אברהם --name אברם --name אברמל --name אברמקה --name אברמצי
       --format text --lines 2 --width $((rw - 38)))
compare() {
  local saved=$1
  shift
  "$bin/mavrelon-cli" "${query[@]}" "$@" >"$work/cli.txt" || fail "mavrelon-cli failed"
  printf '\r\n' >>"$work/cli.txt"
  iconv -f UTF-8 -t WINDOWS-1255 "$work/cli.txt" >"$work/cli-1255.txt" || fail "the export is not Windows-1255"
  cp "$work/$saved" "$out/$saved"
  cmp "$work/cli-1255.txt" "$work/$saved" || fail "$saved differs from mavrelon-cli's text export"
  grep -q $'\r$' "$work/$saved" || fail "$saved has no CR LF line ends"
}
compare all.txt
compare marked.txt --marked 1
cmp -s "$work/all.txt" "$work/marked.txt" && fail "the marked-only save holds every source"

click "$main" 35 376                # יציאה
wait_for 30 bash -c "! kill -0 $app 2>/dev/null" || fail "the program did not end"
wait "$app" || fail "the program ended with exit code $?"
echo "PASS: the saved results equal mavrelon-cli's export, byte for byte"
