/*
 * Runs the importer on sample and damaged files and checks the SQLite output against something
 * independent of it: what the mdbtools programs print, a SQLite database with the same contents,
 * or values written out here. RunTool and SchemaTypes fetch the tools' view, Db reads the output
 * back as strings, and SameValue compares single cells. Checks that need the shared samples or
 * mdbtools are skipped when those are missing, while the project's own fixtures must exist. Each
 * test writes its own files in a temporary directory, so none depends on another having run.
 */
#include "mdbimport/MdbImport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon::mdbimport;

namespace {

// Builds the path only; the callers check whether the file exists, since the shared samples are
// optional.
QString SharedFile(const QString &name)
{
    return QStringLiteral(MAVRELON_SHARED_TESTDATA) + u"/mdb/"_s + name;
}

// A tool of mdbtools, run with the environment libmdb's defaults come from (the import
// in this process sets its own).
QByteArray RunTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"MDB_JET3_CHARSET"_s);
    env.remove(u"MDB_ICONV"_s);
    p.setProcessEnvironment(env);
    p.start(tool, args);
    // A tool that can't start, runs over a minute or fails gives an empty result, which looks the
    // same as a tool that printed nothing.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Looks for mdb-export only and takes the other mdbtools programs to be installed along with it.
bool HaveTools()
{
    return !QStandardPaths::findExecutable(u"mdb-export"_s).isEmpty();
}

// Opens read-only, so that looking for an output that was not written can't create it.
struct Db {
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> handle{nullptr, sqlite3_close};
    explicit Db(const QString &path)
    {
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        handle.reset(raw);
    }
    // Every row of `sql`, each value as SQL text (quote()), joined by tabs.
    QStringList Rows(const QString &sql) const
    {
        // Values arrive in SQLite's plain text form, where NULL and an empty text both read as an
        // empty string. A query that must tell them apart has to call quote() or typeof() itself.
        QStringList rows;
        sqlite3_stmt *stmt = nullptr;
        // An SQL error comes back as a single row, so a failed comparison shows its message. Two
        // failing queries can therefore look equal, and callers comparing two databases should
        // also check the row count.
        if (sqlite3_prepare_v2(handle.get(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            return {u"error: "_s + QString::fromUtf8(sqlite3_errmsg(handle.get()))};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
            rows.append(values.join(u'\t'));
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    // Gives a null string when there is no row; several columns come joined by tabs, as in Rows.
    QString Value(const QString &sql) const
    {
        const QStringList rows = Rows(sql);
        return rows.isEmpty() ? QString() : rows.first();
    }
};

QString QuotedIdentifier(QString name)
{
    return u'"' + name.replace(u'"', u"\"\""_s) + u'"';
}

// The column types that mdb-schema gives for its SQLite output, as the affinity they mean.
QHash<QString, QStringList> SchemaTypes(const QString &file)
{
    QHash<QString, QStringList> types;
    const QString schema = QString::fromUtf8(RunTool(u"mdb-schema"_s, {file, u"sqlite"_s}));
    // A CREATE TABLE line starts at the margin and column lines are indented, which keeps the two
    // patterns from matching the same line.
    static const QRegularExpression table(u"^CREATE TABLE `(.+)`$"_s);
    static const QRegularExpression column(u"^\\s+`(.+)`\\s+(\\w+)"_s);
    // The table that the following column lines belong to; empty between tables, so that indented
    // lines elsewhere are not counted.
    QString current;
    for (const QString &line : schema.split(u'\n')) {
        if (const auto m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
        } else if (const auto c = column.match(line); c.hasMatch() && !current.isEmpty()) {
            const QString t = c.captured(2).toLower();
            // An unlisted type keeps its name behind a question mark, so the comparison fails and
            // shows which type it was.
            QString affinity = u"?"_s + t;
            if (t == u"integer" || t == u"boolean")
                affinity = u"INTEGER"_s;
            else if (t == u"real" || t == u"numeric" || t == u"double" || t == u"float")
                affinity = u"REAL"_s;
            else if (t == u"text" || t == u"varchar" || t == u"datetime" || t == u"date")
                affinity = u"TEXT"_s;
            else if (t == u"blob")
                affinity = u"BLOB"_s;
            // Appended in the order of the schema, since publicFiles compares the two lists place
            // by place.
            types[current].append(affinity);
        } else if (line.startsWith(u");")) {
            current.clear();
        }
    }
    return types;
}

// A value of the import in the form mdb-export prints it, or true when they agree.
bool SameValue(const QString &exported, sqlite3_stmt *stmt, int column, QString *mine)
{
    // Must be read before sqlite3_column_text is called, because that call may convert the value
    // and the type is then no longer defined.
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL) {
        *mine = u"<NULL>"_s;
        return exported == *mine;
    }
    // Compared as upper-case hex digits, the counterpart of the hex output that publicFiles asks
    // mdb-export for.
    if (type == SQLITE_BLOB) {
        const QByteArray bytes(static_cast<const char *>(sqlite3_column_blob(stmt, column)),
                               sqlite3_column_bytes(stmt, column));
        *mine = QString::fromLatin1(bytes.toHex().toUpper());
        return exported == *mine;
    }
    *mine = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)));
    // The tool prints a rounded decimal, so a relative difference of one millionth is allowed, and
    // never less than 0.000001: for 250000 that is 0.25. A text that is no number fails through
    // ok.
    if (type == SQLITE_FLOAT) {
        bool ok = false;
        const double want = exported.toDouble(&ok);
        const double have = sqlite3_column_double(stmt, column);
        return ok && std::fabs(want - have) <= 1e-6 * std::max(1.0, std::fabs(want));
    }
    if (*mine == exported)
        return true;
    // libmdb's own date text is wrong outside 1900 to 2700: there it prints day 0 of
    // January 1900, and only the import's value (checked on its own below) is right.
    static const QRegularExpression iso(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"_s);
    return exported == u"1900-01-00T00:00:00" && iso.match(*mine).hasMatch();
}

QByteArray FileDigest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The Jet 4 copy of the sample database with names in another case: the bytes of the
// names are changed in place (same length), which a file without indexes allows.
QByteArray WithNamesInOtherCase(QByteArray bytes)
{
    // Each pair must have the same length, or everything behind the name would shift and the
    // file's offsets would no longer fit.
    const QList<std::pair<QString, QString>> names = {
        {u"Family_Num"_s, u"FAMILY_NUM"_s}, {u"NameCard"_s, u"namecard"_s}, {u"IndexCounter"_s, u"indexcounter"_s}};
    for (const auto &[from, to] : names) {
        // Jet 4 can store text as UTF-16 or in a compressed form with one byte per character, so
        // both forms are replaced. Twice the size covers the characters without the terminator.
        const QByteArray wide(reinterpret_cast<const char *>(from.utf16()), from.size() * 2);
        const QByteArray wideTo(reinterpret_cast<const char *>(to.utf16()), to.size() * 2);
        bytes.replace(wide, wideTo);
        bytes.replace(from.toLatin1(), to.toLatin1());
    }
    return bytes;
}

} // namespace

