/*
 * Runs the import of Access files into cached SQLite databases from start to end, with the built
 * importer and with shell scripts that hang, crash or lie about their result. Before a test
 * function or data row runs, init() lays out a new temporary folder holding a copy of the Jet 4
 * fixture and the path of a cache folder. Tests either call OpenAccessFile, which blocks until it
 * has a result, or drive an AccessImport and wait for its Finished signal. Many then list the
 * cache folder, to see exactly which files an import leaves behind.
 */
#include "data/AccessImport.h"
#include "data/Database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

namespace {

const QString BuiltImporter = QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli");

// A file that cannot be opened reads as empty, the same as an empty one, so a caller that depends
// on the content has to check the size.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A stand-in for mavrelon-cli: a shell script called as "SCRIPT import-mdb IN OUT --progress".
QString FakeImporter(const QString &folder, const QByteArray &body)
{
    // In the script, $1 is import-mdb, $2 the source and $3 the file to write. The owner's execute
    // bit is needed because the script is started as a program.
    const QString path = folder + u"/fake-importer"_s;
    WriteAll(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Hidden and system files are listed too, so that no leftover escapes the comparison. The list
// comes sorted by name, and a folder that does not exist gives an empty one.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

class TestAccessImport final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void importsOnceThenUsesCache();
    void changedFileIsImportedAgain();
    void damagedCacheIsImportedAgain();
    void leftoversRemovedButNotAnImportRunningNow();
    void damagedFiles_data();
    void damagedFiles();
    void boundedChild_data();
    void boundedChild();
    void memoryLimitInTheChild();
    void progressAndCancel();
    void cacheFolderUnderXdgCacheHome();

private:
    // Points the cache into the test's temporary folder, which keeps the user's own cache out of
    // the tests. No limits are set here; the tests that need tight ones add them.
    AccessImportSettings Settings(const QString &importer = BuiltImporter) const
    {
        AccessImportSettings s;
        s.importer = importer;
        s.cacheFolder = m_cache;
        return s;
    }

    // Held by pointer so that init() can replace it: assigning the new folder deletes the previous
    // one with all its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_source;
    QString m_cache;
};

void TestAccessImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_source = m_dir->filePath(u"Velmora.mdb"_s);
    m_cache = m_dir->filePath(u"cache"_s);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_JET4_FIXTURE), m_source));
}

void TestAccessImport::importsOnceThenUsesCache()
{
    const QByteArray bytes = ReadAll(m_source);
    // Taken before the first import, to show at the end that neither the bytes nor the time of the
    // source moved.
    const QDateTime mtime = QFileInfo(m_source).lastModified();

    const AccessOpenResult first = OpenAccessFile(m_source, Settings());
    QVERIFY2(!first.cachePath.isEmpty(), qPrintable(first.diagnostics));
    QVERIFY(first.imported);
    QCOMPARE(QFileInfo(first.cachePath).absolutePath(), QFileInfo(m_cache).absoluteFilePath());
    QCOMPARE(CheckDatabase(first.cachePath), QString());
    // The cache must be the only file: a temporary file left by the importer would make the list
    // longer.
    QCOMPARE(FilesIn(m_cache), QStringList{QFileInfo(first.cachePath).fileName()});
    const QDateTime cacheTime = QFileInfo(first.cachePath).lastModified();

    // The second start: no child, the same file untouched.
    const AccessOpenResult second = OpenAccessFile(m_source, Settings(u"/nonexistent/mavrelon-cli"_s));
    // The importer's path does not exist here, so a result can only come from the cache made
    // above.
    QCOMPARE(second.cachePath, first.cachePath);
    QVERIFY(!second.imported);
    QCOMPARE(QFileInfo(second.cachePath).lastModified(), cacheTime);

    // The source is only ever read.
    QCOMPARE(ReadAll(m_source), bytes);
    QCOMPARE(QFileInfo(m_source).lastModified(), mtime);
}

