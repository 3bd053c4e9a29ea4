#!/usr/bin/env python3
"""Times the programs on a large database against their floors, in one run; prints a table.

    python3 bench/run_bench.py --build BUILD --db DATABASE [--runs N] [--display :N]

Every row runs the work and its floor alternately, N times each, and reports both
medians and their ratio; memory is the peak resident size of the process. The
in-process benchmarks (Google Benchmark) are run the same way and reported as ratios
of their medians. Called by scripts/bench.sh.
"""
import argparse
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

COMMON = {5000: "אברהם", 2000: "יצחק", 1000: "יעקב", 500: "משה"}


def run_once(argv, env, stdout=subprocess.DEVNULL, stdin=None):
    """(seconds, peak resident KiB) of one process, which must succeed."""
    start = time.perf_counter()
    proc = subprocess.Popen(argv, env=env, stdout=stdout, stderr=subprocess.PIPE, stdin=stdin)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    proc.stderr.close()
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(argv), err))
    return elapsed, usage.ru_maxrss


class Pair:
    """Medians of a work and its floor, measured alternately."""

    def __init__(self, runs, work, floor, env, work_stdin=None, floor_stdin=None):
        self.work_t, self.work_m, self.floor_t, self.floor_m = [], [], [], []
        for _ in range(runs):
            for argv, stdin, times, mems in ((work, work_stdin, self.work_t, self.work_m),
                                              (floor, floor_stdin, self.floor_t, self.floor_m)):
                if argv is None:
                    continue
                f = open(stdin, "rb") if stdin else None
                t, m = run_once(argv, env, stdin=f)
                if f:
                    f.close()
                times.append(t)
                mems.append(m)

    @property
    def work(self):
        return statistics.median(self.work_t)

    @property
    def floor(self):
        return statistics.median(self.floor_t)

    @property
    def work_peak(self):
        return max(self.work_m)


def ms(seconds):
    if seconds < 0.001:
        return "%.0f µs" % (seconds * 1e6)
    if seconds < 0.02:
        return "%.1f ms" % (seconds * 1000)
    return "%.0f ms" % (seconds * 1000) if seconds < 10 else "%.1f s" % seconds


def sql_literal(value):
    return "'" + value.replace("'", "''") + "'"


def sources_sql(name):
    # The statement the program sends for one spelling of type M, with its values inline
    # (data/Query.cpp: keep the two alike).
    return ("SELECT Card.Num AS Num, Card.Point_To_Place AS Point_To_Place, Card.File_Name AS File_Name, "
            "Card.Text AS Text, Book.Name AS Name, Book.SugSefer AS SugSefer, Book.Author AS Author, "
            "Book.EzorSefer AS EzorSefer, Book.Bibliographic AS Bibliographic "
            "FROM Card INNER JOIN Book ON Card.Book_Num = Book.Num "
            "WHERE Card.Num IN (SELECT Card_Num FROM NameCard WHERE Type = 'M' COLLATE NOCASE "
            "AND Name COLLATE NOCASE IN (%s)) "
            "ORDER BY Book.IndexCounter, Card.Num;" % sql_literal(name))


def lookup_sql(db, name):
    with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as c:
        family = c.execute("SELECT Family_Num FROM Name WHERE Type = 'M' AND Name = ? ORDER BY rowid",
                           (name,)).fetchone()[0]
    return ("SELECT * FROM Name WHERE Type = 'M' COLLATE NOCASE AND Name = %s COLLATE NOCASE ORDER BY rowid; "
            "SELECT * FROM Name WHERE Type = 'M' COLLATE NOCASE AND Family_Num = %s COLLATE NOCASE ORDER BY rowid; "
            "SELECT * FROM Family WHERE Type = 'M' COLLATE NOCASE AND Family_Num = %s COLLATE NOCASE ORDER BY rowid;"
            % (sql_literal(name), sql_literal(family), sql_literal(family)))


def passage_bytes(db, name):
    with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as c:
        return c.execute("SELECT SUM(LENGTH(CAST(Text AS BLOB))) FROM Card WHERE Num IN "
                         "(SELECT Card_Num FROM NameCard WHERE Type = 'M' AND Name = ?)", (name,)).fetchone()[0]


def one_card_name(db):
    with sqlite3.connect("file:%s?mode=ro" % db, uri=True) as c:
        return c.execute("SELECT Name FROM NameCard WHERE Type = 'M' GROUP BY Name HAVING COUNT(*) = 1 "
                         "ORDER BY Name LIMIT 1").fetchone()[0]


