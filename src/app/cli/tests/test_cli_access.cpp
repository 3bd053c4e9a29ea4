/*
 * Runs the built command line program on databases in the Access format and checks what it
 * reports. One data-driven test gives the same arguments to the Jet 4 fixture and to the sample
 * database and compares the two runs; the others drive import-mdb through its progress lines and
 * its failures, and then try a database with a different schema. Each run is a separate process
 * started by RunCli, so the tests see exit codes, standard output and standard error, with m_home
 * as the private home throughout.
 */
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using mavrelon::cli::testing::CliRun;
using mavrelon::cli::testing::RunCli;

namespace {

// Both paths are fixed at compile time. Sample also serves importFailures as an input that is not
// in the Access format.
const QString Jet4 = QStringLiteral(MAVRELON_JET4_FIXTURE);
const QString Sample = QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb");

// This file may be absent, so a test that needs it checks for it first and skips.
QString Nwind()
{
    return QStringLiteral(MAVRELON_SHARED_TESTDATA) + u"/mdb/nwind.mdb"_s;
}

} // namespace

class TestCliAccess final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_home.isValid()); }
    void sameAsOnTheSample_data();
    void sameAsOnTheSample();
    void importProgress();
    void importFailures_data();
    void importFailures();
    void foreignDatabase();

private:
    // One folder serves all the tests as home and is removed with the test object; importProgress
    // also writes its output here.
    QTemporaryDir m_home;
};

void TestCliAccess::sameAsOnTheSample_data()
{
    QTest::addColumn<QStringList>("args");
    // Two spellings given by a repeated --name, so the rows built on it query for a list of names.
    const QStringList both{u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s};
    QTest::newRow("lookup") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"אברמצי"_s};
    QTest::newRow("lookup, no family row") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"מכלוף"_s};
    QTest::newRow("lookup, woman's name") << QStringList{u"lookup"_s, u"--type"_s, u"F"_s, u"שמחה"_s};
    QTest::newRow("lookup, two families") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"הירש"_s};
    QTest::newRow("lookup, not found") << QStringList{u"lookup"_s, u"--type"_s, u"F"_s, u"אברהם"_s};
    QTest::newRow("lookup, nearest spellings")
        << QStringList{u"lookup"_s, u"--suggest"_s, u"--type"_s, u"M"_s, u"הירשל"_s};
    QTest::newRow("complete") << QStringList{u"complete"_s, u"--type"_s, u"M"_s, u"א"_s};
    QTest::newRow("sources rows") << QStringList{u"sources"_s} + both;
    QTest::newRow("sources responsa, Ashkenaz")
        << QStringList{u"sources"_s} + both + QStringList{u"--kind"_s, u"S"_s, u"--community"_s, u"A"_s};
    QTest::newRow("sources, apostrophe")
        << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"ז'אק"_s};
    // For text, rtf and print SourcesFormatNeedsGui is true, so these rows also cover the handover
    // to the GUI program with an Access file as --db; markup stays in the data program.
    for (const char16_t *format : {u"markup", u"text", u"rtf", u"print"})
        QTest::addRow("sources %s", QString::fromUtf16(format).toUtf8().constData())
            << QStringList{u"sources"_s} + both + QStringList{u"--format"_s, QString::fromUtf16(format)};
    QTest::newRow("sources marked") << QStringList{u"sources"_s} + both
                                           + QStringList{u"--format"_s, u"text"_s, u"--marked"_s, u"2,3"_s};
    QTest::newRow("extract") << QStringList{u"extract"_s} + both + QStringList{u"--source"_s, u"2"_s};
    QTest::newRow("extract full text") << QStringList{u"extract"_s} + both
                                              + QStringList{u"--source"_s, u"2"_s, u"--full-text"_s};
    QTest::newRow("bibliography of a source") << QStringList{u"bibliography"_s} + both + QStringList{u"--source"_s, u"1"_s};
    QTest::newRow("bibliography of a book") << QStringList{u"bibliography"_s, u"--book"_s, u"6"_s};
    QTest::newRow("names, men") << QStringList{u"names"_s, u"--type"_s, u"M"_s};
    QTest::newRow("names, women") << QStringList{u"names"_s, u"--type"_s, u"F"_s};
    QTest::newRow("books") << QStringList{u"books"_s};
}

// Every command prints on the Jet 4 copy exactly what it prints on the SQLite sample.
void TestCliAccess::sameAsOnTheSample()
{
    QFETCH(QStringList, args);
    // --db has to stand before the command, because the parser takes everything from the command
    // on as the command's own arguments.
    const CliRun sample = RunCli(QStringList{u"--db"_s, Sample} + args, m_home.path());
    const CliRun access = RunCli(QStringList{u"--db"_s, Jet4} + args, m_home.path());
    // RunCli gives -1 and empty output for a run that did not start or hung. Without this check
    // and the next, two runs that both failed that way would compare equal and the row would pass.
    QVERIFY(sample.exitCode >= 0);
    QVERIFY(!sample.out.isEmpty() || !sample.err.isEmpty());
    // The expected code is whatever the sample run gave, so a row may end in "not found" as long
    // as both databases end the same way.
    QCOMPARE(access.exitCode, sample.exitCode);
    QCOMPARE(access.errText(), sample.errText());
    QCOMPARE(access.outText(), sample.outText());
}

