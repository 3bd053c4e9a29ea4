/*
 * Tests the built program from outside, as a user's shell would run it, and judges it by exit
 * code, output and written files. initTestCase prepares what the other tests share: a copy of the
 * sample database in another folder, a damaged file, and a results document and a print text made
 * by the program itself. The data-driven tests then take each command through the ways of naming
 * the database, the global options and their errors, and outputs that cannot be written. The last
 * test writes settings files into the private home and removes their effect again when it ends.
 */
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon::cli::testing;
using namespace Qt::StringLiterals;

namespace {

const QString ProgramDir = QStringLiteral(MAVRELON_PROGRAM_DIR);
// The part of the arguments that the sources, extract and bibliography rows have in common; the
// command goes before it and further options after it.
const QStringList Query{u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s};

} // namespace

// The command line of the companion: global options before the command, each command
// with every way of naming the database, and the exit codes.
class TestCliCommands final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    QString m_db;        // a copy of the sample database, with its full-text files, elsewhere
    QString m_damaged;   // a file that is no database
    QByteArray m_markup; // a results document, input of render
    QString m_printText; // a print text file, input of print-trace

    // Every run through here shares m_home as HOME and has m_home/config as its settings folder,
    // which is why databaseFolderFromTheSettings can place a user's settings there.
    CliRun Run(const QStringList &args, const QByteArray &input = {}) { return RunCli(args, m_home.path(), input); }

private slots:
    void initTestCase();
    void everyCommand_data();
    void everyCommand();
    void globalOptions_data();
    void globalOptions();
    void outputNotWritten_data();
    void outputNotWritten();
    void databaseFolderFromTheSettings();
};

void TestCliCommands::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A skip in initTestCase skips all the tests of the class, as none of the prepared files would
    // exist.
    if (!QFile::exists(ProgramDir + u"/Velmora.mdb"_s))
        QSKIP("the sample database is not built");
    // The copy lives in a folder of its own, so that the full-text files must be found
    // beside the database given, not in the program folder.
    const QString folder = m_home.filePath(u"office"_s);
    QVERIFY(QDir().mkpath(folder));
    const QDir program(ProgramDir);
    // Takes the text files along with the database. A later run with --db on this copy must print
    // the same as one on the program folder.
    for (const QString &name : program.entryList({u"*.mdb"_s, u"*.txt"_s}, QDir::Files))
        QVERIFY(QFile::copy(program.filePath(name), folder + u'/' + name));
    m_db = folder + u"/Velmora.mdb"_s;
    m_damaged = m_home.filePath(u"damaged.mdb"_s);
    QFile damaged(m_damaged);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("no database here\n");
    // Closed so that the bytes are on disk before any child process opens the file.
    damaged.close();

    // No --db here, so this run and the next use the default database. If either fails, the
    // preparation fails and the tests that depend on its output do not run.
    const CliRun markup = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"markup"_s});
    QCOMPARE(markup.exitCode, 0);
    m_markup = markup.out;
    const CliRun print = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"print"_s});
    QCOMPARE(print.exitCode, 0);
    m_printText = m_home.filePath(u"print.txt"_s);
    QFile text(m_printText);
    QVERIFY(text.open(QIODevice::WriteOnly));
    // The file is flushed when it goes out of scope at the end of this function, before
    // print-trace is first run on it.
    text.write(print.out);
}