def google_benchmark(binary, env, runs, name_filter):
    """Median real time (seconds) of each benchmark in `binary`."""
    out = subprocess.run([binary, "--benchmark_filter=" + name_filter, "--benchmark_repetitions=%d" % runs,
                          "--benchmark_format=json", "--benchmark_report_aggregates_only=true"],
                         env=env, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    result = {}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            result[b["run_name"]] = b["real_time"] * scale[b["time_unit"]]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--db", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--display", default="")
    parser.add_argument("--quick", action="store_true", help="fewer runs for the slow rows")
    parser.add_argument("--access", help="an Access file for the import row (the largest public sample)")
    args = parser.parse_args()

    build = os.path.abspath(args.build)
    db = os.path.abspath(args.db)
    cli = os.path.join(build, "bin", "mavrelon-cli")
    work = tempfile.mkdtemp(prefix="mavrelon-bench-")
    env = dict(os.environ)
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["XDG_RUNTIME_DIR"] = os.path.join(work, "runtime")
    os.mkdir(env["XDG_RUNTIME_DIR"], 0o700)
    env.pop("DISPLAY", None)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["MAVRELON_BENCH_DB"] = db
    runs = args.runs
    slow_runs = max(3, runs // 3) if args.quick else max(5, runs // 2)

    def source_args(n, fmt, *extra):
        return [cli, "--db", db, "sources", "--type", "M", "--name", COMMON[n], "--format", fmt] + list(extra)

    rows = []   # (work, today, floor name, floor, ratio, target, note)

    def add(label, pair, floor_label, target, note=""):
        rows.append((label, ms(pair.work), floor_label, ms(pair.floor), "%.2f×" % (pair.work / pair.floor), target,
                     note))

    print("cores: %d, runs: %d (slow rows %d), database: %s" % (os.cpu_count(), runs, slow_runs, db), flush=True)

    p = Pair(runs, [cli, "--db", db, "lookup", "--type", "M", COMMON[5000]],
             ["sqlite3", "-readonly", db, lookup_sql(db, COMMON[5000])], env)
    add("`mavrelon-cli lookup`", p, "`sqlite3` CLI, the same three statements", "≤ 1.5×")

    rows_pair = Pair(runs, source_args(5000, "rows"), ["sqlite3", "-readonly", db, sources_sql(COMMON[5000])], env)
    add("`sources --format rows`, 5,000 cards", rows_pair, "`sqlite3` CLI, the same statement", "≤ 1.3×")

    text_1000 = os.path.join(work, "text-1000.txt")
    with open(text_1000, "wb") as f:
        subprocess.run(source_args(1000, "text"), env=env, check=True, stdout=f)
    tiny = one_card_name(db)
    bytes_5000 = passage_bytes(db, COMMON[5000])

    def startup_peak(fmt, *extra):
        argv = [cli, "--db", db, "sources", "--type", "M", "--name", tiny, "--format", fmt] + list(extra)
        return min(run_once(argv, env)[1] for _ in range(3))

    def peak_note(pair, fmt, *extra):
        base = startup_peak(fmt, *extra)
        above = (pair.work_peak - base) * 1024
        return "peak %.0f MiB, %.1f× the passages' %.1f MiB above start-up" % (
            pair.work_peak / 1024, above / bytes_5000, bytes_5000 / 2**20)

    for fmt, target in (("markup", "≤ 1.5×"), ("text", "≤ 2.5×"), ("rtf", "≤ 3×")):
        p = Pair(runs, source_args(5000, fmt), source_args(5000, "rows"), env)
        add("`--format %s`, 5,000" % fmt, p, "rows", target, peak_note(p, fmt) if fmt == "rtf" else "")

    pdf = os.path.join(work, "out.pdf")
    p = Pair(slow_runs, source_args(1000, "pdf", "--output", pdf), ["paps", text_1000], env)
    pages = subprocess.run(["pdfinfo", pdf], stdout=subprocess.PIPE, text=True).stdout
    pages = next((l.split()[-1] for l in pages.splitlines() if l.startswith("Pages:")), "?")
    add("`--format pdf`, 1,000 cards (%s pages)" % pages, p, "`paps` on the plain text of the same results",
        "< 1.0×")
    pdf_1000 = p.work
    p5 = Pair(slow_runs, source_args(5000, "pdf", "--output", pdf), None, env)
    rows.append(("`--format pdf`, 5,000", ms(p5.work), "1,000 cards", ms(pdf_1000),
                 "%.2f× (5× is linear)" % (p5.work / pdf_1000), "linear",
                 peak_note(p5, "pdf", "--output", os.path.join(work, "tiny.pdf"))))

    view = os.path.join(build, "bench", "bench_vorozuve")
    if os.path.exists(view):
        t = google_benchmark(view, env, runs, "OpenView/5000|ScrollPage/5000|PlainTextOpen/5000")
        rows.append(("the view opening 5,000 sources", ms(t["OpenView/5000"]),
                     "`QPlainTextEdit::setPlainText` + first paint", ms(t["PlainTextOpen/5000"]),
                     "%.2f×" % (t["OpenView/5000"] / t["PlainTextOpen/5000"]), "≤ 1.1×",
                     "page down %s, %.2f× the floor (≤ 0.6×)" % (
                         ms(t["ScrollPage/5000"]), t["ScrollPage/5000"] / t["PlainTextOpen/5000"])))

    # The Access import against mdb-export of the same tables to /dev/null.
    samples = [(args.access, ["--all-tables"], "all tables")] if args.access and os.path.exists(args.access) else []
    jet4 = os.path.join(build, "testdata", "jet4", "Velmora.mdb")
    if os.path.exists(jet4):
        samples.append((jet4, [], "the five tables"))
    for mdb, extra, what in samples:
        tables = subprocess.run(["mdb-tables", "-1", mdb], stdout=subprocess.PIPE, text=True, check=True).stdout.split("\n")
        tables = [t for t in tables if t and (extra or t in ("Name", "Family", "Book", "Card", "NameCard"))]
        export = "for t in \"$@\"; do mdb-export %s \"$t\" || exit 1; done > /dev/null" % sql_literal(mdb)
        out = os.path.join(work, "import.sqlite")
        p = Pair(slow_runs, [cli, "import-mdb", mdb, out] + extra, ["sh", "-c", export, "sh"] + tables, env)
        name = "the Jet 4 fixture" if mdb == jet4 else os.path.basename(mdb)
        add("`import-mdb`, %s (%s, %d KiB)" % (name, what, os.path.getsize(mdb) // 1024),
            p, "`mdb-export` of the same tables", "≤ 1.0×")

    launcher = os.path.join(build, "bench", "bench_launch")
    if args.display and os.path.exists(launcher):
        xenv = dict(env)
        xenv.pop("QT_QPA_PLATFORM")
        xenv["DISPLAY"] = args.display
        app = os.path.join(build, "bin", "mavrelon")
        minimal = os.path.join(build, "bench", "bench_minimal_window")
        title = "שאילתא"   # the query window's title; the splash before it has another
        shown, floor = [], []
        for _ in range(runs):
            for argv, times in (([launcher, title, app], shown), ([launcher, "minimal", minimal], floor)):
                out = subprocess.run(argv, env=xenv, stdout=subprocess.PIPE, text=True, check=True).stdout
                times.append(float(out.strip()) / 1000)
        w, f = statistics.median(shown), statistics.median(floor)
        rows.append(("desktop program, launch to query window shown", ms(w), "minimal Qt Widgets window", ms(f),
                     "%.2f×" % (w / f), "≤ 1.3×", ""))

    data = os.path.join(build, "bench", "bench_data")
    if os.path.exists(data):
        t = google_benchmark(data, env, runs, ".")
        rows.append(("look-up through `DataSource` (in process)", ms(t["LookupDataSource"]),
                     "the same statements stepped through the SQLite C library", ms(t["LookupSqlite"]),
                     "%.2f×" % (t["LookupDataSource"] / t["LookupSqlite"]), "≤ 1.2×", ""))
        rows.append(("`BuildResultsDocument`, 5,000 sources (in process)", ms(t["BuildResultsDocument/5000"]),
                     "reading the same fields into one string", ms(t["ReadFields/5000"]),
                     "%.2f×" % (t["BuildResultsDocument/5000"] / t["ReadFields/5000"]), "≤ 2×",
                     "500 sources: %.2f×" % (t["BuildResultsDocument/500"] / t["ReadFields/500"])))

    print()
    print("| work | today | floor | floor time | ratio | target | notes |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")

    # How the cost grows with the number of sources.
    print()
    print("| sources | markup | text | rtf | pdf |")
    print("|---|---|---|---|---|")
    per = {}
    for n in (500, 1000, 2000, 5000):
        cells = []
        for fmt in ("markup", "text", "rtf", "pdf"):
            extra = ["--output", pdf] if fmt == "pdf" else []
            times = [run_once(source_args(n, fmt, *extra), env)[0] for _ in range(slow_runs if fmt == "pdf" else 3)]
            per.setdefault(fmt, []).append((n, statistics.median(times)))
            cells.append(ms(statistics.median(times)))
        print("| %d | %s |" % (n, " | ".join(cells)), flush=True)
    print()
    for fmt, points in per.items():
        (n0, t0), (n1, t1) = points[0], points[-1]
        print("%s: %.3f ms per source from %d to %d (%.2f× the time for %.0f× the sources)"
              % (fmt, (t1 - t0) / (n1 - n0) * 1000, n0, n1, t1 / t0, n1 / n0))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