class TestMdbImport final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other tests and runs none of them if it fails, so they can
    // rely on the directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void isoDateTime_data();
    void isoDateTime();
    void publicFiles_data();
    void publicFiles();
    void datesBefore1900();
    void jet3TextIsWindows1255();
    void velmoraCopyOfTheSample();
    void longMemoValuesWhole();
    void namesMatchedRegardlessOfCase();
    void foreignFileLeavesNothing();
    void sourceNeverWritten();
    void damagedFilesFoundByFuzzing_data();
    void damagedFilesFoundByFuzzing();

private:
    QString Out(const QString &name) const { return m_dir.filePath(name); }
    // Lives as long as the test object and deletes the outputs with it.
    QTemporaryDir m_dir;
};

// Qt Test calls this first and then runs isoDateTime once for each row. The rows cover both sides
// of the epoch, rounding, and both ends of the accepted range.
void TestMdbImport::isoDateTime_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("iso");
    QTest::newRow("the epoch") << 0.0 << u"1899-12-30T00:00:00"_s;
    QTest::newRow("noon the next day") << 1.5 << u"1899-12-31T12:00:00"_s;
    // The fraction 0.75 of a day is 64800 seconds, which is 18 hours.
    QTest::newRow("a modern date and time") << 44532.75 << u"2021-12-02T18:00:00"_s;
    QTest::newRow("before the epoch the time still counts forward") << -1.25 << u"1899-12-29T06:00:00"_s;
    // Cutting -0.5 toward zero gives day 0, so it reads the same as 0.5.
    QTest::newRow("between -1 and 0: the epoch's day") << -0.5 << u"1899-12-30T12:00:00"_s;
    QTest::newRow("leap day 2000") << 36585.0 << u"2000-02-29T00:00:00"_s;
    // Day 2 is 1 January 1900 and day 32 is 31 January, so day 60 is 28 February.
    QTest::newRow("1900 is no leap year") << 60.0 << u"1900-02-28T00:00:00"_s;
    // The value ends 0.4 seconds before midnight; 86399.6 rounds to 86400 and has to carry into
    // day 1.
    QTest::newRow("a second short of midnight rounds to the next day")
        << 1.0 - 0.4 / 86400.0 << u"1899-12-31T00:00:00"_s;
    QTest::newRow("to the nearest second") << 2.0 + 1.6 / 86400.0 << u"1900-01-01T00:00:02"_s;
    QTest::newRow("first day of year 100") << -657434.0 << u"0100-01-01T00:00:00"_s;
    // The last whole day that is accepted; the next row is the upper limit itself, which is
    // already outside.
    QTest::newRow("last day of year 9999") << 2958465.0 << u"9999-12-31T00:00:00"_s;
    QTest::newRow("past 9999") << 2958466.0 << QString();
    QTest::newRow("before year 100") << -657435.0 << QString();
    QTest::newRow("not a number") << std::nan("") << QString();
}

