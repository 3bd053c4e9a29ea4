/*
 * Checks the sources, extract and bibliography commands of the CLI. initTestCase runs the same
 * query in this process; the tests then compare the command's output with documents built from
 * m_session, or check its shape, its files and its exit codes. The command line and the session
 * must therefore ask for the same type and names. The tests share the cursor of the session's
 * recordset, so a test that needs one record places it first.
 */
#include "CliRunner.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "data/QuerySession.h"
#include "results/ResultsDocument.h"
#include "results/SourceDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

const QString SampleDb = QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb");
// Goes between the command and its own options. M and the two names repeat what initTestCase looks
// up and selects, in the same order; a change on one side alone breaks the comparisons.
const QStringList Query{u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s};

} // namespace

// The results side of the CLI against the same documents built in this process.
class TestCliResults final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_home;
    data::QuerySession m_session;

    cli::testing::CliRun Run(const QStringList &args) { return cli::testing::RunCli(args, m_home.path()); }

    // The 0-based index of the first source whose card names a full-text file.
    int SourceWithFile()
    {
        data::Recordset &rs = m_session.datNameCard.recordset();
        int i = 0;
        // The cursor stays on the record found, or at the end when no card names an existing file.
        // i counts along with it and is the offset the callers pass to Move.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
            const QString name = data::GetFieldText(rs, u"File_Name"_s);
            // An empty name is passed over before the path is tested, since it would leave just
            // the folder.
            if (!name.isEmpty() && QFile::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/") + name))
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests of the class.
        if (!QFile::exists(SampleDb))
            QSKIP("the sample database is not built");
        core::InitialiseAfterStartup(core::State(), QStringLiteral(MAVRELON_PROGRAM_DIR "/"), 1037);
        m_session.SetDatabase(SampleDb);
        m_session.Lookup(u"M"_s, u"אברהם"_s);
        // Set after the state is initialised and before RunSources takes the names; later tests
        // hand the same list to the document builders.
        core::State().SelectedNames = {u"אברהם"_s, u"אברם"_s};
        QVERIFY(m_session.RunSources(core::State().SelectedNames, {}, {}));
    }

    void markupIsTheResultsDocument()
    {
        const auto run = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"markup"_s});
        QCOMPARE(run.exitCode, 0);
        // The expected document comes from the session's own recordset, so the whole text is
        // compared, not a sample of it.
        const auto expected =
            results::BuildResultsDocument(m_session.datNameCard.recordset(), core::State().SelectedNames, true);
        QCOMPARE(run.outText(), expected.document);
    }

    void exportsFollowTheLayoutOptions()
    {
        const auto one = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"text"_s, u"--lines"_s, u"1"_s, u"--width"_s, u"200"_s});
        const auto seven = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"text"_s, u"--lines"_s, u"7"_s, u"--width"_s, u"200"_s});
        QCOMPARE(one.exitCode, 0);
        QCOMPARE(seven.exitCode, 0);
        QVERIFY(one.outText().startsWith(u"1."_s));
        // Both runs have the same width, so the line limit alone makes the difference: 1 line must
        // give fewer bytes than 7.
        QVERIFY(one.out.size() < seven.out.size());

        const auto marked = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"text"_s, u"--marked"_s, u"2"_s});
        QVERIFY(marked.outText().startsWith(u"2."_s));
        // A marked source keeps its number: with 2 marked, the text starts at "2." and no line
        // holding just "1." may follow.
        QVERIFY(!marked.outText().contains(u"\r\n1.\r\n"_s));

        const auto rtf = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"rtf"_s});
        QVERIFY(rtf.out.startsWith("{\\rtf1"));

        const auto print = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"print"_s});
        // The print text opens with a title line and a 0, the same two lines that stand at the
        // head of the file given to print-trace in printerProblemIsReported.
        QVERIFY(print.outText().startsWith(u"DataBases\\Velmora\r\n0\r\n"_s));
        // Either direction mark may come last, so both are accepted.
        QVERIFY(print.outText().endsWith(u"*HEBREW*\r\n"_s) || print.outText().endsWith(u"*ENGLISH*\r\n"_s));
    }

    void pdfGoesToTheFileGiven()
    {
        const QString pdf = m_home.filePath(u"results.pdf"_s);
        const auto run = Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"pdf"_s, u"--output"_s, pdf});
        QCOMPARE(run.exitCode, 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // With neither --output nor --printer the pdf has nowhere to go, which is a fault of the
        // command line: 2.
        QCOMPARE(Run(QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"pdf"_s}).exitCode, 2);
    }

    void extractOfASource_data()
    {
        QTest::addColumn<bool>("fullText");
        QTest::newRow("extract") << false;
        QTest::newRow("full text") << true;
    }
    void extractOfASource()
    {
        QFETCH(bool, fullText);
        const int index = SourceWithFile();
        QVERIFY(index >= 0);
        // --source counts from 1 and the recordset index from 0, so index 0 is asked for as source
        // 1.
        QStringList args = QStringList{u"extract"_s} + Query + QStringList{u"--source"_s, QString::number(index + 1)};
        if (fullText)
            args.append(u"--full-text"_s);
        const auto run = Run(args);
        QCOMPARE(run.exitCode, 0);
        data::Recordset &rs = m_session.datNameCard.recordset();
        // Rewind before Move: SourceWithFile has left the cursor on the record it found, and the
        // offset counts from the first one.
        rs.MoveFirst();
        rs.Move(index);
        const auto expected = results::BuildExtractDocument(rs, fullText, QStringLiteral(MAVRELON_PROGRAM_DIR "/"),
                                                            core::State().SelectedNames, true);
        // The builder can come back with nothing, so this must stand before the dereference below.
        QVERIFY(expected);
        QCOMPARE(run.outText(), *expected);
    }

    void fullTextComesFromTheFolderOfTheDatabase()
    {
        const int index = SourceWithFile();
        data::Recordset &rs = m_session.datNameCard.recordset();
        rs.MoveFirst();
        rs.Move(index);
        const QString fileName = data::GetFieldText(rs, u"File_Name"_s);
        // A second folder holds a copy of the database and a text file of the same name with other
        // words in it. Finding those words in the output shows that the file beside the --db
        // database was read, not the one in the program folder.
        QTemporaryDir dir;
        QVERIFY(QFile::copy(SampleDb, dir.filePath(u"Velmora.mdb"_s)));
        QFile text(dir.filePath(fileName));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("elsewhere\r\n");
        // Closed here so that the text is on disk when the command looks for it.
        text.close();
        const auto run = Run(QStringList{u"--db"_s, dir.filePath(u"Velmora.mdb"_s), u"extract"_s} + Query
                             + QStringList{u"--source"_s, QString::number(index + 1), u"--full-text"_s});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.outText().endsWith(u" elsewhere"_s));
    }

    void bibliographyOfABookOrASource()
    {
        // A book is asked for by number, with no query; 999 in badRequests is a number that is not
        // found.
        const auto book = Run({u"bibliography"_s, u"--book"_s, u"6"_s});
        QCOMPARE(book.exitCode, 0);
        QVERIFY(book.outText().startsWith(QChar(char16_t(16)) + u"GeneralT0;"_s));

        const auto source = Run(QStringList{u"bibliography"_s} + Query + QStringList{u"--source"_s, u"1"_s});
        QCOMPARE(source.exitCode, 0);
        data::Recordset &rs = m_session.datNameCard.recordset();
        // The first record is the one that --source 1 names.
        rs.MoveFirst();
        QCOMPARE(source.outText(), results::BuildBibliographyDocument(rs));
    }

    // Whatever goes wrong with the printer, the companion says so and fails: a job that
    // is not printed is never reported as done.
    void printerProblemIsReported_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("sources to the printer")
            << QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"pdf"_s, u"--printer"_s};
        // PRINTTEXT holds the place of the print file, which the test writes first and whose path
        // it then puts in.
        QTest::newRow("print-trace to the printer") << QStringList{u"print-trace"_s, u"--printer"_s, u"PRINTTEXT"_s};
        QTest::newRow("pdf that cannot be written")
            << QStringList{u"sources"_s} + Query
                   + QStringList{u"--format"_s, u"pdf"_s, u"--output"_s, u"/nonexistent/folder/out.pdf"_s};
    }
    void printerProblemIsReported()
    {
        QFETCH(QStringList, args);
        const QString printText = m_home.filePath(u"print.txt"_s);
        QFile file(printText);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(u"DataBases\\Velmora\r\n0\r\n*HEBREW*\r\n00שלום\r\n*HEBREW*\r\n").toUtf8());
        file.close();
        args.replaceInStrings(u"PRINTTEXT"_s, printText);
        // No scheduler answers there, so there is no default printer.
        const QByteArray server = qgetenv("CUPS_SERVER");
        // The path lies in the test's own folder, where nothing creates a socket.
        qputenv("CUPS_SERVER", QFile::encodeName(m_home.filePath(u"no-cups.sock"_s)));
        const auto run = Run(args);
        // Put back before the first check, because a failing QCOMPARE returns at once and would
        // leave the changed value to later tests. A null value means that the variable was not
        // set, so it is removed rather than set to empty.
        if (server.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", server);
        QCOMPARE(run.exitCode, 3);
        // The exit code is 3 in each row, but the message differs: a printer job gets the Hebrew
        // text alone, a file that cannot be written is named by its path.
        if (args.contains(u"--printer"_s))
            QCOMPARE(run.errText(), u"בעיה במדפסת, או שאין מדפסת מחוברת\n"_s);
        else
            QVERIFY(run.errText().contains(u"cannot write /nonexistent/folder/out.pdf"_s));
    }

    void badRequests_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        // The exit codes part two cases: 2 for a request that is wrong in itself or names a source
        // outside the list, 1 for a sound request that finds nothing.
        QTest::newRow("source 0") << QStringList{u"extract"_s} + Query + QStringList{u"--source"_s, u"0"_s} << 2;
        QTest::newRow("source past the last") << QStringList{u"extract"_s} + Query + QStringList{u"--source"_s, u"9999"_s} << 2;
        QTest::newRow("no source") << QStringList{u"extract"_s} + Query << 2;
        QTest::newRow("unknown book") << QStringList{u"bibliography"_s, u"--book"_s, u"999"_s} << 1;
        // Gives its own type and name in place of Query. The lookup finds no sources, so the
        // result is 1, not the 2 of a source number past the last.
        QTest::newRow("no sources found")
            << QStringList{u"extract"_s, u"--type"_s, u"F"_s, u"--name"_s, u"אברהם"_s, u"--source"_s, u"1"_s} << 1;
        QTest::newRow("unknown format") << QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"html"_s} << 2;
        QTest::newRow("lines out of range")
            << QStringList{u"sources"_s} + Query + QStringList{u"--format"_s, u"text"_s, u"--lines"_s, u"0"_s} << 2;
    }
    void badRequests()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        const auto run = Run(args);
        QCOMPARE(run.exitCode, exitCode);
        // Errors go to the error stream alone, so output that is piped on holds no message.
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliResults)
#include "test_cli_results.moc"
