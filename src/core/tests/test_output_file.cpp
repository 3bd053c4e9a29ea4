#include "core/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace mavrelon::core;

namespace {

QByteArray Contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestOutputFile final : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.pdf"_s);
        QCOMPARE(WriteWholeFile(path, "first"), QString());
        QCOMPARE(Contents(path), QByteArray("first"));
        QCOMPARE(WriteWholeFile(path, "second, longer"), QString());
        QCOMPARE(Contents(path), QByteArray("second, longer"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.pdf"_s});
    }

    // A device is written directly, never replaced by a file: /dev/full fails every write.
    void fullDevice()
    {
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("no /dev/full");
        const QString error = WriteWholeFile(u"/dev/full"_s, QByteArray(10000, 'x'));
        QCOMPARE(error, u"No space left on device"_s);
        QVERIFY(!QFileInfo(u"/dev/full"_s).isFile());
        QCOMPARE(CannotWriteMessage(u"/dev/full"_s, error), u"cannot write /dev/full: No space left on device"_s);
    }

    // A disk that fills up half way (a file-size limit behaves so, even for root): the old
    // file stays as it was and no temporary file is left, whether the bytes were given
    // whole or copied from a file a slice at a time.
    void diskFullHalfWay_data()
    {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<int>("size");
        QTest::newRow("bytes") << false << 4096;
        QTest::newRow("copied, within one slice") << true << 4096;
        QTest::newRow("copied, in slices") << true << 3 * 1024 * 1024;
    }
    void diskFullHalfWay()
    {
        QFETCH(bool, copied);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.txt"_s);
        QVERIFY(Write(path, "old contents"));
        QTemporaryFile source;
        QVERIFY(source.open());
        QCOMPARE(source.write(QByteArray(size, 'x')), qint64(size));
        QVERIFY(source.seek(0));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        small.rlim_cur = copied && size > 2 * 1024 * 1024 ? 1536 * 1024 : 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const QString error = copied ? CopyWholeFile(path, source) : WriteWholeFile(path, QByteArray(size, 'x'));
        setrlimit(RLIMIT_FSIZE, &previous);
        QVERIFY(!error.isEmpty());
        QCOMPARE(Contents(path), QByteArray("old contents"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"old.txt"_s});
    }

    void copiesTheRestOfTheSource()
    {
        QTemporaryDir dir;
        QTemporaryFile source;
        QVERIFY(source.open());
        const QByteArray bytes = QByteArray(3 * 1024 * 1024 + 17, 'y') + "end";
        QCOMPARE(source.write("skip" + bytes), qint64(bytes.size() + 4));
        QVERIFY(source.seek(4));
        const QString path = dir.filePath(u"copy.pdf"_s);
        QCOMPARE(CopyWholeFile(path, source), QString());
        QCOMPARE(Contents(path), bytes);
    }

    void folderWithoutWritePermission()
    {
        if (geteuid() == 0)
            QSKIP("root writes into every folder; the companion's test runs this as another user");
        QTemporaryDir dir;
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const QString error = WriteWholeFile(dir.filePath(u"new.pdf"_s), "x");
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(error.contains(u"ermission"_s));
        QVERIFY(!QFile::exists(dir.filePath(u"new.pdf"_s)));
    }
};

QTEST_GUILESS_MAIN(TestOutputFile)
#include "test_output_file.moc"