void TestCliCommands::everyCommand_data()
{
    QTest::addColumn<QStringList>("args");     // the command and its arguments
    QTest::addColumn<QByteArray>("input");
    // Decides what the run on the damaged file must do: fail with 2 when true, succeed as usual
    // when false.
    QTest::addColumn<bool>("readsDatabase");
    QTest::addColumn<QString>("file");        // a file the command writes, or empty: standard output
    QTest::addColumn<QByteArray>("magic");    // what that file begins with

    const QByteArray none;
    const QString stdOut;   // the output is standard output
    const QByteArray noMagic;
    // All the PDF rows write to this one path. That works because everyCommand removes the file
    // after each reading.
    const QString pdf = m_home.filePath(u"out.pdf"_s);
    const QByteArray pdfMagic("%PDF");
    auto sources = [](const QString &format) {
        return QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, format};
    };
    auto withQuery = [](const QString &command, const QStringList &more) {
        return QStringList{command} + Query + more;
    };
    QTest::newRow("lookup") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s} << none << true << stdOut
                            << noMagic;
    QTest::newRow("lookup --suggest") << QStringList{u"lookup"_s, u"--suggest"_s, u"--type"_s, u"M"_s, u"אברהם"_s}
                                      << none << true << stdOut << noMagic;
    QTest::newRow("complete") << QStringList{u"complete"_s, u"--type"_s, u"M"_s, u"אבר"_s} << none << true << stdOut
                              << noMagic;
    QTest::newRow("sources, no format") << withQuery(u"sources"_s, {}) << none << true << stdOut << noMagic;
    // pdf is not in this list: it has a row of its own below, since it writes to a file and is
    // checked by its first bytes.
    for (const QString &format : {u"rows"_s, u"markup"_s, u"text"_s, u"rtf"_s, u"print"_s})
        QTest::addRow("sources --format %s", qPrintable(format)) << sources(format) << none << true << stdOut
                                                                  << noMagic;
    // Layout options come after the query, and --marked takes a comma-separated list.
    QTest::newRow("sources --format text with layout options")
        << (sources(u"text"_s) + QStringList{u"--width"_s, u"300"_s, u"--lines"_s, u"2"_s, u"--marked"_s, u"1,3"_s})
        << none << true << stdOut << noMagic;
    QTest::newRow("sources --format pdf")
        << (sources(u"pdf"_s) + QStringList{u"--output"_s, pdf}) << none << true << pdf << pdfMagic;
    QTest::newRow("extract") << withQuery(u"extract"_s, {u"--source"_s, u"2"_s}) << none << true << stdOut
                             << noMagic;
    QTest::newRow("extract --full-text") << withQuery(u"extract"_s, {u"--source"_s, u"3"_s, u"--full-text"_s})
                                         << none << true << stdOut << noMagic;
    QTest::newRow("bibliography of a source") << withQuery(u"bibliography"_s, {u"--source"_s, u"2"_s}) << none
                                              << true << stdOut << noMagic;
    QTest::newRow("bibliography of a book") << QStringList{u"bibliography"_s, u"--book"_s, u"3"_s} << none << true
                                            << stdOut << noMagic;
    QTest::newRow("names") << QStringList{u"names"_s, u"--type"_s, u"F"_s} << none << true << stdOut << noMagic;
    QTest::newRow("books") << QStringList{u"books"_s} << none << true << stdOut << noMagic;
    // Works on the text from standard input and opens no database, so it must succeed even when
    // --db names the damaged file.
    QTest::newRow("mark") << QStringList{u"mark"_s, u"--name"_s, u"אברהם"_s} << u"ר' אברהם בן יעקב\n"_s.toUtf8()
                          << false << stdOut << noMagic;
    // Feeds render the document that sources wrote in initTestCase, so the two commands are tested
    // on each other's real format.
    for (const QString &format : {u"text"_s, u"rtf"_s, u"print"_s})
        QTest::addRow("render --format %s", qPrintable(format))
            << QStringList{u"render"_s, u"--format"_s, format} << m_markup << false << stdOut << noMagic;
    QTest::newRow("render --format pdf") << QStringList{u"render"_s, u"--format"_s, u"pdf"_s, u"--output"_s, pdf}
                                         << m_markup << false << pdf << pdfMagic;
    QTest::newRow("print-trace") << QStringList{u"print-trace"_s, u"--heading"_s, m_printText} << none << false
                                 << stdOut << noMagic;
    QTest::newRow("print-trace --pdf") << QStringList{u"print-trace"_s, u"--pdf"_s, pdf, m_printText} << none
                                       << false << pdf << pdfMagic;
    // The Access import reads its own input file, not --db.
    const QString sqlite = m_home.filePath(u"imported.sqlite"_s);
    // Without the fixture the row is not added at all, rather than added and skipped. The expected
    // bytes are the start of every SQLite 3 file header.
    if (QFile::exists(QStringLiteral(MAVRELON_JET4_FIXTURE)))
        QTest::newRow("import-mdb") << QStringList{u"import-mdb"_s, QStringLiteral(MAVRELON_JET4_FIXTURE), sqlite}
                                    << none << false << sqlite << QByteArray("SQLite format 3");
}