void TestMdbImport::isoDateTime()
{
    QFETCH(double, value);
    QFETCH(QString, iso);
    QCOMPARE(IsoDateTime(value), iso);
}

void TestMdbImport::publicFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("charset");
    // Naming CP1252 sends Jet 3 text through libmdb's converter and not through the program's own
    // table, so it can be compared with what the tools print. For the other two files the setting
    // has no effect on text.
    QTest::newRow("Jet 3 (Northwind)") << u"nwind.mdb"_s << u"CP1252"_s;
    QTest::newRow("Jet 4 (dates)") << u"DateTestDatabase.mdb"_s << u"CP1252"_s;
    QTest::newRow("ACE") << u"ASampleDatabase.accdb"_s << u"CP1252"_s;
}

// Every table that mdb-tables lists, with mdb-count's row count, mdb-schema's column
// types and mdb-export's values.
void TestMdbImport::publicFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, charset);
    const QString path = SharedFile(file);
    if (!QFile::exists(path))
        QSKIP("the shared Access samples are not there");
    if (!HaveTools())
        QSKIP("mdbtools is not installed");
    const QString out = Out(file + u".sqlite"_s);
    ImportOptions options;
    options.tables = TableSet::All;
    options.jet3Charset = charset;
    QString error;
    QCOMPARE(ImportAccessFile(path, out, options, &error), ImportResult::Done);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // With -1 the tool prints one name per line, so names containing spaces stay whole.
    const QStringList tables = QString::fromUtf8(RunTool(u"mdb-tables"_s, {u"-1"_s, path})).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!tables.isEmpty());
    const QHash<QString, QStringList> types = SchemaTypes(path);
    const Db db(out);
    QCOMPARE(db.Rows(u"SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"_s).size(), tables.size());
    for (const QString &table : tables) {
        const QString quoted = QuotedIdentifier(table);
        const QString count = QString::fromUtf8(RunTool(u"mdb-count"_s, {path, table})).trimmed();
        QCOMPARE(db.Value(u"SELECT count(*) FROM "_s + quoted), count);

        QStringList affinities;
        for (const QString &row : db.Rows(u"SELECT type FROM pragma_table_info('"_s + QString(table).replace(u'\'', u"''"_s) + u"')"_s))
            affinities.append(row);
        QCOMPARE(affinities, types.value(table));

        // Fields end with 0x1F and rows with 0x1E, so commas, quotes and line breaks inside values
        // can't be taken for separators. Nulls print as <NULL>, binary data as hex, and dates in
        // the form that IsoDateTime produces.
        const QString export_ = QString::fromUtf8(RunTool(
            u"mdb-export"_s, {u"-H"_s, u"-Q"_s, u"-d"_s, u"\x1f"_s, u"-R"_s, u"\x1e"_s, u"-0"_s, u"<NULL>"_s,
                              u"-b"_s, u"hex"_s, u"-D"_s, u"%Y-%m-%dT%H:%M:%S"_s, u"-T"_s, u"%Y-%m-%dT%H:%M:%S"_s,
                              path, table}));
        // Skipping empty parts drops the piece after the last row separator, which would otherwise
        // count as one more row.
        const QStringList exported = export_.split(u'\x1e', Qt::SkipEmptyParts);
        QCOMPARE(exported.size(), count.toInt());
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db.handle.get(), (u"SELECT * FROM "_s + quoted).toUtf8().constData(), -1, &stmt,
                                    nullptr),
                 SQLITE_OK);
        // QCOMPARE and QFAIL return from the function at once; the guard still finalizes the
        // statement, and does so before db closes.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);
        // Pairs rows by position: the import inserts them in the order libmdb delivers them, and
        // the plain SELECT reads them back in that order.
        for (const QString &line : exported) {
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            const QStringList values = line.split(u'\x1f');
            QCOMPARE(values.size(), sqlite3_column_count(stmt));
            for (int c = 0; c < int(values.size()); ++c) {
                QString mine;
                // mdb-export prints an empty text as Null: both read as Null there.
                const QString want = values.at(c);
                if (!SameValue(want, stmt, c, &mine) && !(want == u"<NULL>" && mine.isEmpty()))
                    QFAIL(qPrintable(table + u" column "_s + QString::number(c) + u": mdb-export "_s + want.left(80)
                                     + u", import "_s + mine.left(80)));
            }
        }
        // No row may be left over once all exported rows are matched.
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    }
}

