/*
 * Checks how database files are recognised, judged and queried when they are whole, damaged, of
 * another kind, locked or unreadable. initTestCase() builds one large good SQLite file and keeps
 * its bytes, and Prepare() turns a case name into a file on disk, often by cutting or overwriting
 * those bytes. The table-driven tests pass that path to CheckDatabase, DetectFormat or a
 * QuerySession. CheckDatabase answers with the message for the user, and an empty string means
 * that the file is usable. The tests for locks, WAL mode and permissions make small databases in
 * temporary folders of their own, where they can also see that nothing is created beside the file.
 */
#include "Fixture.h"

#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "data/DataSource.h"
#include "data/QuerySession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using namespace mavrelon::data;

namespace {

// What CheckDatabase should conclude about a file. Access is kept apart from Damaged although
// MessageFor() gives both the same text.
enum class Expect { Usable, Missing, Damaged, Access };

// The messages name the file by its path, since it is not the program's Velmora.mdb.
QString MessageFor(Expect e, const QString &path)
{
    switch (e) {
    case Expect::Usable: return {};
    case Expect::Missing: return u"File "_s + path + u" not found!"_s;
    case Expect::Damaged: return DatabaseDamagedMessage(path);
    case Expect::Access: return DatabaseDamagedMessage(path);   // read only through its cache
    }
    return {};
}

// Replaces the whole content of the file. A short write counts as failure, so a partly written
// file is not taken for the intended one.
bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The fixture with enough rows that its tables span many pages.
QByteArray LargeFixtureSql()
{
    // Adds cards 1001 to 4000, all in book 10, each with a text of 500 digits padded with zeros.
    // That is about 1.5 MB, far more than the fixture's own rows, and no name is linked to these
    // cards.
    return testing::FixtureSql().append("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                        "WHERE i < 3000) INSERT INTO Card SELECT 1000 + i, 10, 'p', NULL, "
                                        "printf('%0500d', i) FROM n;\n");
}

} // namespace

class TestDatabaseCheck final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void detectFormat_data();
    void detectFormat();
    void accessSamples_data();
    void accessSamples();
    void damagedFileNeverCrashesQueries_data();
    void damagedFileNeverCrashesQueries();
    void changedFileIsReopened();
    void defaultFileIsNamedShort();
    void walModeOnReadOnlyCopy();
    void walModeInUse();
    void heldExclusiveLock();
    void unreadableFile();
    void hebrewTwins();

private:
    QString Prepare(const QString &name);

    // One folder serves the whole class, so files made for one test are still there in the next;
    // Prepare() removes the old file first.
    QTemporaryDir m_dir;
    // The bytes of the good database, read once and not changed afterwards; the damaged cases work
    // on copies.
    QByteArray m_good;
};

// Runs once, before the other tests. If it fails, Qt Test skips them, so Prepare() can rely on
// m_good being filled.
void TestDatabaseCheck::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(u"good.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, LargeFixtureSql(), &error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_good = f.readAll();
    // At 4096 bytes a page, SQLite's default, this is more than 20 pages. Cutting the file in half
    // or overwriting it after page one then surely destroys table content.
    QVERIFY(m_good.size() > 20 * 4096);
}