// The same command without --db, with "--db FILE" and with "--db=FILE" before it: done,
// and the same output each time; on a file that is no database, exit code 2 from every
// command that reads one.
void TestCliCommands::everyCommand()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(bool, readsDatabase);
    QFETCH(QString, file);
    QFETCH(QByteArray, magic);

    // Returns what a run produced, from standard output or from its file. The file is removed
    // after reading, so that the next run must write it again and cannot pass on the file of an
    // earlier one. A file that is missing reads as empty, which fails the checks that follow.
    auto output = [&file](const CliRun &run) {
        if (file.isEmpty())
            return run.out;
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        QFile::remove(file);
        return bytes;
    };

    // The run without --db sets the standard for the others. It must be silent on standard error
    // and produce something, or equal but empty outputs would pass.
    const CliRun plain = Run(args, input);
    QCOMPARE(plain.exitCode, 0);
    QCOMPARE(plain.errText(), QString());
    const QByteArray expected = output(plain);
    QVERIFY(!expected.isEmpty());
    if (!file.isEmpty())
        QVERIFY(expected.startsWith(magic));

    // The option and its value as two arguments and as one. Both name the copy in the other
    // folder, so equal output also shows that the result does not depend on where the database
    // lies.
    const QList<QStringList> forms = {QStringList{u"--db"_s, m_db}, QStringList{u"--db="_s + m_db}};
    for (const QStringList &db : forms) {
        const CliRun run = Run(db + args, input);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errText(), QString());
        const QByteArray got = output(run);
        // A file written may carry its time of making.
        if (file.isEmpty())
            QCOMPARE(got, expected);
        else
            QVERIFY(got.startsWith(magic));
    }

    // The damaged file is named for every command, also for those that do not open it: they accept
    // --db and must not fail over it.
    const CliRun damaged = Run(QStringList{u"--db"_s, m_damaged} + args, input);
    if (readsDatabase) {
        QCOMPARE(damaged.exitCode, 2);
        // The message gives the path as it was passed, and nothing may reach standard output
        // before the error.
        QCOMPARE(damaged.errText(), u"File "_s + m_damaged + u" is damaged or is not a Velmora database!\n"_s);
        QVERIFY(damaged.out.isEmpty());
    } else {
        QCOMPARE(damaged.exitCode, 0);
        // Asking for the output also removes the file that this run wrote, so the next row starts
        // without one.
        QCOMPARE(output(damaged).isEmpty(), false);
    }
}

