// Output that cannot be written is a failure: "cannot write FILE: reason", exit code 3 and
// no partial file under the requested name.
#include "print/PdfFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QString err;
};

const QString Cli = QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli");

// Runs the companion with its standard output to `stdoutFile` (or read, when empty). With
// `asNobody`, as root, it runs as the user "nobody", for whom permissions hold.
Run RunCli(const QStringList &args, const QString &home, const QString &stdoutFile = {}, bool asNobody = false)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home + u"/cache"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"XDG_RUNTIME_DIR"_s);
    process.setProcessEnvironment(env);
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    if (asNobody && geteuid() == 0)
        process.start(u"setpriv"_s, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, Cli} + args);
    else
        process.start(Cli, args);
    process.closeWriteChannel();  // render reads its document from standard input
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The same under a file-size limit of `limit` bytes: a write beyond it fails as on a disk
// that fills up (the signal it would raise is ignored).
Run RunLimited(const QStringList &args, const QString &home, const QString &stdoutFile, rlim_t limit)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(stdoutFile);
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
    });
    process.start(Cli, args);
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCliOutput final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_printText;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Open to other users, for the runs as "nobody".
        QFile::setPermissions(m_home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        m_printText = m_home.filePath(u"print.txt"_s);
        QFile f(m_printText);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(u"Results\r\n0\r\n*HEBREW*\r\n00אב\r\n*HARDCR*\r\n*HEBREW*\r\n"_s.toUtf8());
        f.close();
        QFile::setPermissions(m_printText, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }

    void fullDisk_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("stdoutToFull");
        QTest::addColumn<QString>("err");
        const QString full = u"No space left on device"_s;
        QTest::newRow("books to a full standard output")
            << QStringList{u"books"_s} << true << u"cannot write standard output: "_s + full;
        QTest::newRow("sources text to a full standard output")
            << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--format"_s, u"text"_s}
            << true << u"cannot write standard output: "_s + full;
        QTest::newRow("render to a full standard output")
            << QStringList{u"render"_s, u"--format"_s, u"rtf"_s} << true << u"cannot write standard output: "_s + full;
        QTest::newRow("sources PDF to a full disk")
            << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--format"_s, u"pdf"_s,
                           u"--output"_s, u"/dev/full"_s}
            << false << u"cannot write /dev/full: "_s + full;
        QTest::newRow("print-trace PDF to a full disk")
            << QStringList{u"print-trace"_s, u"--pdf"_s, u"/dev/full"_s, u"PRINT"_s} << false
            << u"cannot write /dev/full: "_s + full;
    }
    void fullDisk()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, stdoutToFull);
        QFETCH(QString, err);
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("no /dev/full");
        args.replaceInStrings(u"PRINT"_s, m_printText);
        const Run run = RunCli(args, m_home.path(), stdoutToFull ? u"/dev/full"_s : QString());
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, err + u'\n');
    }

    // A folder the user may not write into: no file, not even a temporary one, and the
    // reason. Root writes everywhere, so as root the companion runs as "nobody".
    void folderWithoutWritePermission_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sources PDF") << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s,
                                                    u"--format"_s, u"pdf"_s, u"--output"_s, u"OUT"_s};
        QTest::newRow("print-trace PDF") << QStringList{u"print-trace"_s, u"--pdf"_s, u"OUT"_s, u"PRINT"_s};
    }
    void folderWithoutWritePermission()
    {
        QFETCH(QStringList, args);
        if (geteuid() == 0 && QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("running as root without setpriv to run as another user");
        // The build tree must be open to that user (it is not under a private home).
        if (geteuid() == 0 && RunCli({u"--help"_s}, m_home.path(), u"/dev/null"_s, true).exitCode != 0)
            QSKIP("the user nobody cannot run the built program here");
        const QString folder = m_home.filePath(u"closed"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
        const QString out = folder + u"/out.pdf"_s;
        args.replaceInStrings(u"OUT"_s, out).replaceInStrings(u"PRINT"_s, m_printText);
        const Run run = RunCli(args, m_home.path(), u"/dev/null"_s, true);
        QCOMPARE(run.exitCode, 3);
        QCOMPARE(run.err, u"cannot write "_s + out + u": Permission denied\n"_s);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // The streamed formats write as they go; a disk that fills up half way through is
    // still exit code 3 with its reason, and a PDF leaves no file, not even a temporary one,
    // and an older file as it was.
    void fillsUpHalfWay_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("rtf") << u"rtf"_s;
        QTest::newRow("text") << u"text"_s;
        QTest::newRow("print") << u"print"_s;
        QTest::newRow("pdf") << u"pdf"_s;
    }
    void fillsUpHalfWay()
    {
        QFETCH(QString, format);
        QTemporaryDir folder;
        const QString out = folder.filePath(u"out.pdf"_s);
        const QString stdoutFile = folder.filePath(u"stdout"_s);
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QStringList args{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s,
                         u"--format"_s, format};
        if (format == u"pdf")
            args << u"--output"_s << out;
        // Far less than any of these outputs of the sample's fourteen sources.
        const Run run = RunLimited(args, m_home.path(), stdoutFile, 2048);
        QCOMPARE(run.exitCode, 3);
        if (format == u"pdf") {
            QVERIFY2(run.err.startsWith(u"cannot write "_s + out + u": "_s), qPrintable(run.err));
            QFile kept(out);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("old"));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{u"out.pdf"_s, u"stdout"_s}));
        } else {
            QVERIFY2(run.err.startsWith(u"cannot write standard output: "_s), qPrintable(run.err));
            QCOMPARE(QFileInfo(stdoutFile).size(), qint64(2048));
        }
    }

    void writtenPdfIsComplete()
    {
        const QString out = m_home.filePath(u"sources.pdf"_s);
        const Run run = RunCli({u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--format"_s, u"pdf"_s,
                                u"--output"_s, out},
                               m_home.path());
        QCOMPARE(run.exitCode, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        QVERIFY(pdf.startsWith("%PDF-"));
        QVERIFY(mavrelon::print::IsCompletePdf(pdf));
        QVERIFY(!mavrelon::print::IsCompletePdf(pdf.left(pdf.size() - 40)));
        QVERIFY(!mavrelon::print::IsCompletePdf(pdf.left(pdf.size() / 2)));
        QVERIFY(!mavrelon::print::IsCompletePdf(QByteArray()));
    }
};

QTEST_GUILESS_MAIN(TestCliOutput)
#include "test_cli_output.moc"