// Makes the file of the case called `name` and returns its path.
QString TestDatabaseCheck::Prepare(const QString &name)
{
    // The name ends in .mdb for SQLite content too, so the format has to be found from the bytes
    // and not from the extension.
    const QString path = m_dir.filePath(name + u".mdb"_s);
    // Several tests ask for the same case. Without this, a file left by an earlier one could stand
    // where "missing" expects nothing.
    QFile::remove(path);
    // Builds the complete fixture and then runs one more statement that takes a piece of the
    // schema away.
    auto schemaWithout = [](const char *drop) -> QByteArray { return testing::FixtureSql().append(drop); };
    if (name == u"good") {
        WriteBytes(path, m_good);
    } else if (name == u"missing") {
        // nothing written
    } else if (name == u"empty") {
        // Creates a file of zero bytes, which is a different case from a missing one: it exists
        // but has no signature.
        WriteBytes(path, {});
    } else if (name == u"text") {
        WriteBytes(path, "Velmora names\r\nאברהם\r\n"_ba);
    } else if (name == u"header only") {
        // 100 bytes is exactly the length of SQLite's file header, so the signature is right but
        // no page is complete.
        WriteBytes(path, m_good.left(100));
    } else if (name == u"truncated to one page") {
        // The first page holds the list of tables, while their rows lie on pages that are now
        // gone.
        WriteBytes(path, m_good.left(4096));
    } else if (name == u"truncated to half") {
        // The header still gives the full number of pages, which no longer agrees with the size of
        // the file.
        WriteBytes(path, m_good.left(m_good.size() / 2));
    } else if (name == u"signature then zeros") {
        // The explicit length of 16 keeps the closing zero byte, which belongs to the signature.
        WriteBytes(path, QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\0'));
    } else if (name == u"pages overwritten") {
        QByteArray b = m_good;
        // Page one stays intact, so signature and schema still read well and the damage shows only
        // when a table's pages are visited.
        for (qsizetype i = 4096; i < b.size(); ++i)
            b[i] = char(0xA5 ^ (i & 0xFF));
        WriteBytes(path, b);
    } else if (name == u"missing table") {
        // This file and the next two are sound SQLite databases; only their schema is wrong.
        testing::MakeDatabase(path, schemaWithout("DROP TABLE NameCard;"));
    } else if (name == u"missing column") {
        testing::MakeDatabase(path, schemaWithout("ALTER TABLE Book DROP COLUMN Bibliographic;"));
    } else if (name == u"another database") {
        testing::MakeDatabase(path, "CREATE TABLE Customers (Name TEXT);");
    } else if (name == u"a folder") {
        // A folder under the database's name: the path exists but cannot be read as a file.
        // Calling this again for an existing folder does no harm.
        QDir(m_dir.path()).mkpath(name + u".mdb"_s);
    } else if (name == u"jet signature") {
        // Four bytes, the 15 letters of the name and a zero make 20. The length must be given,
        // since the text starts with a zero byte and would otherwise end there.
        WriteBytes(path, QByteArray("\0\1\0\0Standard Jet DB\0", 20) + QByteArray(2048, '\0'));
    } else if (name == u"ace signature") {
        WriteBytes(path, QByteArray("\0\1\0\0Standard ACE DB\0", 20) + QByteArray(2048, '\0'));
    }
    return path;
}

void TestDatabaseCheck::check_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Expect>("expect");
    QTest::newRow("good") << u"good"_s << Expect::Usable;
    QTest::newRow("missing") << u"missing"_s << Expect::Missing;
    QTest::newRow("empty") << u"empty"_s << Expect::Damaged;
    QTest::newRow("text") << u"text"_s << Expect::Damaged;
    QTest::newRow("header only") << u"header only"_s << Expect::Damaged;
    QTest::newRow("truncated to one page") << u"truncated to one page"_s << Expect::Damaged;
    QTest::newRow("truncated to half") << u"truncated to half"_s << Expect::Damaged;
    QTest::newRow("signature then zeros") << u"signature then zeros"_s << Expect::Damaged;
    QTest::newRow("pages overwritten") << u"pages overwritten"_s << Expect::Damaged;
    QTest::newRow("missing table") << u"missing table"_s << Expect::Damaged;
    QTest::newRow("missing column") << u"missing column"_s << Expect::Damaged;
    QTest::newRow("another database") << u"another database"_s << Expect::Damaged;
    QTest::newRow("a folder") << u"a folder"_s << Expect::Damaged;
    QTest::newRow("jet signature") << u"jet signature"_s << Expect::Access;
    QTest::newRow("ace signature") << u"ace signature"_s << Expect::Access;
}

// Compares the full text, so a file judged correctly but named wrongly in the message fails as
// well.
void TestDatabaseCheck::check()
{
    QFETCH(QString, name);
    QFETCH(Expect, expect);
    const QString path = Prepare(name);
    QCOMPARE(CheckDatabase(path), MessageFor(expect, path));
}

void TestDatabaseCheck::detectFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DatabaseFormat>("format");
    QTest::newRow("good") << u"good"_s << DatabaseFormat::SQLite;
    // The format is told from the start of the file alone; whether the rest is usable is for
    // CheckDatabase to say.
    QTest::newRow("truncated SQLite is still SQLite") << u"truncated to half"_s << DatabaseFormat::SQLite;
    QTest::newRow("missing") << u"missing"_s << DatabaseFormat::Missing;
    QTest::newRow("empty") << u"empty"_s << DatabaseFormat::Unknown;
    QTest::newRow("text") << u"text"_s << DatabaseFormat::Unknown;
    QTest::newRow("jet") << u"jet signature"_s << DatabaseFormat::Access;
    QTest::newRow("ace") << u"ace signature"_s << DatabaseFormat::Access;
}

