// The Jet 4 fixtures must read back through mdbtools exactly as the SQLite rows they were
// written from: tables, row counts, column types, every value, and Null apart from "".
#include "data/DataSource.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// mdbtools.h wraps glib's header in extern "C": glib comes first.
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

namespace {

struct ColumnType {
    QString name;
    QString type; // as mdb-schema prints it
};

// Column order and types of the five tables, as a real database of this schema has them.
const QList<std::pair<QString, QList<ColumnType>>> &Tables()
{
    // Built once on first use and returned by reference. The order matters: schema() compares
    // tables and columns by index, SqliteRows() selects columns in this order, and nulls() matches
    // them by position with the columns of the .mdb.
    static const QList<std::pair<QString, QList<ColumnType>>> tables = {
        {u"Name"_s,
            {{u"Name"_s, u"Text (50)"_s}, {u"Type"_s, u"Text (1)"_s}, {u"Family_Num"_s, u"Text (10)"_s},
                {u"Name_E"_s, u"Text (50)"_s}}},
        {u"Family"_s,
            {{u"Type"_s, u"Text (1)"_s}, {u"Family_Num"_s, u"Text (10)"_s},
                {u"Description"_s, u"Text (100)"_s}}},
        {u"Book"_s,
            {{u"Num"_s, u"Long Integer"_s}, {u"Name"_s, u"Text (100)"_s}, {u"Author"_s, u"Text (100)"_s},
                {u"SugSefer"_s, u"Text (1)"_s}, {u"EzorSefer"_s, u"Text (1)"_s},
                {u"Bibliographic"_s, u"Memo/Hyperlink (255)"_s}, {u"IndexCounter"_s, u"Long Integer"_s}}},
        {u"Card"_s,
            {{u"Num"_s, u"Long Integer"_s}, {u"Book_Num"_s, u"Long Integer"_s},
                {u"Point_To_Place"_s, u"Text (50)"_s}, {u"File_Name"_s, u"Text (100)"_s},
                {u"Text"_s, u"Memo/Hyperlink (255)"_s}}},
        {u"NameCard"_s,
            {{u"Name"_s, u"Text (50)"_s}, {u"Type"_s, u"Text (1)"_s}, {u"Card_Num"_s, u"Long Integer"_s}}},
    };
    return tables;
}

// An unknown name gives an empty list, so a misspelt table shows up later as a query without
// columns, not here.
QList<ColumnType> ColumnsOf(const QString &table)
{
    for (const auto &[name, columns] : Tables()) {
        if (name == table)
            return columns;
    }
    return {};
}

struct Fixture {
    QString name;
    QString mdb;
    QString sqlite;
};

QList<Fixture> Fixtures()
{
    // Velmora.mdb is an SQLite file despite its extension: it is the source side of the pair and
    // is read through SqliteRows().
    return {{u"sample"_s, QStringLiteral(MAVRELON_JET4_FIXTURE),
                QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")},
        {u"long memo"_s, QStringLiteral(MAVRELON_JET4_LONGMEMO_FIXTURE),
            QStringLiteral(MAVRELON_JET4_LONGMEMO_SOURCE)}};
}

// One row per fixture and table.
void AddFixtureTableRows()
{
    // The column names must match the QFETCH calls in counts(), exportedValues() and nulls(),
    // which share this data. Two fixtures and five tables give ten rows, with tags such as "long
    // memo, Card".
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("table");
    for (const Fixture &f : Fixtures()) {
        for (const auto &table : Tables())
            QTest::newRow(qPrintable(f.name + u", "_s + table.first)) << f.mdb << f.sqlite << table.first;
    }
}

// The rows of the SQLite table in stored order: the order the writer keeps.
QList<QVariantList> SqliteRows(const QString &path, const QString &table)
{
    // Naming the columns instead of selecting * fixes their positions: value c of a row is column
    // c in Tables(). For Family the query is SELECT Type, Family_Num, Description FROM Family
    // ORDER BY rowid.
    QStringList names;
    for (const ColumnType &c : ColumnsOf(table))
        names.append(c.name);
    DataSource ds;
    ds.SetDatabaseName(path);
    ds.SetRecordSource(
        Query {u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + table + u" ORDER BY rowid"_s, {}});
    QList<QVariantList> rows;
    // A failed read gives the same empty list as an empty table. counts() demands at least one
    // row, so such a failure cannot pass there as zero equal to zero.
    if (!ds.Refresh())
        return rows;
    const Recordset &rs = ds.recordset();
    for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < int(names.size()); ++c)
            row.append(rs.Value(r, c));
        rows.append(row);
    }
    return rows;
}