void TestCliCommands::globalOptions_data()
{
    // An empty err means that standard error must be empty, not merely that it may start with
    // anything; globalOptions checks that case apart.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");   // what standard output starts with
    QTest::addColumn<QString>("err");   // what standard error starts with

    const QString usage = u"usage: mavrelon-cli [--db FILE] COMMAND [ARGS]\n"_s;
    const QString version = u"mavrelon-cli "_s + QStringLiteral(MAVRELON_VERSION) + u"\n"_s;
    QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << 0 << usage << QString();
    // Help is answered before the database is looked for, so "x" need not exist. The same holds
    // for the help of a single command below.
    QTest::newRow("--help after --db") << QStringList{u"--db"_s, u"x"_s, u"--help"_s} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << version << QString();
    QTest::newRow("a command's --help")
        << QStringList{u"sources"_s, u"--help"_s} << 0
        << u"usage: mavrelon-cli [--db FILE] sources --type M|F --name SPELLING"_s << QString();
    // --help is found anywhere among the command's arguments. print-trace is a command that needs
    // the GUI, but its usage is printed before any handover.
    QTest::newRow("a command's --help among its options")
        << QStringList{u"--db"_s, u"x"_s, u"print-trace"_s, u"--heading"_s, u"--help"_s} << 0
        << u"usage: mavrelon-cli [--db FILE] print-trace "_s << QString();
    QTest::newRow("a command's --version") << QStringList{u"books"_s, u"--version"_s} << 0 << version << QString();
    // The usage text goes to standard error with code 2 when the command is missing, but to
    // standard output with code 0 when it was asked for.
    QTest::newRow("no command") << QStringList{} << 2 << QString() << usage;
    QTest::newRow("only --db") << QStringList{u"--db=x"_s} << 2 << QString() << usage;
    QTest::newRow("unknown command") << QStringList{u"frob"_s} << 2 << QString() << u"unknown command: frob\n"_s;
    // The text after "mavrelon-cli: " is QCommandLineParser's own, so this row and the next two
    // depend on Qt's wording.
    QTest::newRow("unknown option") << QStringList{u"--frob"_s, u"books"_s} << 2 << QString()
                                    << u"mavrelon-cli: Unknown option 'frob'.\n"_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s, u"books"_s} << 2 << QString()
                                          << u"mavrelon-cli: Unknown option 'x'.\n"_s;
    QTest::newRow("--db without a file") << QStringList{u"--db"_s} << 2 << QString()
                                         << u"mavrelon-cli: Missing value after '--db'.\n"_s;
    // The parser accepts an empty value, so main checks for it itself. Otherwise an empty path
    // would be taken as no --db and the default database would be used.
    QTest::newRow("--db= empty") << QStringList{u"--db="_s, u"books"_s} << 2 << QString()
                                 << u"mavrelon-cli: --db needs a file name\n"_s;
    QTest::newRow("--db twice") << QStringList{u"--db"_s, u"a"_s, u"--db=b"_s, u"books"_s} << 2 << QString()
                                << u"mavrelon-cli: --db given twice\n"_s;
    // An option after the command is not seen by the global parser. The command refuses it, hence
    // a message without the program's name in front.
    QTest::newRow("unknown option of a command")
        << QStringList{u"books"_s, u"--frob"_s} << 2 << QString() << u"unknown option: --frob\n"_s;
    // The message names the file without its folder, unlike the one for a damaged database.
    QTest::newRow("missing database")
        << QStringList{u"--db"_s, m_home.filePath(u"none/Velmora.mdb"_s), u"books"_s} << 2 << QString()
        << u"File Velmora.mdb not found!\n"_s;
    // SplitAssignments turns "--type=F" into "--type" and "F" before the command sees it. The
    // expected text is the first of the women's names.
    QTest::newRow("a command's options as --key=value")
        << QStringList{u"--db="_s + m_db, u"names"_s, u"--type=F"_s} << 0 << u"אנה\n"_s << QString();
}

void TestCliCommands::globalOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const CliRun run = Run(args);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.outText().startsWith(out), qPrintable(run.outText()));
    QVERIFY2(run.errText().startsWith(err), qPrintable(run.errText()));
    // Every text starts with an empty one, so the check above proves nothing for these rows and
    // standard error is compared whole.
    if (err.isEmpty())
        QCOMPARE(run.errText(), QString());
    if (exitCode == 0)
        QVERIFY(!run.out.isEmpty());
}

void TestCliCommands::outputNotWritten_data()
{
    // Two ways to fail: standard output that takes no bytes, and a PDF path whose folder does not
    // exist.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("toFullDisk");   // standard output on /dev/full

    const QString nowhere = m_home.filePath(u"no/such/folder/out.pdf"_s);
    QTest::newRow("books on a full disk") << QStringList{u"books"_s} << true;
    QTest::newRow("text export on a full disk")
        << (QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"text"_s}) << true;
    QTest::newRow("pdf into a missing folder")
        << (QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"pdf"_s, u"--output"_s, nowhere})
        << false;
    QTest::newRow("render pdf into a missing folder")
        << QStringList{u"render"_s, u"--format"_s, u"pdf"_s, u"--output"_s, nowhere} << false;
    QTest::newRow("print-trace pdf into a missing folder")
        << QStringList{u"print-trace"_s, u"--pdf"_s, nowhere, m_printText} << false;
}