void TestDatabaseCheck::detectFormat()
{
    QFETCH(QString, name);
    QFETCH(DatabaseFormat, format);
    QCOMPARE(DetectFormat(Prepare(name)), format);
}

void TestDatabaseCheck::accessSamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 4") << u"nwind.mdb"_s;
    QTest::newRow("Jet 4, dates") << u"DateTestDatabase.mdb"_s;
    QTest::newRow("ACE") << u"ASampleDatabase.accdb"_s;
}

void TestDatabaseCheck::accessSamples()
{
    QFETCH(QString, file);
    const QString path = QStringLiteral(MAVRELON_SHARED_TESTDATA) + u"/mdb/"_s + file;
    if (!QFile::exists(path))
        QSKIP("the shared Access samples are not there");
    QCOMPARE(DetectFormat(path), DatabaseFormat::Access);
    QCOMPARE(CheckDatabase(path), DatabaseDamagedMessage(path));
    // The queries fail cleanly on it too.
    QuerySession session;
    session.SetDatabase(path);
    // An Access file is never queried directly: the lookup finds nothing and the source query
    // reports failure.
    QVERIFY(!session.Lookup(u"M"_s, u"אברהם"_s).found);
    QVERIFY(!session.RunSources({u"אברהם"_s}, {}, {}));
}

void TestDatabaseCheck::damagedFileNeverCrashesQueries_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << u"empty"_s;
    QTest::newRow("text") << u"text"_s;
    QTest::newRow("truncated to one page") << u"truncated to one page"_s;
    QTest::newRow("truncated to half") << u"truncated to half"_s;
    QTest::newRow("pages overwritten") << u"pages overwritten"_s;
    QTest::newRow("missing table") << u"missing table"_s;
}

void TestDatabaseCheck::damagedFileNeverCrashesQueries()
{
    QFETCH(QString, name);
    QuerySession session;
    session.SetDatabase(Prepare(name));
    // The results of these two calls are ignored on purpose. What a damaged file still yields
    // depends on where the damage lies; the test asks only that the calls return.
    session.Lookup(u"M"_s, u"אברהם"_s);
    session.RunSources({u"אברהם"_s, u"אברם"_s}, {}, {});
    DataSource cards;
    cards.SetDatabaseName(session.datName.DatabaseName());
    cards.SetRecordSource(Query{u"SELECT * FROM Card"_s, {}});
    // Success is allowed: with NameCard dropped, for instance, Card can still be read in full.
    // After a failure there must be an error text and no rows left in the recordset.
    if (!cards.Refresh()) {
        QVERIFY(!cards.LastError().isEmpty());
        QCOMPARE(cards.recordset().RecordCount(), 0);
    }
}

void TestDatabaseCheck::changedFileIsReopened()
{
    const QString path = Prepare(u"good"_s);
    QuerySession session;
    // Set once and not again below, so the session itself has to notice that the file behind the
    // path was replaced.
    session.SetDatabase(path);
    QVERIFY(session.Lookup(u"M"_s, u"אברהם"_s).found);
    // Replaced in place by another file: the shared connection must not serve the old one.
    QVERIFY(testing::MakeDatabase(path, testing::SchemaSql()));
    // The new file has the tables but no rows. It is also much smaller than the old one, so the
    // change shows in its size even if both were written within the same tick of the clock.
    QVERIFY(!session.Lookup(u"M"_s, u"אברהם"_s).found);
    QVERIFY(WriteBytes(path, "not a database"_ba));
    QCOMPARE(CheckDatabase(path), DatabaseDamagedMessage(path));
}

// The program's own file is called Velmora.mdb in every message, wherever it lies.
void TestDatabaseCheck::defaultFileIsNamedShort()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Velmora.mdb"_s);
    // Nothing has been written at this path yet, so this is the message for a missing file.
    QCOMPARE(CheckDatabase(path), core::DatabaseMissingMessage());
    QVERIFY(WriteBytes(path, "text"_ba));
    QCOMPARE(CheckDatabase(path), DatabaseDamagedMessage());
    QCOMPARE(DatabaseDamagedMessage(), u"File Velmora.mdb is damaged or is not a Velmora database!"_s);
}

