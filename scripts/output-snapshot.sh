#!/usr/bin/env bash
# Writes what the companion prints for a fixed set of commands into OUT_DIR, one file a
# command (standard output, standard error and exit code), and every PDF page as a PNG,
# so that two builds can be compared byte for byte with `diff -r`:
#   bash scripts/output-snapshot.sh BUILD_DIR DB OUT_DIR [NAME_M NAME_M2]
# NAME_M/NAME_M2 are two men's spellings to query (default: the sample's אברהם and אברם).
set -uo pipefail
build="$1"; db="$2"; out="$3"
m1="${4:-אברהם}"; m2="${5:-אברם}"
cli="$build/bin/mavrelon-cli"
mkdir -p "$out"
n=0
run() {   # run NAME ARGS...
  local name="$1"; shift
  "$cli" --db "$db" "$@" >"$out/$name.out" 2>"$out/$name.err" </dev/null
  echo "$?" >"$out/$name.rc"
  n=$((n + 1))
}
both=(--type M --name "$m1" --name "$m2")
run lookup lookup --type M "$m1"
run lookup-f lookup --type F "$m1"
run lookup-suggest lookup --suggest --type M "${m1}ל"
run lookup-spaces lookup --type M "  $m1  "
run complete complete --type M "${m1:0:1}"
run names-m names --type M
run names-f names --type F
run books books
for fmt in rows markup text rtf print; do
  run "sources-$fmt" sources "${both[@]}" --format "$fmt"
  run "sources-$fmt-one" sources --type M --name "$m1" --format "$fmt"
done
run sources-rows-filtered sources "${both[@]}" --kind S --community A
for lines in 1 3 40; do
  for width in 200 500 900; do
    run "sources-text-l$lines-w$width" sources "${both[@]}" --format text --lines "$lines" --width "$width"
    run "sources-rtf-l$lines-w$width" sources "${both[@]}" --format rtf --lines "$lines" --width "$width"
  done
done
run sources-text-marked sources "${both[@]}" --format text --marked 1,3
run sources-print-narrow sources "${both[@]}" --format print --print-width 3000
run extract extract "${both[@]}" --source 2
run extract-full extract "${both[@]}" --source 2 --full-text
run bibliography bibliography "${both[@]}" --source 1
run mark mark --name "$m1"
"$cli" --db "$db" sources "${both[@]}" --format markup >"$out/markup.in" 2>/dev/null
for fmt in text rtf print; do
  "$cli" --db "$db" render --format "$fmt" --width 400 <"$out/markup.in" >"$out/render-$fmt.out" 2>"$out/render-$fmt.err"
  echo "$?" >"$out/render-$fmt.rc"
done
"$cli" --db "$db" sources "${both[@]}" --format print >"$out/print.in" 2>/dev/null
"$cli" --db "$db" print-trace --heading --typed-name "$m1" --family-type M "$out/print.in" >"$out/print-trace.out" 2>"$out/print-trace.err"
echo "$?" >"$out/print-trace.rc"
for spec in "pdf:${both[*]}" "pdf-one:--type M --name $m1"; do
  name="${spec%%:*}"; args="${spec#*:}"
  # shellcheck disable=SC2086
  "$cli" --db "$db" sources $args --format pdf --output "$out/$name.pdf" >"$out/$name.out" 2>"$out/$name.err"
  echo "$?" >"$out/$name.rc"
  if [ -f "$out/$name.pdf" ]; then
    pdftoppm -r 60 -png "$out/$name.pdf" "$out/$name-page"
    pdftotext "$out/$name.pdf" "$out/$name.txt"
    rm -f "$out/$name.pdf"   # its bytes carry a date; the pages and text are compared
  fi
done
echo "$n commands and the PDFs written to $out" >&2