// Where libmdb's text is wrong, the dates computed from the stored value.
void TestMdbImport::datesBefore1900()
{
    const QString path = SharedFile(u"DateTestDatabase.mdb"_s);
    if (!QFile::exists(path))
        QSKIP("the shared Access samples are not there");
    const QString out = Out(u"dates.sqlite"_s);
    ImportOptions options;
    options.tables = TableSet::All;
    QCOMPARE(ImportAccessFile(path, out, options, nullptr), ImportResult::Done);
    const Db db(out);
    // Exact values are needed here because SameValue accepts any well-formed date where the tool
    // prints its 1900 date. The rows reach from year 632, which shows the zero padding, to 9999.
    QCOMPARE(db.Rows(u"SELECT IDCol, DateTimeCol, DateCol, TimeCol FROM DateTest WHERE IDCol BETWEEN 2 AND 4"_s),
             (QStringList{u"2\t9999-01-01T00:00:00\t9999-01-01T00:00:00\t9999-01-01T00:00:00"_s,
                          u"3\t1898-01-01T00:00:00\t1899-01-01T00:00:00\t1900-01-01T00:00:00"_s,
                          u"4\t0632-01-01T00:00:00\t0633-01-01T00:00:00\t0634-01-01T00:00:00"_s}));
    // Text with CR LF in it comes across as it is.
    QCOMPARE(db.Value(u"SELECT LongTextCol FROM DateTest WHERE IDCol = 6"_s), u"New line\r\nin field"_s);
}

// A Jet 3 file holds text in the code page of the machine that wrote it; the program's
// own Windows-1255 table reads it by default.
void TestMdbImport::jet3TextIsWindows1255()
{
    const QString path = SharedFile(u"nwind.mdb"_s);
    if (!QFile::exists(path))
        QSKIP("the shared Access samples are not there");
    const QString out = Out(u"nwind-1255.sqlite"_s);
    // jet3Charset stays at its default, CP1255, so Importer::Text decodes both the names and the
    // values.
    ImportOptions options;
    options.tables = TableSet::All;
    QCOMPARE(ImportAccessFile(path, out, options, nullptr), ImportResult::Done);
    const Db db(out);
    // "Océano Atlántico": é is 0xE9, yod in Windows-1255; á is 0xE1, bet.
    QCOMPARE(db.Value(u"SELECT CompanyName FROM Customers WHERE CustomerID = 'OCEAN'"_s),
             u"Ocיano Atlבntico Ltda."_s);
    // Table names too: ä is 0xE4, he.
    QCOMPARE(db.Value(u"SELECT count(*) FROM sqlite_master WHERE name = 'Umsהtze'"_s), u"1"_s);
}

