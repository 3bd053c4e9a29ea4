/*
 * Runs the print-trace command on small print files written to a temporary folder and checks the
 * trace it prints. PrintTrace cuts the output into lines, and Fields finds the tab-separated
 * record of a given text, from which the tests pick position and direction by index. The expected
 * positions are literals, so a change in the layout rules must be followed here.
 */
#include "CliRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Run {
    int exitCode = -1;
    QStringList lines;
};

Run PrintTrace(const QStringList &args, const QString &home)
{
    const auto run = mavrelon::cli::testing::RunCli(QStringList{u"print-trace"_s} + args, home);
    // An empty piece after a closing line break is dropped, so lines.last() is the final record.
    return {run.exitCode, run.outText().split(u'\n', Qt::SkipEmptyParts)};
}

QStringList Fields(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines) {
        // split() gives at least one part even for an empty line, so first() and last() are valid
        // on what it returns.
        const QStringList f = line.split(u'\t');
        if (f.first() == u"text" && f.last() == text)
            return f;
    }
    // No match gives an empty list: mid() and value() then yield nothing and the comparison fails,
    // while at() needs a match.
    return {};
}

} // namespace

class TestCliPrintTrace final : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_file;

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_file = m_home.filePath(u"print.txt"_s);
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two lines stand before the first *HEBREW*. f is flushed and closed as it leaves scope,
        // before a test has the file read.
        f.write(u"Results\r\n0\r\n*HEBREW*\r\n*Q*4\r\n00אב\r\n03גד\r\n*ENGLISH*\r\n00a\tb\r\n*HARDCR*\r\n*HEBREW*\r\n"_s
                    .toUtf8());
    }

    void defaultsAndTheBody()
    {
        const Run run = PrintTrace({m_file}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.first(), u"text\t0\t0\trtl\tend\tDavid\t10\t000\t177\t"_s);
        QCOMPARE(run.lines.last(), u"end"_s);
        QVERIFY(run.lines.contains(u"line\t0\t600\t10800\t600\t5"_s));
        // "*Q*4" on 10,500: the first run at 200 + 2,625; the last goes to its column:
        // mark 2,625 + 360 + 360, then (round(200 + 3345 - 360) + round(7875 - 360 + 200)) / 2.
        QCOMPARE(Fields(run.lines, u"אב"_s).mid(1, 4), (QStringList{u"2825"_s, u"1000"_s, u"rtl"_s, u"stay"_s}));
        // With the numbers put in: 200 + 3345 - 360 = 3185 and 7875 - 360 + 200 = 7715, where 7875
        // is three columns of 2625; half of their sum, 10900, is 5450.
        QCOMPARE(Fields(run.lines, u"גד"_s).at(1), u"5450"_s);
        // A tab inside a text is escaped; the line is left to right.
        QCOMPARE(Fields(run.lines, u"a\\tb"_s).mid(1, 3), (QStringList{u"2825"_s, u"1360"_s, u"ltr"_s}));
    }

    void headingAndPageSize()
    {
        const Run run = PrintTrace({u"--page-width"_s, u"9000"_s, u"--page-height"_s, u"20000"_s, u"--heading"_s,
                                    u"--typed-name"_s, u"שרה"_s, u"--family-type"_s, u"F"_s, u"--family-description"_s,
                                    u"שרה ובנותיה"_s, u"--list-name"_s, u"שרה"_s, u"--list-name"_s, u"שרי"_s,
                                    u"--selected-name"_s, u"שרי"_s, u"--kind"_s, u"R"_s, u"--community"_s, u"A"_s,
                                    u"--marked-only"_s, m_file},
                                   m_home.path());
        QCOMPARE(run.exitCode, 0);
        const QString gap(12, u' ');
        // The codes come back as words: F as אשה, R as רשימה and A as אשכנז, with 12 blanks
        // between the parts.
        const QStringList query = Fields(run.lines, u"שאילתא:  שרה"_s + gap + u"מין:  אשה"_s + gap
                                                        + u"סוג ספר:  רשימה"_s + gap + u"איזור ספר:  אשכנז"_s);
        QCOMPARE(query.mid(1, 3), (QStringList{u"200"_s, u"1000"_s, u"rtl"_s}));
        QVERIFY(!Fields(run.lines, u"קבוצה:   שרה ובנותיה"_s).isEmpty());
        // Of the two list names, the selected one alone is printed here.
        QVERIFY(!Fields(run.lines, u"נבחרו השמות:   שרי"_s).isEmpty());
        QVERIFY(!Fields(run.lines, u"מקורות:   הדפסה חלקית"_s).isEmpty());
        // The line follows the page width: 9000 - 200 = 8800, where the default page gives 10800.
        QVERIFY(run.lines.contains(u"line\t0\t600\t8800\t600\t5"_s));
    }

    // Exit code 2 stands for a faulty command line; a file that is absent gives 1, see
    // missingFile.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no file") << QStringList{};
        QTest::newRow("unknown option") << QStringList{u"--colour"_s, u"x"_s};
        QTest::newRow("width not a number") << QStringList{u"--page-width"_s, u"wide"_s};
        QTest::newRow("missing value") << QStringList{u"--typed-name"_s};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QCOMPARE(PrintTrace(args, m_home.path()).exitCode, 2);
    }

    // Positions from the print text are clamped to a million twips; the run is traced
    // there, without overflow (the sanitizer build runs this too).
    void hugePositions_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("x");
        // The 200 is added after the clamp: 1000000 + 200 = 1000200, and -1000000 + 200 = -999800.
        QTest::newRow("go to 2147483647") << u"*G*2147483647"_s << u"1000200"_s;
        QTest::newRow("indent 2147483647") << u"*X*2147483647"_s << u"1000200"_s;
        QTest::newRow("indent -2147483647") << u"*X*-2147483647"_s << u"-999800"_s;
    }
    void hugePositions()
    {
        QFETCH(QString, code);
        QFETCH(QString, x);
        const QString file = m_home.filePath(u"huge.txt"_s);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((u"Results\r\n0\r\n*HEBREW*\r\n"_s + code + u"\r\n00אב\r\n*HARDCR*\r\n*HEBREW*\r\n"_s).toUtf8());
        // f is still in scope, so without this the command could read the file before the buffered
        // text is written.
        f.close();
        const Run run = PrintTrace({file}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Fields(run.lines, u"אב"_s).value(1), x);
    }

    void missingFile()
    {
        QCOMPARE(PrintTrace({m_home.filePath(u"absent.txt"_s)}, m_home.path()).exitCode, 1);
    }
};

QTEST_GUILESS_MAIN(TestCliPrintTrace)
#include "test_cli_print_trace.moc"