// Gives an empty string when the program is not on the PATH; the tests use that to skip themselves
// rather than fail.
QString Tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Standard output of an mdbtools program; fails the test on an error or a message.
QByteArray Run(const QString &program, const QStringList &args)
{
    // Trouble is reported through marker texts, since QVERIFY cannot be used in a function that
    // returns a value. Neither marker equals a version, a count or a table list, and neither ends
    // in the record separator, so the caller's own comparison fails.
    QProcess p;
    p.start(program, args);
    // waitForFinished() is false both when the program could not start and when 60 seconds pass.
    // The exit status comes before the exit code because a crashed program has no meaningful code.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return "<failed>";
    }
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty()) {
        qWarning("%s said: %s", qPrintable(program), err.constData());
        return "<warned>";
    }
    return p.readAllStandardOutput();
}

// mdb-export's rows of the table against the SQLite rows, value for value.
void CompareExport(const QString &mdb, const QString &sqlite, const QString &table)
{
    const QList<QVariantList> expected = SqliteRows(sqlite, table);
    // No header row (-H), no quoting (-Q), fields parted by 0x1F and rows by 0x1E. Values can
    // contain commas, tabs and line breaks, so the usual separators could not be split on again.
    const QByteArray out
        = Run(Tool(u"mdb-export"_s), {u"-H"_s, u"-Q"_s, u"-d"_s, u"\x1f"_s, u"-R"_s, u"\x1e"_s, mdb, table});
    // The last row ends in the separator too. Taking it off keeps split() from adding an empty
    // row: a, 0x1E, b, 0x1E gives two rows, not three. An export without rows fails here, so the
    // table must not be empty.
    QVERIFY(out.endsWith('\x1e'));
    const QStringList rows = QString::fromUtf8(out.chopped(1)).split(u'\x1e');
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList got = rows.at(r).split(u'\x1f');
        QStringList want;
        for (const QVariant &v : expected.at(r))
            want.append(v.isNull() ? QString() : v.toString());
        // A failed check returns from this helper only, not from the calling test. A caller with
        // more work to do has to ask QTest::currentTestFailed(), as largeFile() does.
        QCOMPARE(got, want);
    }
}

// Null and "" per value, as libmdb finds them in each row's mask of present columns.
QList<QList<bool>> NullsRead(const QString &path, const QString &table, QString *error)
{
    // One list per row, one flag per column. On failure *error is set and the list may be empty or
    // cut short, so the caller checks error before using the result.
    QList<QList<bool>> nulls;
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *error = u"cannot open"_s;
        return nulls;
    }
    QByteArray name = table.toUtf8();
    MdbTableDef *t = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!t) {
        *error = u"no table"_s;
        mdb_close(mdb);
        return nulls;
    }
    // mdb_crack_row() relies on the column definitions loaded here, so this comes before the first
    // fetch.
    mdb_read_columns(t);
    mdb_rewind_table(t);
    std::vector<MdbField> fields(MDB_MAX_COLS);
    while (mdb_fetch_row(t)) {
        int start = 0;
        size_t size = 0;
        // mdb_fetch_row() has already moved cur_row past the row it fetched, hence the - 1. The
        // row offset can carry flags in its top bits; the mask keeps the low 13, for example
        // 0x4FA0 & 0x1FFF = 0x0FA0, byte 4000 of the page.
        if (mdb_find_row(mdb, int(t->cur_row) - 1, &start, &size) != 0
            || mdb_crack_row(t, start & 0x1fff, size, fields.data()) < 0) {
            *error = u"cannot read a row"_s;
            // Leaves the loop instead of returning, so the table definition and the handle are
            // still released below.
            break;
        }
        QList<bool> row;
        for (unsigned i = 0; i < t->num_cols; ++i)
            row.append(fields[i].is_null != 0);
        nulls.append(row);
    }
    mdb_free_tabledef(t);
    mdb_close(mdb);
    return nulls;
}