void TestAccessImport::changedFileIsImportedAgain()
{
    const AccessOpenResult first = OpenAccessFile(m_source, Settings());
    QVERIFY(!first.cachePath.isEmpty());
    QFile f(m_source);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Only the modification time changes, by one minute, and the bytes stay the same. The time is
    // part of the cache's name, so this alone must lead to a new import under another name. Qt
    // sets a file's time only while the file is open.
    QVERIFY(f.setFileTime(QFileInfo(m_source).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    const AccessOpenResult second = OpenAccessFile(m_source, Settings());
    QVERIFY(second.imported);
    QVERIFY(!second.cachePath.isEmpty());
    QVERIFY(second.cachePath != first.cachePath);
    // The old cache of the same path is gone.
    QCOMPARE(FilesIn(m_cache), QStringList{QFileInfo(second.cachePath).fileName()});
}

void TestAccessImport::damagedCacheIsImportedAgain()
{
    const AccessOpenResult first = OpenAccessFile(m_source, Settings());
    // The source is untouched, so the cache's name still matches. Importing again therefore shows
    // that the content of a cache is checked, not just its presence.
    QVERIFY(WriteAll(first.cachePath, "no longer a database"));
    const AccessOpenResult second = OpenAccessFile(m_source, Settings());
    QVERIFY(second.imported);
    QCOMPARE(second.cachePath, first.cachePath);
    QCOMPARE(CheckDatabase(second.cachePath), QString());
}

void TestAccessImport::leftoversRemovedButNotAnImportRunningNow()
{
    QVERIFY(QDir().mkpath(m_cache));
    const QString cache = AccessCachePath(m_source, m_cache);
    QProcess running;   // stands for another program that is importing the same file
    running.start(u"sleep"_s, {u"30"_s});
    QVERIFY(running.waitForStarted());
    // The suffix carries the process id of the running sleep, which marks the file as belonging to
    // an import still at work.
    const QString live = cache + u".import-"_s + QString::number(running.processId());
    // Both ids lie above 4194304, the highest process id Linux hands out, so no running process
    // can own this file.
    const QString dead = cache + u".import-999999999.part-999999998"_s;
    // Cuts the last two dash-separated fields, size and time, and puts others in their place: a
    // name ending in "-8192-1700000000000.sqlite" becomes one ending in "-1-2.sqlite". That is a
    // cache of the same source in an earlier state.
    const QString otherVersion = cache.section(u'-', 0, -3) + u"-1-2.sqlite"_s;
    for (const QString &f : {live, dead, otherVersion})
        QVERIFY(WriteAll(f, "x"));
    const AccessOpenResult result = OpenAccessFile(m_source, Settings());
    // The process has to live until the import is over, or its file would rightly count as a
    // leftover.
    running.kill();
    running.waitForFinished();
    QCOMPARE(result.cachePath, cache);
    QStringList expected{QFileInfo(cache).fileName(), QFileInfo(live).fileName()};
    expected.sort();
    QCOMPARE(FilesIn(m_cache), expected);
}

// The strings are matched literally in damagedFiles(), so a new kind of damage needs a branch
// there as well. Those beginning with "northwind" replace the source by another Access file.
void TestAccessImport::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated to half") << u"half"_s;
    QTest::newRow("truncated to three pages") << u"three pages"_s;
    QTest::newRow("header page only") << u"header"_s;
    QTest::newRow("catalog page flipped") << u"flip page 2"_s;
    QTest::newRow("every 37th byte flipped") << u"flip 37"_s;
    QTest::newRow("data pages overwritten") << u"overwrite"_s;
    QTest::newRow("foreign schema (Northwind)") << u"northwind"_s;
    QTest::newRow("Northwind truncated") << u"northwind half"_s;
    QTest::newRow("Northwind, bytes flipped") << u"northwind flipped"_s;
}

// Each ends with a failure, in time, with no cache and no temporary file left.
void TestAccessImport::damagedFiles()
{
    QFETCH(QString, damage);
    QByteArray b = ReadAll(m_source);
    // Makes sure that the offsets below, up to page 5, lie inside the file, and catches a fixture
    // that could not be read.
    QVERIFY(b.size() > 16 * 4096);
    if (damage == u"half") {
        b.truncate(b.size() / 2);
    } else if (damage == u"three pages") {
        b.truncate(3 * 4096);
    } else if (damage == u"header") {
        b.truncate(4096);
    } else if (damage == u"flip page 2") {
        // Inverts bytes 8208 to 12287: page 2 without its first 16 bytes.
        for (qsizetype i = 2 * 4096 + 16; i < 3 * 4096; ++i)
            b[i] = char(~b.at(i));
    } else if (damage == u"flip 37") {
        // Starting at 4096 leaves the header page whole, so the file still passes for an Access
        // file and the damage is met further in.
        for (qsizetype i = 4096; i < b.size(); i += 37)
            b[i] = char(b.at(i) ^ 0x5A);
    } else if (damage == u"overwrite") {
        // Pages 0 to 4 stay. From byte 20480 on the content is a pattern that depends on the
        // offset: 0xA5, then 0xA4, and so on.
        for (qsizetype i = 5 * 4096; i < b.size(); ++i)
            b[i] = char(0xA5 ^ (i & 0xFF));
    } else if (damage.startsWith(u"northwind")) {
        const QString nwind = QStringLiteral(MAVRELON_SHARED_TESTDATA) + u"/mdb/nwind.mdb"_s;
        if (!QFile::exists(nwind))
            QSKIP("the shared Access samples are not there");
        b = ReadAll(nwind);
        if (damage.endsWith(u"half"))
            b.truncate(b.size() / 2);
        // The test for "flipped" sits in the loop condition, so for the other two Northwind rows
        // the loop ends before its first round.
        for (qsizetype i = 2048; damage.endsWith(u"flipped") && i < b.size(); i += 101)
            b[i] = char(b.at(i) ^ 0xFF);
    }
    QVERIFY(WriteAll(m_source, b));
    const AccessImportLimits limits = DefaultImportLimits(b.size());
    QElapsedTimer timer;
    timer.start();
    const AccessOpenResult result = OpenAccessFile(m_source, Settings());
    // True although the import failed: the flag says that an import was run, and the empty cache
    // path says that it gave nothing.
    QVERIFY(result.imported);
    QCOMPARE(result.cachePath, QString());
    // The importer may use its whole time limit for a file of this size; ten seconds more are
    // allowed for starting, stopping and cleaning up.
    QVERIFY(timer.elapsed() < limits.timeLimitMs + 10000);
    QCOMPARE(FilesIn(m_cache), QStringList());
    QCOMPARE(ReadAll(m_source), b);
}

void TestAccessImport::boundedChild_data()
{
    QTest::addColumn<QByteArray>("script");
    // With exec the sleep takes over the shell's process id, so ending the child ends the sleep
    // too.
    QTest::newRow("hangs") << QByteArray("exec sleep 30");
    // Leaves two files to clean up: the output itself and a part named after the child's process
    // id, which is what $$ gives.
    QTest::newRow("hangs after writing a part") << QByteArray("echo x > \"$3.part-$$\"; echo y > \"$3\"; exec sleep 30");
    QTest::newRow("crashes") << QByteArray("echo half > \"$3\"; kill -SEGV $$");
    QTest::newRow("fails with a file written") << QByteArray("echo half > \"$3\"; exit 2");
    QTest::newRow("succeeds without a file") << QByteArray("exit 0");
    QTest::newRow("succeeds with no database") << QByteArray("echo junk > \"$3\"; exit 0");
    QTest::newRow("floods its error stream") << QByteArray("head -c 3000000 /dev/zero | tr '\\000' x >&2; exit 1");
}

void TestAccessImport::boundedChild()
{
    QFETCH(QByteArray, script);
    AccessImportSettings settings = Settings(FakeImporter(m_dir->path(), script));
    AccessImportLimits limits;
    // Short, so that the hanging scripts are stopped after half a second instead of sleeping for
    // 30.
    limits.timeLimitMs = 500;
    settings.limits = limits;
    QElapsedTimer timer;
    timer.start();
    AccessImport import(m_source, settings);
    QSignalSpy finished(&import, &AccessImport::Finished);
    import.Start();
    // The wait counts only signals that arrive while it runs, so Finished has to come from the
    // event loop and not from within Start().
    QVERIFY(finished.wait(20000));
    QCOMPARE(import.outcome(), AccessImport::Outcome::Failed);
    QVERIFY(timer.elapsed() < 15000);
    QCOMPARE(FilesIn(m_cache), QStringList());
    // The flooding script writes three million bytes without a line break. The kept text must stay
    // near its limit, with 100 bytes of slack.
    QVERIFY(import.Diagnostics().size() <= limits.diagnosticsBytes + 100);
}

void TestAccessImport::memoryLimitInTheChild()
{
    // The shell reports the limits it was started with, and exit 1 makes the import fail, so its
    // error stream comes back as the diagnostics.
    AccessImportSettings settings = Settings(FakeImporter(m_dir->path(), "ulimit -v >&2; ulimit -c >&2; exit 1"));
    AccessImportLimits limits;
    limits.timeLimitMs = 10000;
    // 67108864 bytes, which ulimit reports as 65536.
    limits.memoryBytes = 64 * 1024 * 1024;
    settings.limits = limits;
    const AccessOpenResult result = OpenAccessFile(m_source, settings);
    QCOMPARE(result.cachePath, QString());
    // In kilobytes; and no core file from a crash.
    QCOMPARE(result.diagnostics, u"65536\n0\n"_s);
}

void TestAccessImport::progressAndCancel()
{
    AccessImportSettings settings = Settings(
        FakeImporter(m_dir->path(), "printf 'progress\\tNameCard\\t5\\t10\\nnot progress\\n' >&2; echo x > \"$3\"; exec sleep 30"));
    AccessImport import(m_source, settings);
    QSignalSpy progress(&import, &AccessImport::Progress);
    QSignalSpy finished(&import, &AccessImport::Finished);
    // The first progress report cancels the import, so the script's 30 seconds of sleep are never
    // waited out. The spy was connected earlier and records the report first.
    connect(&import, &AccessImport::Progress, &import, &AccessImport::Cancel);
    import.Start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(import.outcome(), AccessImport::Outcome::Cancelled);
    // The script's second line is not a progress record and must not raise the signal.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).at(0).toString(), u"NameCard"_s);
    QCOMPARE(progress.at(0).at(1).toLongLong(), 5);
    QCOMPARE(progress.at(0).at(2).toLongLong(), 10);
    QCOMPARE(FilesIn(m_cache), QStringList());
}

void TestAccessImport::cacheFolderUnderXdgCacheHome()
{
    const QString folder = AccessCacheFolder();
    // The expected folder is built straight from XDG_CACHE_HOME, so the test has to run with that
    // variable set.
    QCOMPARE(folder, qEnvironmentVariable("XDG_CACHE_HOME") + u"/Mavrelon"_s);
    const QString path = AccessCachePath(m_source, folder);
    QVERIFY(path.startsWith(folder + u'/'));
    QVERIFY(path.endsWith(u'-' + QString::number(QFileInfo(m_source).size()) + u'-'
                          + QString::number(QFileInfo(m_source).lastModified().toMSecsSinceEpoch()) + u".sqlite"_s));
    // Another path of the same file is another cache.
    const QString copy = m_dir->filePath(u"copy.mdb"_s);
    QVERIFY(QFile::copy(m_source, copy));
    QVERIFY(AccessCachePath(copy, folder) != path);
    // A source that does not exist has no size or time to build a name from, and the path is
    // empty.
    QCOMPARE(AccessCachePath(m_dir->filePath(u"missing.mdb"_s), folder), QString());
}

QTEST_GUILESS_MAIN(TestAccessImport)
#include "test_access_import.moc"