// The Jet 4 copy of the sample database comes across as the sample itself: every table,
// row, value and type (Null and empty text apart), and the sample's indexes.
void TestMdbImport::velmoraCopyOfTheSample()
{
    const QString fixture = QStringLiteral(MAVRELON_JET4_FIXTURE);
    QVERIFY(QFile::exists(fixture));
    const QString out = Out(u"velmora.sqlite"_s);
    QString error;
    QCOMPARE(ImportAccessFile(fixture, out, {}, &error), ImportResult::Done);
    const Db mine(out);
    // Despite its extension, this file is opened here as a SQLite database.
    const Db sample(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb"));
    const QStringList tables{u"Name"_s, u"Family"_s, u"NameCard"_s, u"Card"_s, u"Book"_s};
    QCOMPARE(mine.Rows(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"_s),
             (QStringList{u"Book"_s, u"Card"_s, u"Family"_s, u"Name"_s, u"NameCard"_s}));
    for (const QString &t : tables) {
        // Makes the column list from the sample's own table: columns a and b give quote(a),
        // typeof(a), quote(b), typeof(b). That compares value and storage type, and doesn't depend
        // on the order of columns in the import.
        const QString columns = sample.Rows(u"SELECT group_concat('quote(' || name || '), typeof(' || name || ')', ', ') "
                                            "FROM pragma_table_info('"_s + t + u"')"_s).value(0);
        // Row ids follow the order of insertion, so this also checks that the import keeps the
        // order of rows.
        const QString sql = u"SELECT "_s + columns + u" FROM "_s + t + u" ORDER BY rowid"_s;
        const QStringList want = sample.Rows(sql);
        // More than one row is demanded because Rows reports an SQL error as a single row; the
        // same error on both sides would otherwise pass as equal.
        QVERIFY(want.size() > 1);
        QCOMPARE(mine.Rows(sql), want);
    }
    // Indexes that SQLite makes by itself have no SQL text and are left out.
    const QStringList sampleIndexes = sample.Rows(u"SELECT name FROM sqlite_master WHERE type = 'index' "
                                                  "AND sql IS NOT NULL ORDER BY name"_s);
    const QStringList indexes = mine.Rows(u"SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"_s);
    // Checked in one direction only, since the import adds indexes on keys that the sample holds
    // as INTEGER PRIMARY KEY.
    for (const QString &index : sampleIndexes)
        QVERIFY2(indexes.contains(index), qPrintable(index));
    // The sources query, which compares text without regard to case, walks the indexes,
    // as on the sample.
    const QString plan = mine.Rows(u"EXPLAIN QUERY PLAN SELECT Card.Num FROM Card INNER JOIN Book ON Card.Book_Num = "
                                   "Book.Num WHERE Card.Num IN (SELECT Card_Num FROM NameCard WHERE Type = 'M' COLLATE NOCASE "
                                   "AND Name COLLATE NOCASE IN ('x') GROUP BY Card_Num) ORDER BY Book.IndexCounter"_s)
                             .join(u'\n');
    // SQLite uses an index for a text comparison only if the collations agree, so dropping COLLATE
    // NOCASE from the index would show up here. The second check rules out reading all of Card.
    QVERIFY2(plan.contains(u"NameCard_Type_Name"_s), qPrintable(plan));
    QVERIFY2(!plan.contains(u"SCAN Card"_s), qPrintable(plan));
}

// Memo values in the row, on one long-value page and on chains of them, compressed or not.
void TestMdbImport::longMemoValuesWhole()
{
    const QString fixture = QStringLiteral(MAVRELON_JET4_LONGMEMO_FIXTURE);
    QVERIFY(QFile::exists(fixture));
    const QString out = Out(u"longmemo.sqlite"_s);
    QCOMPARE(ImportAccessFile(fixture, out, {}, nullptr), ImportResult::Done);
    const Db mine(out);
    const Db source(QStringLiteral(MAVRELON_JET4_LONGMEMO_SOURCE));
    // quote() compares the contents and shows Null apart from empty text; length() makes a
    // shortened value easy to see in a failure.
    for (const QString &sql : {u"SELECT Num, quote(Text), length(Text), quote(File_Name), quote(Point_To_Place) FROM Card"_s,
                               u"SELECT Num, quote(Bibliographic), quote(Author) FROM Book"_s}) {
        const QStringList want = source.Rows(sql);
        QVERIFY(!want.isEmpty());
        QCOMPARE(mine.Rows(sql), want);
    }
    // A text of 22000 characters can't fit on one 4096-byte Jet 4 page, so this proves that the
    // fixture still contains a value spread over several pages.
    QCOMPARE(mine.Value(u"SELECT max(length(Text)) FROM Card"_s), u"22000"_s);
}

// Writes a copy of the fixture with altered names and imports it twice: the Velmora set must
// restore the listed spelling, and the full set must keep the file's.
void TestMdbImport::namesMatchedRegardlessOfCase()
{
    QFile in(QStringLiteral(MAVRELON_JET4_FIXTURE));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QString path = Out(u"othercase.mdb"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(WithNamesInOtherCase(in.readAll()));
    // Closed first so that the buffered bytes are on disk when libmdb opens the file by its path.
    f.close();
    const QString out = Out(u"othercase.sqlite"_s);
    QString error;
    QCOMPARE(ImportAccessFile(path, out, {}, &error), ImportResult::Done);
    const Db db(out);
    // The names that the queries use, whatever the file's spelling.
    QCOMPARE(db.Value(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'namecard'"_s), u"NameCard"_s);
    QCOMPARE(db.Rows(u"SELECT name FROM pragma_table_info('Name')"_s),
             (QStringList{u"Name"_s, u"Type"_s, u"Family_Num"_s, u"Name_E"_s}));
    // LIKE ignores the case of Latin letters, so the row is found under either spelling and the
    // returned name shows which one was written.
    QCOMPARE(db.Value(u"SELECT name FROM pragma_table_info('Book') WHERE name LIKE 'indexcounter'"_s), u"IndexCounter"_s);
    // With every table kept as it is, the file's own spelling stays.
    ImportOptions all;
    all.tables = TableSet::All;
    QCOMPARE(ImportAccessFile(path, Out(u"othercase-all.sqlite"_s), all, nullptr), ImportResult::Done);
    QCOMPARE(Db(Out(u"othercase-all.sqlite"_s)).Value(u"SELECT name FROM sqlite_master WHERE name LIKE 'namecard'"_s),
             u"namecard"_s);
}

void TestMdbImport::foreignFileLeavesNothing()
{
    // A directory of its own, so that the listing below shows exactly what these imports left
    // behind.
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.sqlite"_s);
    QString error;
    const QString nwind = SharedFile(u"nwind.mdb"_s);
    if (QFile::exists(nwind)) {
        // Northwind is readable but has no table called Name, the first one that Choose looks for,
        // so the message must contain that name.
        QCOMPARE(ImportAccessFile(nwind, out, {}, &error), ImportResult::NotVelmora);
        QVERIFY(error.contains(u"Name"_s));
    }
    const QString text = dir.filePath(u"text.mdb"_s);
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not an Access file at all\n");
    f.close();
    QCOMPARE(ImportAccessFile(text, out, {}, &error), ImportResult::Unreadable);
    QCOMPARE(ImportAccessFile(dir.filePath(u"missing.mdb"_s), out, {}, &error), ImportResult::Unreadable);
    // Besides the input written above, neither an output nor a temporary .part- file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"text.mdb"_s});
    // An output folder that does not exist.
    QCOMPARE(ImportAccessFile(QStringLiteral(MAVRELON_JET4_FIXTURE), dir.filePath(u"no/such/out.sqlite"_s), {}, &error),
             ImportResult::OutputFailed);
}

// Inputs the fuzz target found, kept in its seed corpus: each once crashed in libmdb.
void TestMdbImport::damagedFilesFoundByFuzzing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<TableSet>("tables");
    // The same file is tried with both table sets, because Choose picks the tables in a different
    // way for each.
    QTest::newRow("a table without a page map") << u"no-page-map.mdb"_s << TableSet::Velmora;
    QTest::newRow("a table without a page map, all tables") << u"no-page-map.mdb"_s << TableSet::All;
}

void TestMdbImport::damagedFilesFoundByFuzzing()
{
    QFETCH(QString, file);
    QFETCH(TableSet, tables);
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.sqlite"_s);
    ImportOptions options;
    options.tables = tables;
    QString error;
    const ImportResult result = ImportAccessFile(
        QStringLiteral(MAVRELON_SOURCE_DIR "/fuzz/corpus/fuzz_access_import/") + file, out, options, &error);
    // Which failure code comes back is left open; the import has to end with a message and without
    // an output file.
    QVERIFY(result != ImportResult::Done);
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(out));
}

void TestMdbImport::sourceNeverWritten()
{
    // Works on a copy, so the fixture stays untouched even if the import should write to its
    // source.
    const QString path = Out(u"source.mdb"_s);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_JET4_FIXTURE), path));
    // The digest shows changed contents, and the time also shows a write that put the same bytes
    // back.
    const QDateTime mtime = QFileInfo(path).lastModified();
    const QByteArray digest = FileDigest(path);
    QCOMPARE(ImportAccessFile(path, Out(u"source.sqlite"_s), {}, nullptr), ImportResult::Done);
    QCOMPARE(FileDigest(path), digest);
    QCOMPARE(QFileInfo(path).lastModified(), mtime);
}

// Starts the tests with a core application object and no GUI. The .moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMdbImport)
#include "test_mdbimport.moc"