// Each value of a memo column read as its stored bytes through mdb_ole_read, the way an
// importer reads values longer than libmdb's bound text, then decoded by libmdb. Null for
// a Null value.
QStringList MemosRead(const QString &path, const QString &table, const QString &column, QString *error)
{
    QStringList values;
    MdbHandle *mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb) {
        *error = u"cannot open"_s;
        return values;
    }
    QByteArray name = table.toUtf8();
    MdbTableDef *t = mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (!t) {
        *error = u"no table"_s;
        mdb_close(mdb);
        return values;
    }
    mdb_read_columns(t);
    mdb_rewind_table(t);
    QByteArray columnName = column.toUtf8();
    // libmdb writes into this buffer once it is bound, so it has to outlive each fetch and read
    // below. bind_size is also the piece size asked of mdb_ole_read().
    QByteArray bound(int(mdb->bind_size) + 1, '\0');
    const int n = mdb_bind_column_by_name(t, columnName.data(), bound.data(), nullptr);
    if (n < 1) {
        *error = u"no column"_s;
    } else {
        // The binding call counts columns from 1 and returns less than 1 for an unknown name; the
        // array counts from 0.
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(t->columns, guint(n - 1)));
        while (mdb_fetch_row(t)) {
            // Length 0 means Null, because a stored memo, even "", has at least its fixed header.
            // memoValues() recognises the null QString appended here by isNull().
            if (col->cur_value_len == 0) {
                values.append(QString());
                continue;
            }
            char field[MDB_MEMO_OVERHEAD];
            // The header tells where the text is kept. Both read calls below need it, so it is
            // copied out of the page buffer first.
            std::memcpy(field, mdb->pg_buf + col->cur_value_start, sizeof field);
            QByteArray stored;
            // Each call puts the next piece in bound and returns its length, 0 at the end. The
            // length goes to append() because two-byte text can contain zero bytes.
            for (size_t len = mdb_ole_read(mdb, col, field, mdb->bind_size); len > 0;
                 len = mdb_ole_read_next(mdb, col, field))
                stored.append(bound.constData(), qsizetype(len));
            // Three output bytes per stored byte are enough: a compressed character takes one byte
            // and gives at most two in UTF-8, a two-byte unit gives at most three. The 10 bytes of
            // a five-letter Hebrew word get a 46-byte buffer and fill 10 of it.
            QByteArray text(int(stored.size()) * 3 + 16, '\0');
            const int size = mdb_unicode2ascii(
                mdb, stored.constData(), size_t(stored.size()), text.data(), size_t(text.size()));
            values.append(QString::fromUtf8(text.constData(), size));
        }
    }
    mdb_free_tabledef(t);
    mdb_close(mdb);
    return values;
}