void TestCliAccess::importProgress()
{
    const QString out = m_home.filePath(u"progress.sqlite"_s);
    const CliRun run = RunCli({u"import-mdb"_s, Jet4, out, u"--progress"_s}, m_home.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFile::exists(out));
    QStringList finals;
    // A line holds the table, the rows done and the total, separated by tabs. Any other line on
    // standard error fails the test.
    static const QRegularExpression line(u"^progress\t(\\w+)\t(\\d+)\t(\\d+)$"_s);
    for (const QString &l : run.errText().split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        // Compared as numbers, since as text "99" would come after "174".
        QVERIFY(m.captured(2).toLongLong() <= m.captured(3).toLongLong());
        // Equal counts mark a finished table: "progress", "Name", "174", "174" adds "Name 174". A
        // line with 0 of 0 is passed over. A second finishing line for a table would add a second
        // entry and fail the comparison below, which also fixes the order of the tables.
        if (m.captured(2) == m.captured(3) && m.captured(2) != u"0")
            finals.append(m.captured(1) + u' ' + m.captured(2));
    }
    // Each table once, whole (the sample's counts).
    QCOMPARE(finals, (QStringList{u"Name 174"_s, u"Family 47"_s, u"NameCard 546"_s, u"Card 271"_s, u"Book 18"_s}));
}

void TestCliAccess::importFailures_data()
{
    // OUT, NWIND and COPY in these arguments are placeholders that importFailures replaces with
    // real paths, as the temporary folder does not exist until the row runs.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no arguments") << QStringList{} << 2 << u"usage: import-mdb"_s;
    QTest::newRow("one file only") << QStringList{Jet4} << 2 << u"usage: import-mdb"_s;
    QTest::newRow("unknown option") << QStringList{Jet4, u"OUT"_s, u"--fast"_s} << 2 << u"usage: import-mdb"_s;
    QTest::newRow("missing input") << QStringList{u"/nonexistent/Velmora.mdb"_s, u"OUT"_s} << 2 << u"no such file"_s;
    QTest::newRow("not an Access file") << QStringList{Sample, u"OUT"_s} << 2 << u"not an Access file"_s;
    // An output that cannot be created gives 3 (ExitNotWritten), while a bad input or wrong usage
    // gives 2 (ExitError).
    QTest::newRow("output folder missing") << QStringList{Jet4, u"/nonexistent/out.sqlite"_s} << 3 << u"cannot create"_s;
    QTest::newRow("foreign schema") << QStringList{u"NWIND"_s, u"OUT"_s} << 2 << u"no table Name"_s;
    QTest::newRow("output is the input") << QStringList{u"COPY"_s, u"COPY"_s} << 3 << u"the output is the input"_s;
}

void TestCliAccess::importFailures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (args.contains(u"NWIND"_s)) {
        // In a data-driven test QSKIP leaves out the current row only, so the other failures are
        // still checked.
        if (!QFile::exists(Nwind()))
            QSKIP("the shared Access samples are not there");
        args.replace(args.indexOf(u"NWIND"_s), Nwind());
    }
    // Each row gets a fresh folder, so the listing at the end shows just what this run left
    // behind.
    QTemporaryDir dir;
    if (args.contains(u"OUT"_s))
        args.replace(args.indexOf(u"OUT"_s), dir.filePath(u"out.sqlite"_s));
    QByteArray copyBytes;
    if (args.contains(u"COPY"_s)) {
        const QString copy = dir.filePath(u"Velmora.mdb"_s);
        QVERIFY(QFile::copy(Jet4, copy));
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Kept to compare with the file after the run; being non-empty, it also marks the COPY row
        // for the checks below.
        copyBytes = f.readAll();
        // Replaces both occurrences, so that input and output are the same path.
        args.replaceInStrings(u"COPY"_s, copy);
    }
    const CliRun run = RunCli(QStringList{u"import-mdb"_s} + args, m_home.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errText().contains(message), qPrintable(run.errText()));
    if (copyBytes.isEmpty()) {
        // A failed import must not leave an output file behind, not even a partial one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    } else {
        // Here the input itself lies in the folder: it must be the one file there, with its bytes
        // unchanged.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Velmora.mdb"_s});
        QFile f(dir.filePath(u"Velmora.mdb"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), copyBytes);
    }
}

void TestCliAccess::foreignDatabase()
{
    if (!QFile::exists(Nwind()))
        QSKIP("the shared Access samples are not there");
    // A readable Access file without the expected tables is refused like a damaged one, with
    // nothing on standard output.
    const CliRun run = RunCli({u"--db"_s, Nwind(), u"books"_s}, m_home.path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.errText(), u"File "_s + Nwind() + u" is damaged or is not a Velmora database!\n"_s);
    QCOMPARE(run.out, QByteArray());
    // With every table, Northwind itself is read.
    QTemporaryDir dir;
    // The same file that fails in the "foreign schema" row for want of a table Name is accepted
    // with --all-tables.
    QCOMPARE(RunCli({u"import-mdb"_s, Nwind(), dir.filePath(u"n.sqlite"_s), u"--all-tables"_s}, m_home.path()).exitCode, 0);
}

// The test itself needs no GUI application; whatever draws does so in the child processes.
QTEST_GUILESS_MAIN(TestCliAccess)
#include "test_cli_access.moc"