// Exit code 3 and a message when the output does not reach its file.
void TestCliCommands::outputNotWritten()
{
    QFETCH(QStringList, args);
    QFETCH(bool, toFullDisk);
    // On Linux every write to /dev/full fails for lack of space; systems without the device skip
    // these rows.
    if (toFullDisk && !QFile::exists(u"/dev/full"_s))
        QSKIP("no /dev/full here");
    // Started directly because RunCli always captures standard output and cannot send it to a
    // device.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The same settings folder that RunCli uses, so that the settings of the user running the
    // tests do not choose the database.
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    process.setProcessEnvironment(env);
    if (toFullDisk)
        process.setStandardOutputFile(u"/dev/full"_s);
    process.start(ProgramDir + u"/mavrelon-cli"_s, args);
    QVERIFY(process.waitForStarted());
    // This is the input for render; it is written for every row alike.
    process.write(m_markup);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    // Checked first because the exit code has no meaning after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 3 is ExitNotWritten. The message has to be there, but its wording is left open.
    QCOMPARE(process.exitCode(), 3);
    QVERIFY(!process.readAllStandardError().isEmpty());
}

// Without --db the database is in the folder that the user's or the system-wide settings
// name; --db still wins.
void TestCliCommands::databaseFolderFromTheSettings()
{
    // This folder holds the damaged file under the default database name. The exit code of books
    // therefore tells which folder was used: 2 for this one, 0 for the one with the good copy.
    const QString broken = m_home.filePath(u"broken"_s);
    QVERIFY(QDir().mkpath(broken));
    QVERIFY(QFile::copy(m_damaged, broken + u"/Velmora.mdb"_s));
    // The system-wide file is found through XDG_CONFIG_DIRS, set below, and the user's through
    // XDG_CONFIG_HOME, which RunCli sets to m_home/config.
    const QString system = m_home.filePath(u"etc/Mavrelon/settings.ini"_s);
    const QString user = m_home.filePath(u"config/Mavrelon/settings.ini"_s);
    QVERIFY(QDir().mkpath(m_home.filePath(u"etc/Mavrelon"_s)));
    QVERIFY(QDir().mkpath(m_home.filePath(u"config/Mavrelon"_s)));
    // Writes a whole new settings file with this one entry. The file is closed on return, so the
    // next run reads it complete.
    auto setFolder = [](const QString &store, const QString &folder) {
        QFile file(store);
        return file.open(QIODevice::WriteOnly)
            && file.write("[Database]\nFolder=" + QFile::encodeName(folder) + '\n') > 0;
    };
    // RunCli copies this process's environment for every run, so setting the variable here reaches
    // the children.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home.filePath(u"etc"_s)));
    // The checks below leave the function at the first failure, so the cleaning up is tied to the
    // scope. A variable or user file left behind would redirect every later run without --db.
    const auto restore = qScopeGuard([&] {
        qunsetenv("XDG_CONFIG_DIRS");
        QFile::remove(user);
    });

    // At first only the system-wide file exists, so code 2 shows that it is read, and the run
    // after it shows that --db overrides it.
    QVERIFY(setFolder(system, broken));
    QCOMPARE(Run({u"books"_s}).exitCode, 2);
    QCOMPARE(Run({u"--db"_s, m_db, u"books"_s}).exitCode, 0);
    // The system-wide file still names the broken folder, so success now means that the user's
    // setting comes first.
    QVERIFY(setFolder(user, QFileInfo(m_db).absolutePath()));
    const CliRun mine = Run({u"books"_s});
    QCOMPARE(mine.exitCode, 0);
    // Equal output confirms that the database found through the settings is the good copy.
    QCOMPARE(mine.out, Run({u"--db"_s, m_db, u"books"_s}).out);
}

// A core application is enough here, since all laying out and drawing happens in the programs
// under test.
QTEST_GUILESS_MAIN(TestCliCommands)
#include "test_cli_commands.moc"
