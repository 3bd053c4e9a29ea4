// Completion as the user types and the nearest spellings after a failed look-up, on a
// Name table of 200,000 spellings of one type, against floors measured in the same run:
// the same completion statement stepped through the SQLite C library, and one pass that
// reads every spelling's form.
//
// The table is built here from Hebrew syllables with a fixed seed. To measure another
// database instead (for instance one written by bench/gen_db.py), set
// MAVRELON_BENCH_DB=FILE (and MAVRELON_BENCH_TYPE=M or F, M by default).
#include "data/NameSearch.h"
#include "data/QuerySession.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace mavrelon::data;
using namespace Qt::StringLiterals;

namespace {

// Distinct spellings in the generated table. At ten to a family they make 20,000 families.
constexpr int Spellings = 200000;
constexpr int Samples = 200;

// What the benchmarks here share, made once by TheBench(). The folder of dir is removed when dir
// is destroyed, so a generated database lasts only as long as this object. samples and misspelt
// run in parallel: misspelt[i] comes from samples[i], and Nearest relies on that to count its
// hits.
struct Bench {
    QTemporaryDir dir;
    QString path;
    QString type = u"M"_s;
    QStringList samples;    // spellings of the table, typed letter by letter
    QStringList misspelt;   // the same with one change each
};

// One of 21 consonants and one of eight vowel spellings. Two of the eight are empty, so about a
// quarter of the syllables have no vowel letter.
QString Syllable(QRandomGenerator &rnd)
{
    static const QString onsets = u"אבגדהזחטיכלמנסעפצקרשת"_s;
    static const QStringList vowels = {QString(), QString(), u"י"_s, u"ו"_s, u"א"_s, u"ע"_s, u"יי"_s, u"וו"_s};
    return onsets.at(rnd.bounded(int(onsets.size()))) + vowels.at(rnd.bounded(int(vowels.size())));
}

// Gives a closing כ, מ, נ, פ or צ its final shape and leaves other letters as they are. It must be
// applied to the whole word, not to each syllable, or final letters would appear in the middle.
QString FinalForm(QString s)
{
    static const QHash<QChar, QChar> finals = {
        {u'כ', u'ך'}, {u'מ', u'ם'}, {u'נ', u'ן'}, {u'פ', u'ף'}, {u'צ', u'ץ'}};
    if (!s.isEmpty())
        s.back() = finals.value(s.back(), s.back());
    return s;
}

// Spells the word letter by letter, so משה becomes "Mshh".
QString Latin(const QString &s)
{
    // The position of a letter here is its index in latin below, so both lists must keep the same
    // order and the same 27 entries. A character that is not listed passes through unchanged.
    static const QString hebrew = u"אבגדהוזחטיכךלמםנןסעפףצץקרשת"_s;
    static const QStringList latin = {u"a"_s, u"b"_s, u"g"_s, u"d"_s, u"h"_s, u"o"_s, u"z"_s, u"ch"_s, u"t"_s,
                                      u"i"_s, u"k"_s, u"k"_s, u"l"_s, u"m"_s, u"m"_s, u"n"_s, u"n"_s, u"s"_s,
                                      u"e"_s, u"p"_s, u"f"_s, u"tz"_s, u"tz"_s, u"k"_s, u"r"_s, u"sh"_s, u"t"_s};
    QString out;
    for (const QChar c : s) {
        const qsizetype i = hebrew.indexOf(c);
        out += i >= 0 ? latin.at(i) : QString(c);
    }
    if (!out.isEmpty())
        out[0] = out[0].toUpper();
    return out;
}

// Makes one random edit: an inserted י, a removed letter, a replaced letter, or two neighbours
// swapped. s must not be empty, since a position in it is drawn first. The result can equal s,
// when the new letter is the old one or both neighbours are the same.
QString Misspell(const QString &s, QRandomGenerator &rnd)
{
    QString out = s;
    const int at = rnd.bounded(int(out.size()));
    switch (rnd.bounded(4)) {
    case 0: out.insert(at, u'י'); break;
    case 1: out.remove(at, 1); break;
    case 2: out[at] = u"אבגדהזחטכלמנסעפצקרשת"_s.at(rnd.bounded(20)); break;
    default:
        // The last letter has no right-hand neighbour to swap with, so an א is added instead.
        if (at + 1 < out.size())
            std::swap(out[at], out[at + 1]);
        else
            out.append(u'א');
    }
    return out;
}

// sqlite3_exec() runs all the statements in sql in turn and stops at the first error, so the whole
// schema script can go through one call.
bool Exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool BuildTable(Bench &b)
{
    b.path = b.dir.filePath(u"Velmora.mdb"_s);
    QFile schemaFile(QStringLiteral(MAVRELON_SOURCE_DIR "/sampledata/schema.sql"));
    if (!schemaFile.open(QIODevice::ReadOnly))
        return false;
    const QByteArray schema = schemaFile.readAll();
    sqlite3 *db = nullptr;
    // The conditions run from left to right and stop at the first failure. The BEGIN puts the
    // 220,000 inserts below into one transaction; without it SQLite would commit each row by
    // itself, which is far slower.
    if (sqlite3_open(QFile::encodeName(b.path).constData(), &db) != SQLITE_OK || !Exec(db, schema.constData())
        || !Exec(db, "BEGIN")) {
        // sqlite3_open() normally hands back a connection even when it fails, so it is closed on
        // this path too.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt *name = nullptr;
    sqlite3_stmt *family = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Name VALUES (?, 'M', ?, ?)", -1, &name, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Family VALUES ('M', ?, ?)", -1, &family, nullptr);
    QRandomGenerator rnd(17);
    QSet<QString> taken;
    int familyNum = 0;
    QString first;
    // n advances only when a spelling is stored. A duplicate is drawn again, so the table ends
    // with exactly Spellings different names.
    for (int n = 0; n < Spellings;) {
        QString s;
        // Two to four syllables.
        for (int k = 2 + rnd.bounded(3); k > 0; --k)
            s += Syllable(rnd);
        // Done before the duplicate check, so that the set compares words in the form in which
        // they are stored.
        s = FinalForm(s);
        if (taken.contains(s))
            continue;
        taken.insert(s);
        // Every tenth stored spelling opens a new family and is its title: n = 0 starts family 1,
        // n = 10 starts family 2. The nine that follow get the same number.
        if (n % 10 == 0) {
            ++familyNum;
            first = s;
            const QByteArray num = QByteArray::number(familyNum);
            const QByteArray title = s.toUtf8();
            sqlite3_bind_text(family, 1, num.constData(), int(num.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(family, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
            sqlite3_step(family);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(family);
        }
        const QByteArray text = s.toUtf8();
        const QByteArray num = QByteArray::number(familyNum);
        const QByteArray latin = Latin(s).toUtf8();
        sqlite3_bind_text(name, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(name, 2, num.constData(), int(num.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(name, 3, latin.constData(), int(latin.size()), SQLITE_TRANSIENT);
        sqlite3_step(name);
        sqlite3_reset(name);
        ++n;
    }
    sqlite3_finalize(name);
    sqlite3_finalize(family);
    const bool ok = Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// Draws Samples spellings, possibly with repeats, and a misspelt partner for each. It returns
// false if the query fails or the type has no spellings. The fixed seed and the order by rowid
// give the same samples on every run over the same database.
bool PickSamples(Bench &b)
{
    DataSource source;
    source.SetDatabaseName(b.path);
    source.SetRecordSource({u"SELECT Name FROM Name WHERE Type = ? ORDER BY rowid"_s, {b.type}});
    if (!source.Refresh() || source.recordset().RecordCount() == 0)
        return false;
    QRandomGenerator rnd(5);
    Recordset &rs = source.recordset();
    for (int i = 0; i < Samples; ++i) {
        // Move() counts from the current row, so going to the first row makes the random number a
        // position in the whole table.
        rs.MoveFirst();
        rs.Move(rnd.bounded(int(rs.RecordCount())));
        const QString s = GetFieldText(rs, u"Name"_s);
        b.samples.append(s);
        b.misspelt.append(Misspell(s, rnd));
    }
    return true;
}

// The first call builds or opens the database and later calls return the same object. Callers ask
// for it before their timing loop, which keeps this work out of the results. Both failures end the
// process, so no benchmark sees a Bench without samples.
Bench &TheBench()
{
    static Bench *bench = [] {
        auto *b = new Bench;
        const QString given = qEnvironmentVariable("MAVRELON_BENCH_DB");
        if (!given.isEmpty()) {
            b->path = given;
            // The type is read only along with a given database, because the generated table holds
            // type M alone.
            if (!qEnvironmentVariableIsEmpty("MAVRELON_BENCH_TYPE"))
                b->type = qEnvironmentVariable("MAVRELON_BENCH_TYPE");
        } else if (!BuildTable(*b)) {
            qFatal("cannot build the benchmark database");
        }
        if (!PickSamples(*b))
            qFatal("the benchmark database has no spellings");
        return b;
    }();
    return *bench;
}

// Every prefix of every sample, as the list is asked for at each keystroke.
QStringList Keystrokes(int length)
{
    QStringList prefixes;
    for (const QString &s : TheBench().samples) {
        if (length > 0) {
            // Shorter spellings are left out, as left() would return them whole and mix in
            // prefixes of another length. For a spelling of four letters, length 2 gives one
            // prefix and length 0 gives four.
            if (s.size() >= length)
                prefixes.append(s.left(length));
        } else {
            for (qsizetype n = 1; n <= s.size(); ++n)
                prefixes.append(s.left(n));
        }
    }
    return prefixes;
}

// Arg: the prefix length, 0 for every length as a whole name is typed.
void Complete(benchmark::State &state)
{
    Bench &b = TheBench();
    const QStringList prefixes = Keystrokes(int(state.range(0)));
    NameSearch search(b.path);
    QStringList spellings;
    qsizetype i = 0;
    for (auto _ : state) {
        // The remainder goes round the prefixes again when there are more iterations than
        // keystrokes.
        search.Complete(b.type, prefixes.at(i++ % prefixes.size()), spellings);
        benchmark::DoNotOptimize(spellings);
    }
    state.counters["keystrokes"] = double(prefixes.size());
}

// The floor: the same statement prepared, bound and stepped through the C library.
void CompleteFloor(benchmark::State &state)
{
    Bench &b = TheBench();
    const QStringList prefixes = Keystrokes(int(state.range(0)));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(b.path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray type = b.type.toUtf8();
    DataSource source;
    source.SetDatabaseName(b.path);
    NameCollation collation = NameCollation::Binary;
    // Read once before the loop. The statement and its upper bound are both made from this
    // collation, so they have to be given the same one.
    ReadNameCollation(source, collation);
    qsizetype i = 0;
    for (auto _ : state) {
        const QString prefix = prefixes.at(i++ % prefixes.size());
        const Query q = CompletionQuery(b.type, prefix, CompletionLimit, collation);
        const QByteArray sql = q.sql.toUtf8();
        const QByteArray low = prefix.toUtf8();
        const QByteArray high = PrefixSuccessor(prefix, collation).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        // The four values are bound in order: type, lower bound, upper bound, row limit. The byte
        // arrays are not copied and live until the end of the iteration, after the finalize.
        sqlite3_bind_text(stmt, 1, type.constData(), int(type.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, low.constData(), int(low.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, high.constData(), int(high.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 4, CompletionLimit);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

void Nearest(benchmark::State &state)
{
    Bench &b = TheBench();
    NameSearch search(b.path);
    QList<NearSpelling> found;
    search.Nearest(b.type, b.misspelt.first(), found);   // builds the index, once
    qsizetype i = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        const qsizetype k = i++ % b.misspelt.size();
        search.Nearest(b.type, b.misspelt.at(k), found);
        // Adds one for a suggestion that equals the sample. If 150 of 200 iterations find it, the
        // counter below shows 0.75.
        for (const NearSpelling &s : std::as_const(found))
            hits += s.name == b.samples.at(k);
        benchmark::DoNotOptimize(found);
    }
    // How often the spelling before the change is among the suggestions.
    state.counters["found"] = double(hits) / double(state.iterations());
}

// The floor of the nearness search: reading every spelling's form once.
void NearestFloor(benchmark::State &state)
{
    Bench &b = TheBench();
    DataSource source;
    source.SetDatabaseName(b.path);
    source.SetRecordSource({u"SELECT Name FROM Name WHERE Type = ?"_s, {b.type}});
    source.Refresh();
    // The forms are collected before the loop, so the floor times reading them and not the query
    // or SpellingForm().
    std::vector<QString> forms;
    for (Recordset &rs = source.recordset(); !rs.Eof(); rs.MoveNext())
        forms.push_back(SpellingForm(GetFieldText(rs, u"Name"_s)));
    for (auto _ : state) {
        // Each character sets the bit given by its low five bits, for example bit 16 for א
        // (U+05D0). The mask has no meaning of its own: it makes the result depend on every
        // character, so that the reads cannot be dropped.
        quint32 mask = 0;
        for (const QString &form : forms)
            for (const QChar c : form)
                mask |= 1u << (c.unicode() & 31);
        benchmark::DoNotOptimize(mask);
    }
    state.counters["spellings"] = double(forms.size());
}

// Once per type and session, at the first failed look-up.
void BuildIndex(benchmark::State &state)
{
    Bench &b = TheBench();
    for (auto _ : state) {
        // A new index in each iteration, so each one pays for a full build.
        SpellingIndex index;
        index.Build(b.path, b.type);
        benchmark::DoNotOptimize(index.size());
    }
}

} // namespace

// Complete and its floor take the same arguments, so that their rows can be compared pair by pair.
BENCHMARK(Complete)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(CompleteFloor)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(Nearest)->Unit(benchmark::kMillisecond);
BENCHMARK(NearestFloor)->Unit(benchmark::kMillisecond);
// The count is fixed at three builds instead of being chosen by the library.
BENCHMARK(BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
