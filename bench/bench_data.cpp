// The look-up and the results document in process, against floors in the same run: the
// same statements stepped through the SQLite C library, and reading the same fields of
// the same rows into one string.
#include "BenchDatabase.h"

#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"
#include "results/ResultsDocument.h"

#include <QCoreApplication>
#include <QFile>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

using namespace mavrelon;

namespace {

// The benchmarks in this file call this before anything else and return when it is false.
// SkipWithError() only marks the run as failed and does not leave the function, so the caller has
// to do that itself.
bool HaveDatabase(benchmark::State &state)
{
    if (bench::DatabasePath().isEmpty() || !QFile::exists(bench::DatabasePath())) {
        state.SkipWithError("set MAVRELON_BENCH_DB to a database made by bench/gen_db.py");
        return false;
    }
    return true;
}

void LookupDataSource(benchmark::State &state)
{
    if (!HaveDatabase(state))
        return;
    // The session is set up before the loop, so the time taken by its construction and
    // SetDatabase() is not measured.
    data::QuerySession session;
    session.SetDatabase(bench::DatabasePath());
    for (auto _ : state)
        benchmark::DoNotOptimize(session.Lookup(QStringLiteral("M"), bench::CommonName(5000)));
}

// The three look-up statements on one open connection, every column of every row read
// as the data source reads it (text as UTF-16).
void LookupSqlite(benchmark::State &state)
{
    if (!HaveDatabase(state))
        return;
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(bench::DatabasePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray name = bench::CommonName(5000).toUtf8();
    // Runs one statement to its end, with "M" as the first parameter and value as the second.
    // SQLITE_STATIC makes SQLite read the caller's bytes without a copy, so value must stay
    // unchanged until the finalize below.
    auto run = [db](const char *sql, const QByteArray &value, QString *first) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, "M", 1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, value.constData(), int(value.size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const QString v = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                    sqlite3_column_bytes(stmt, c));
                // The third column of the first row is the family number that the next two
                // statements search by. SELECT * ties this index to the column order of the Name
                // table.
                if (first && rows == 0 && c == 2)
                    *first = v;
                benchmark::DoNotOptimize(v);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
    };
    for (auto _ : state) {
        // Stays empty when the name has no row, and the other two statements then search for an
        // empty family number.
        QString family;
        // The statements of data/Query.cpp.
        run("SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Name = ? COLLATE NOCASE ORDER BY rowid", name,
            &family);
        const QByteArray num = family.toUtf8();
        run("SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE ORDER BY rowid", num,
            nullptr);
        run("SELECT * FROM Family WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE ORDER BY rowid",
            num, nullptr);
    }
    sqlite3_close_v2(db);
}

// Loads the cards of a name on the first call for that count and hands out the same recordset
// afterwards. The benchmark library may call a benchmark function several times to settle its
// iteration count, and this keeps the load from being repeated. BuildResults and ReadFields share
// the recordset, including its current row.
data::Recordset &Sources(int cards)
{
    static QHash<int, data::DataSource *> sources;
    // A new key gives a null pointer here, and the assignment below fills the hash entry itself
    // through this reference.
    data::DataSource *&source = sources[cards];
    if (!source) {
        source = new data::DataSource;
        source->SetDatabaseName(bench::DatabasePath());
        source->SetRecordSource(data::SourcesQuery(QStringLiteral("M"), {bench::CommonName(cards)}, {}, {}));
        source->Refresh();
    }
    return source->recordset();
}

void BuildResults(benchmark::State &state)
{
    if (!HaveDatabase(state))
        return;
    data::Recordset &rs = Sources(int(state.range(0)));
    const QStringList names = {bench::CommonName(int(state.range(0)))};
    for (auto _ : state)
        benchmark::DoNotOptimize(results::BuildResultsDocument(rs, names, true));
}

// The floor for BuildResults: the same recordset walked once for each iteration, with three text
// fields of each row appended to a string.
void ReadFields(benchmark::State &state)
{
    if (!HaveDatabase(state))
        return;
    data::Recordset &rs = Sources(int(state.range(0)));
    for (auto _ : state) {
        QString all;
        // MoveFirst() is needed on each pass, because the pass before left the shared recordset at
        // its end.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            all += data::GetFieldText(rs, QStringLiteral("Name"));
            all += data::GetFieldText(rs, QStringLiteral("Point_To_Place"));
            all += data::GetFieldText(rs, QStringLiteral("Text"));
        }
        benchmark::DoNotOptimize(all);
    }
}

} // namespace

BENCHMARK(LookupDataSource)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupSqlite)->Unit(benchmark::kMicrosecond);
// The arguments must be counts that CommonName() knows. Another number would fall to its default,
// the name with 500 cards, and the result would carry a wrong label.
BENCHMARK(BuildResults)->Name("BuildResultsDocument")->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadFields)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// Written out rather than left to BENCHMARK_MAIN, so that a Qt application object exists while the
// benchmarks run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