// A database in WAL mode, in a folder that is read-only (for root too, since nothing may
// be created there at all): usable, and nothing appears beside it.
void TestDatabaseCheck::walModeOnReadOnlyCopy()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"ro"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + u"/Velmora.mdb"_s;
    // The journal mode is set ahead of the tables and is stored in the file, so later connections
    // find it in WAL mode.
    QVERIFY(testing::MakeDatabase(path, testing::FixtureSql().prepend("PRAGMA journal_mode=WAL;\n")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Bytes 18 and 19 of the header are the write and read versions; 2 in both means WAL, 1 would
    // mean a rollback journal.
    QCOMPARE(f.read(20).mid(18, 2), QByteArray("\2\2"));
    f.close();
    // Closing the last connection moved the log into the database and deleted it. Only in this
    // state can the file be opened as immutable without losing changes.
    QVERIFY(!QFile::exists(path + u"-wal"_s));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);

    QCOMPARE(CheckDatabase(path), QString());
    QuerySession session;
    session.SetDatabase(path);
    QVERIFY(session.Lookup(u"M"_s, u"אברהם"_s).found);
    QVERIFY(session.RunSources({u"אברהם"_s}, {}, {}));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"Velmora.mdb"_s});
    // The folder must be writable again, or the temporary directory could not delete the file in
    // it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A WAL database with its -wal file beside it is being written by another program; it
// cannot be read without creating the -shm file.
void TestDatabaseCheck::walModeInUse()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Velmora.mdb"_s);
    QVERIFY(testing::MakeDatabase(path, testing::FixtureSql().prepend("PRAGMA journal_mode=WAL;\n")));
    sqlite3 *writer = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    // The new row goes into the -wal file, which stays for as long as this connection is open.
    QCOMPARE(sqlite3_exec(writer, "INSERT INTO Book (Num, Name) VALUES (999, 'x')", nullptr, nullptr, nullptr),
             SQLITE_OK);
    QVERIFY(QFile::exists(path + u"-wal"_s));
    QCOMPARE(CheckDatabase(path), DatabaseBusyMessage());
    // As the last connection to close, the writer copies its row into the database and removes the
    // -wal file, after which the check succeeds.
    sqlite3_close(writer);
    QVERIFY(!QFile::exists(path + u"-wal"_s));
    QCOMPARE(CheckDatabase(path), QString());
}

// Another program holds an exclusive transaction: the check waits the busy timeout, then
// says so instead of calling the file damaged.
void TestDatabaseCheck::heldExclusiveLock()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"held.mdb"_s);
    QVERIFY(testing::MakeDatabase(path, testing::FixtureSql()));
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    // In rollback-journal mode an exclusive transaction keeps readers out as well, even though
    // nothing has been written.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(CheckDatabase(path), DatabaseBusyMessage(path));
    QCOMPARE(DatabaseBusyMessage(), u"Velmora.mdb is in use by another program"_s);
    QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    QCOMPARE(CheckDatabase(path), QString());
    // Neither the waiting check nor the ended transaction may leave a journal or another file
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"held.mdb"_s});
}

void TestDatabaseCheck::unreadableFile()
{
    // Permission bits do not stop root from reading, so the file prepared below would open
    // normally.
    if (geteuid() == 0)
        QSKIP("root reads every file; the companion's test runs this as another user");
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Velmora.mdb"_s);
    QVERIFY(testing::MakeDatabase(path, testing::FixtureSql()));
    // An empty set of permissions takes away reading for the owner too. The folder keeps its own,
    // so the file can still be deleted at the end.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    QCOMPARE(CheckDatabase(path), DatabaseUnreadableMessage());
    QCOMPARE(DatabaseUnreadableMessage(), u"Velmora.mdb cannot be read (permission denied)"_s);
}

// The second argument selects the Hebrew wording, in which the file name stays as it was passed.
void TestDatabaseCheck::hebrewTwins()
{
    QCOMPARE(DatabaseBusyMessage(u"Velmora.mdb"_s, true), u"הקובץ Velmora.mdb נמצא בשימוש של תוכנה אחרת"_s);
    QCOMPARE(DatabaseUnreadableMessage(u"Velmora.mdb"_s, true), u"אין הרשאה לקרוא את הקובץ Velmora.mdb"_s);
}

QTEST_GUILESS_MAIN(TestDatabaseCheck)
#include "test_database_check.moc"