// Runs the statements of sql in turn and stops at the first error. SQLite normally hands back a
// handle even when opening fails, so it is closed on both paths.
bool MakeSqlite(const QString &path, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// An unreadable schema gives an empty script; the INSERTs that the tests append then find no table
// and MakeSqlite() returns false.
QByteArray SchemaSql()
{
    QFile f(QStringLiteral(MAVRELON_SOURCE_DIR "/sampledata/schema.sql"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test feeds each test from the slot of the same name with _data. Tests that call an mdbtools
// program skip when it is not installed; nulls() and memoValues() use libmdb itself and run
// regardless.
class TestJet4Fixture final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void header_data();
    void header();
    void tables_data();
    void tables();
    void schema_data();
    void schema();
    void counts_data();
    void counts();
    void exportedValues_data();
    void exportedValues();
    void nulls_data();
    void nulls();
    void memoValues_data();
    void memoValues();
    void textForms_data();
    void textForms();
    void largeFile();
    void writerRefuses_data();
    void writerRefuses();
};

// A failure here keeps the other tests from running, so an absent fixture is reported once, by its
// path.
void TestJet4Fixture::initTestCase()
{
    for (const Fixture &f : Fixtures()) {
        QVERIFY2(QFile::exists(f.mdb), qPrintable(f.mdb));
        QVERIFY2(QFile::exists(f.sqlite), qPrintable(f.sqlite));
    }
}

void TestJet4Fixture::header_data()
{
    QTest::addColumn<QString>("mdb");
    for (const Fixture &f : Fixtures())
        QTest::newRow(qPrintable(f.name)) << f.mdb;
}

// What a reader recognises the format by, and what mdbtools makes of it.
void TestJet4Fixture::header()
{
    QFETCH(QString, mdb);
    QFile f(mdb);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size() % 4096, 0);
    // The length of 20 must be given because the literal holds zero bytes: 4 bytes, 15 characters
    // of the name and a closing zero. Offset 0x14, checked next, is the byte straight after them.
    QCOMPARE(bytes.left(20), QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
    QCOMPARE(bytes.at(0x14), '\x01');
    QCOMPARE(DetectFormat(mdb), DatabaseFormat::Access);
    // The skip comes after the checks on the bytes and on DetectFormat(), so those run even
    // without the programs.
    if (Tool(u"mdb-ver"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    QCOMPARE(Run(Tool(u"mdb-ver"_s), {mdb}), QByteArray("JET4\n"));
}

void TestJet4Fixture::tables_data()
{
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QByteArray>("expected");
    // The same order as Tables(). The test compares the whole output, so an added, absent or moved
    // table fails.
    const QByteArray user = "Name\nFamily\nBook\nCard\nNameCard\n";
    for (const Fixture &f : Fixtures()) {
        QTest::newRow(qPrintable(f.name + u", user tables"_s)) << f.mdb << false << user;
        QTest::newRow(qPrintable(f.name + u", with the catalog"_s))
            << f.mdb << true << "MSysObjects\n" + user;
    }
}

void TestJet4Fixture::tables()
{
    QFETCH(QString, mdb);
    QFETCH(bool, system);
    QFETCH(QByteArray, expected);
    if (Tool(u"mdb-tables"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    QStringList args {u"-1"_s};
    if (system)
        args.append(u"-S"_s);
    QCOMPARE(Run(Tool(u"mdb-tables"_s), args << mdb), expected);
}

void TestJet4Fixture::schema_data()
{
    header_data();
}

void TestJet4Fixture::schema()
{
    QFETCH(QString, mdb);
    if (Tool(u"mdb-schema"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    const QString out = QString::fromUtf8(Run(Tool(u"mdb-schema"_s), {mdb}));
    // CREATE TABLE [Name]\n (\n\t[Name]\t\t\tText (50), \n ... );
    static const QRegularExpression table(u"CREATE TABLE \\[(\\w+)\\]\\s*\\(([^;]*)\\);"_s);
    // The type is matched lazily up to a comma, a line end or the end of the body, which leaves
    // out blanks after it: "[Name]\t\t\tText (50), " gives Name and "Text (50)".
    static const QRegularExpression column(u"\\[(\\w+)\\]\\s+([^,\\n]+?)\\s*(,|\\n|$)"_s);
    QList<std::pair<QString, QList<ColumnType>>> found;
    for (auto t = table.globalMatch(out); t.hasNext();) {
        const QRegularExpressionMatch tm = t.next();
        QList<ColumnType> columns;
        for (auto c = column.globalMatch(tm.captured(2)); c.hasNext();) {
            const QRegularExpressionMatch cm = c.next();
            columns.append({cm.captured(1), cm.captured(2)});
        }
        found.append({tm.captured(1), columns});
    }
    // Sizes are compared before elements, here and for the columns, so at() stays within both
    // lists.
    QCOMPARE(found.size(), Tables().size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found.at(i).first, Tables().at(i).first);
        const QList<ColumnType> &got = found.at(i).second;
        const QList<ColumnType> &want = Tables().at(i).second;
        QCOMPARE(got.size(), want.size());
        for (qsizetype c = 0; c < got.size(); ++c) {
            QCOMPARE(got.at(c).name, want.at(c).name);
            QCOMPARE(got.at(c).type, want.at(c).type);
        }
    }
}

void TestJet4Fixture::counts_data()
{
    AddFixtureTableRows();
}

void TestJet4Fixture::counts()
{
    QFETCH(QString, mdb);
    QFETCH(QString, sqlite);
    QFETCH(QString, table);
    if (Tool(u"mdb-count"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    const qsizetype rows = SqliteRows(sqlite, table).size();
    QVERIFY(rows > 0);
    QCOMPARE(Run(Tool(u"mdb-count"_s), {mdb, table}).trimmed(), QByteArray::number(rows));
}

void TestJet4Fixture::exportedValues_data()
{
    AddFixtureTableRows();
}

// Every value, in order, as mdb-export prints it: text and memo as they are (Hebrew, line
// breaks, tabs, long memo values), whole numbers in decimal. mdb-export prints Null and ""
// alike; nulls() tells them apart.
void TestJet4Fixture::exportedValues()
{
    QFETCH(QString, mdb);
    QFETCH(QString, sqlite);
    QFETCH(QString, table);
    if (Tool(u"mdb-export"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    CompareExport(mdb, sqlite, table);
}

void TestJet4Fixture::nulls_data()
{
    AddFixtureTableRows();
}

void TestJet4Fixture::nulls()
{
    QFETCH(QString, mdb);
    QFETCH(QString, sqlite);
    QFETCH(QString, table);
    const QList<QVariantList> expected = SqliteRows(sqlite, table);
    QString error;
    const QList<QList<bool>> got = NullsRead(mdb, table, &error);
    // Checked before the sizes: an error can leave a shorter list, and its text explains more than
    // a wrong count.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r) {
        QList<bool> want;
        for (const QVariant &v : expected.at(r))
            want.append(v.isNull());
        QCOMPARE(got.at(r), want);
    }
}

void TestJet4Fixture::memoValues_data()
{
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Card.Text and Book.Bibliographic are the two memo columns in Tables(); a further one would
    // need its own row here.
    for (const Fixture &f : Fixtures()) {
        QTest::newRow(qPrintable(f.name + u", Card.Text"_s)) << f.mdb << f.sqlite << u"Card"_s << u"Text"_s;
        QTest::newRow(qPrintable(f.name + u", Book.Bibliographic"_s))
            << f.mdb << f.sqlite << u"Book"_s << u"Bibliographic"_s;
    }
}

// In the row, on a long-value page, or chained across pages: each comes back whole.
void TestJet4Fixture::memoValues()
{
    QFETCH(QString, mdb);
    QFETCH(QString, sqlite);
    QFETCH(QString, table);
    QFETCH(QString, column);
    const QList<ColumnType> columns = ColumnsOf(table);
    qsizetype index = 0;
    // Turns the column name into its position in each expected row. The loop ends only on a match,
    // so the names in memoValues_data() must be in Tables().
    while (columns.at(index).name != column)
        ++index;
    const QList<QVariantList> expected = SqliteRows(sqlite, table);
    QString error;
    const QStringList got = MemosRead(mdb, table, column, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r) {
        const QVariant want = expected.at(r).at(index);
        // A null QString and "" compare equal, so the Null state needs a check of its own.
        QCOMPARE(got.at(r).isNull(), want.isNull());
        QCOMPARE(got.at(r), want.toString());
    }
}

void TestJet4Fixture::textForms_data()
{
    QTest::addColumn<QString>("mdb");
    QTest::addColumn<QByteArray>("bytes");
    // Copies the string's UTF-16 units as they lie in memory, two bytes each; this matches the
    // file where the host stores the low byte first.
    const auto ucs2 = [](const QString &s) {
        return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
    };
    const QString sample = QStringLiteral(MAVRELON_JET4_FIXTURE);
    const QString longMemo = QStringLiteral(MAVRELON_JET4_LONGMEMO_FIXTURE);
    // The bytes FF FE open compressed text, with one byte a letter after them. The literal is
    // split because A is a hex digit and would otherwise be read as part of \xfe.
    QTest::newRow("Latin, compressed") << sample
                                       << QByteArray("\xff\xfe"
                                                     "Avraham");
    QTest::newRow("Hebrew, two bytes a letter") << sample << ucs2(u"אברהם"_s);
    // The text is "Sefer שמות 2". A zero byte switches from one byte a character to two, and
    // another switches back. The first literal is 2 + 6 + 1 = 9 bytes long, the Hebrew 8 and the
    // last 3; the lengths are given because of the zeros.
    QTest::newRow("mixed, compressed with switches") << longMemo
                                                     << QByteArray("\xff\xfe"
                                                                   "Sefer \x00",
                                                            9)
            + ucs2(u"שמות"_s) + QByteArray("\x00 2", 3);
}

// Both forms of Jet 4 text are in the files, so a reader that handles only one fails.
void TestJet4Fixture::textForms()
{
    QFETCH(QString, mdb);
    QFETCH(QByteArray, bytes);
    QFile f(mdb);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Searches the raw file, so the stored form itself is checked and not just the decoded text.
    QVERIFY(f.readAll().contains(bytes));
}

// More pages than a usage map inside its row covers: the pages of a table are then listed
// on bitmap pages of their own. NameCard's pages all lie past the first 1,200.
void TestJet4Fixture::largeFile()
{
    if (Tool(u"mdb-export"_s).isEmpty() || Tool(u"mdb-count"_s).isEmpty())
        QSKIP("mdbtools' programs are not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(u"source.sqlite"_s);
    // hex(zeroblob(300)) is 600 zeros, or 300 pairs, and each pair becomes six characters: 1,800
    // characters a card, about 3,600 bytes at two bytes each. Two such memos do not fit in one
    // 4,096-byte page, so 1,200 cards push NameCard far into the file.
    QVERIFY(MakeSqlite(source, SchemaSql() + R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)
        INSERT INTO Card SELECT i, 1, 'דף ' || i, NULL, replace(hex(zeroblob(300)), '00', 'אברהם ') FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000)
        INSERT INTO NameCard SELECT 'אברהם', 'M', i FROM n;)"));
    const QString target = dir.filePath(u"Velmora.mdb"_s);
    QProcess p;
    p.start(QStringLiteral(MAVRELON_MKMDB), {source, target});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // 1,300 pages are 5,324,800 bytes. Without this check a more compact file could pass without
    // reaching the case under test.
    QVERIFY(QFileInfo(target).size() > 1300 * 4096);
    for (const QString &table : {u"Card"_s, u"NameCard"_s}) {
        QCOMPARE(Run(Tool(u"mdb-count"_s), {target, table}).trimmed(),
            QByteArray::number(SqliteRows(source, table).size()));
        CompareExport(target, source, table);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestJet4Fixture::writerRefuses_data()
{
    QTest::addColumn<QByteArray>("sql"); // empty: no source file at all
    QTest::addColumn<QString>("message");
    QTest::newRow("no source") << QByteArray() << u"cannot open"_s;
    // Name is present with its four columns, so the refusal falls on Family, the next table.
    QTest::newRow("a table missing") << QByteArray("CREATE TABLE Name (Name, Type, Family_Num, Name_E);")
                                     << u"Family: no such table"_s;
    // 'MM' has two characters and Name.Type holds one.
    QTest::newRow("text longer than its column")
        << SchemaSql() + "INSERT INTO Name VALUES ('אברהם', 'MM', '1', 'Avraham');"
        << u"Name.Type: longer than the column"_s;
    // 2147483648 is one more than the largest signed 32-bit number.
    QTest::newRow("number beyond a Long Integer")
        << SchemaSql() + "INSERT INTO Book (Num, Name, IndexCounter) VALUES (2147483648, 'x', 1);"
        << u"Book.Num: value out of range"_s;
}

// A source the file cannot hold faithfully is refused, and no file is left behind.
void TestJet4Fixture::writerRefuses()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(u"source.sqlite"_s);
    if (!sql.isEmpty())
        QVERIFY(MakeSqlite(source, sql));
    const QString target = dir.filePath(u"Velmora.mdb"_s);
    QProcess p;
    p.start(QStringLiteral(MAVRELON_MKMDB), {source, target});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
    // Only the source may remain. In the row without a source the list must be empty, which also
    // shows that the writer did not create that file by trying to open it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
        sql.isEmpty() ? QStringList() : QStringList {u"source.sqlite"_s});
}

QTEST_GUILESS_MAIN(TestJet4Fixture)
#include "test_jet4fixture.moc"
