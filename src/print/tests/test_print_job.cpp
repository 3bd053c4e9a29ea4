/*
 * Runs print jobs against a device that records operations instead of printing, then checks the
 * recorded positions, fonts, directions and page ends. Most tests build a print text of CR LF
 * lines whose first two lines are the style key and the mode, pass it to PrintDocument and look up
 * results by their text. Others call Prepare, fill the job's line buffer by hand and print a
 * single line, or call one heading method directly. The expected numbers rest on the device's
 * simple metrics: a character is ten twips wide per point and a line twenty twips high per point,
 * so 18-point type gives 180 and 360.
 */
#include "print/Letterhead.h"
#include "print/PrintJob.h"
#include "print/RecordingDevice.h"
#include "print/Rounding.h"
#include "core/TextUtils.h"
#include "settings/RegKeys.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using print::Operation;
using print::PrintJob;
using print::RecordingDevice;

namespace {

// Lines of a print text, each ended by CR LF as the view writes them.
QString PrintText(const QStringList &lines)
{
    // An empty list gives an empty text. The last line gets its CR LF too, so a test that needs an
    // unended last line must build its text another way.
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

// Keeps the texts in printing order and drops rules, page ends and the end mark. Empty texts stay
// in, because the engine prints one to end a line or leave a blank one, so tests that count
// operations must count these too.
QList<Operation> TextOps(const RecordingDevice &device)
{
    QList<Operation> ops;
    for (const Operation &op : device.Operations()) {
        if (op.kind == Operation::Text)
            ops.append(op);
    }
    return ops;
}

// The first text operation printing exactly `text`.
Operation Find(const RecordingDevice &device, const QString &text)
{
    // The search compares the text as recorded, after any reversal or conversion to another face's
    // codes, so a caller must pass it in that form. With repeated texts the earliest one wins,
    // which is why most test documents use a different letter for each run.
    for (const Operation &op : device.Operations()) {
        if (op.kind == Operation::Text && op.text == text)
            return op;
    }
    // A miss is reported as an End operation rather than a failure. A test that proves a text was
    // not printed compares the kind with End; one that reads x or y from a miss would compare the
    // default values.
    Operation none;
    none.kind = Operation::End;
    return none;
}

// The text matters for the Text kind alone; for page ends and other kinds it is ignored, so
// callers leave it out. Counting Text with no text given counts the empty texts.
qsizetype Count(const RecordingDevice &device, Operation::Kind kind, const QString &text = {})
{
    qsizetype n = 0;
    for (const Operation &op : device.Operations()) {
        if (op.kind == kind && (kind != Operation::Text || op.text == text))
            ++n;
    }
    return n;
}

// The height of the letterhead in 10-point type on the recording device.
constexpr double LetterheadHeight = 5 * 200;

} // namespace

// QTest runs the private slots as tests and feeds a slot the rows of the slot with the same name
// plus "_data". The members above the slots are helpers shared by the tests, and one object serves
// the whole run.
class TestPrintJob final : public QObject
{
    Q_OBJECT

private:
    // One temporary directory lasts for the whole run. No test here stores styles under Root();
    // the tests that store some make a directory of their own, so the fall-back styles expected
    // elsewhere do not depend on the order of the tests.
    QTemporaryDir m_dir;
    QString Root() const { return m_dir.filePath(u"settings.ini"_s); }
    print::PrintSetup Setup() const
    {
        // Returned by value, so a test can change the root, the heading or the interface direction
        // without touching the setup of another test. The heading is left at its defaults.
        print::PrintSetup setup;
        setup.SettingsRoot = Root();
        return setup;
    }
    // A job on a page of 11,000 twips whose style table holds the fall-backs, ready to
    // print lines one at a time.
    void Prepare(PrintJob &job)
    {
        // Besides the styles this sets the average letter width, which the column codes need: 180
        // twips from the 18-point first style. It must therefore run before PrintLine.
        job.BuildPrintStyles();
        // PrintDocument derives both widths from the page, 11,000 less 500. Tests that call
        // PrintLine directly skip that step, so the same values are set here.
        job.State().LineWidth = 10500;
        job.State().FullLineWidth = 10500;
    }

private slots:
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding ties upwards would
        // pass the second row but fail this one, so both are needed.
        QTest::newRow("half down to even") << 2.5 << 2.0;
        QTest::newRow("half up to even") << 3.5 << 4.0;
        QTest::newRow("below half") << 7449.49 << 7449.0;
        QTest::newRow("above half") << 2.51 << 3.0;
        // The sign does not change the rule: -2.5 goes to -2 and -3.5 to -4, where rounding ties
        // towards zero would give -3 for the second.
        QTest::newRow("negative half") << -2.5 << -2.0;
        QTest::newRow("negative odd half") << -3.5 << -4.0;
        QTest::newRow("whole") << 10500.0 << 10500.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(print::RoundHalfEven(value), expected);
    }

    void formatTwips_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 7450.0 << u"7450"_s;
        QTest::newRow("half") << 12.5 << u"12.5"_s;
        // At most three decimals are written and trailing zeros are dropped, so 12.5 stays "12.5"
        // and a third becomes "0.333".
        QTest::newRow("third") << 1.0 / 3 << u"0.333"_s;
        QTest::newRow("rounds at three decimals") << 2.9996 << u"3"_s;
        // Rounding -0.0001 to three decimals leaves a zero with a minus sign, which must be
        // written as plain "0". Otherwise traces of equal positions could differ as text.
        QTest::newRow("negative zero") << -0.0001 << u"0"_s;
        QTest::newRow("negative") << -150.25 << u"-150.25"_s;
    }
    void formatTwips()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(print::FormatTwips(value), expected);
    }

    void readLine()
    {
        const QString text = u"Results\r\n0\r\n\r\nlast"_s;
        // Positions count from 1. "Results" takes 1 to 7, the CR is 8 and the LF 9, so the next
        // line starts at 10.
        qint32 pos = 1;
        QCOMPARE(PrintJob::ReadLine(text, pos), u"Results"_s);
        QCOMPARE(pos, 10);
        QCOMPARE(PrintJob::ReadLine(text, pos), u"0"_s);
        // An empty line gives an empty string just as a text without content would, so the result
        // cannot tell a caller that the text is used up. The position does: it is past the size
        // once the last line is read.
        QCOMPARE(PrintJob::ReadLine(text, pos), QString());
        QCOMPARE(PrintJob::ReadLine(text, pos), u"last"_s);
        QVERIFY(pos > text.size());
        // Only the one character after the CR is skipped, whatever it is.
        const QString bare = u"a\rXb\r"_s;
        pos = 1;
        // The X stands where an LF would and is lost, so the second line is "b". The CR that ends
        // the text has nothing after it, and the position must still move past the end.
        QCOMPARE(PrintJob::ReadLine(bare, pos), u"a"_s);
        QCOMPARE(PrintJob::ReadLine(bare, pos), u"b"_s);
        QVERIFY(pos > bare.size());
    }

    // A job fed its print text in pieces, cut anywhere (between CR and LF too), prints
    // what it prints for the whole text, page breaks included.
    void fedInPieces_data()
    {
        QTest::addColumn<QString>("text");
        // Sixty 18-point lines of 360 twips need far more than one page of 3,000, so the pieces
        // are cut on both sides of several page ends. The "*HEBREW*" that opens a line also closes
        // the one before it, hence one more after the loop.
        QStringList long_ = {u"Results"_s, u"0"_s};
        for (int i = 0; i < 60; ++i)
            long_ << u"*HEBREW*"_s << u"*G*3"_s << u"00שורה "_s + QString::number(i) << u"*HARDCR*"_s;
        long_ << u"*HEBREW*"_s;
        // With no text the feeding loop does not run at all, so the job goes straight from its
        // beginning to its end and must still match the whole-text run.
        QTest::newRow("empty") << QString();
        QTest::newRow("style key only") << u"Results"_s;
        QTest::newRow("style key, CR only") << u"Results\r"_s;
        QTest::newRow("topics mode") << PrintText({u"Results"_s, u"1"_s, u"*HEBREW*"_s, u"00אב"_s, u"*HEBREW*"_s});
        QTest::newRow("pages") << PrintText(long_);
        QTest::newRow("no last line end") << PrintText(long_).chopped(2) + u"00סוף"_s;
        QTest::newRow("empty lines") << u"Results\r\n0\r\n\r\n*HEBREW*\r\n00א\r\n\r\n*HEBREW*"_s;
    }
    void fedInPieces()
    {
        QFETCH(QString, text);
        RecordingDevice whole(11000, 3000);
        // The reference run gets the whole text in one call, with the heading asked for, as the
        // fed run does in BeginDocument. The two logs are comparable only with the same page,
        // setup and heading flag.
        QVERIFY(PrintJob(whole, Setup()).PrintDocument(text, true));
        // Steps of 1 cut between every CR and LF and inside every code. Steps of 3 and 50 cut at
        // shifting places, so a piece can also hold several line ends or none.
        for (qsizetype step : {qsizetype(1), qsizetype(3), qsizetype(50)}) {
            RecordingDevice fed(11000, 3000);
            PrintJob job(fed, Setup());
            job.BeginDocument(true);
            for (qsizetype at = 0; at < text.size(); at += step)
                job.FeedDocument(QStringView(text).mid(at, step));
            // Until this call the job cannot know that a last line without a line end is complete,
            // so the log may be compared only afterwards.
            QVERIFY(job.EndDocument());
            // Sizes are compared first: a failed QCOMPARE leaves the function, so the loop below
            // never reads past the end of the shorter log.
            QCOMPARE(fed.Operations().size(), whole.Operations().size());
            for (qsizetype i = 0; i < whole.Operations().size(); ++i)
                QCOMPARE(print::FormatOperation(fed.Operations().at(i)), print::FormatOperation(whole.Operations().at(i)));
        }
    }

    // The whole trace of a short document: letterhead, two body lines, end.
    void traceOfShortDocument()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // The first "*HEBREW*" finds no items and prints nothing; it sets the direction of the
        // line after it. "*ENGLISH*" then prints the first line and turns the next one left to
        // right, and the last "*HEBREW*" prints that one.
        QVERIFY(job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"*HEBREW*"_s, u"00אב"_s, u"*HARDCR*"_s,
                                             u"*ENGLISH*"_s, u"03ab"_s, u"*HEBREW*"_s}),
                                  false));
        QStringList trace;
        for (const Operation &op : device.Operations())
            trace.append(print::FormatOperation(op));
        const QString authority = QString::fromUtf16(print::AuthorityName);
        const QString publisher = QString::fromUtf16(print::PublisherName);
        const QString department = QString::fromUtf16(print::DepartmentName);
        const QString title = QString::fromUtf16(print::SystemTitle);
        const QString address = QString::fromUtf16(print::PublisherAddress);
        const QString font = u"David\t10\t000\t177\t"_s;
        // Expected positions go through the same formatter as the trace, so a half twip from
        // centring the title is spelled alike on both sides.
        const auto at = [](double x) { return print::FormatTwips(x); };
        // A position in a right to left text counts from the start edge. Publisher and address
        // share one, the page width less the address's width, so the address ends at the far edge.
        // In the body, "אב" is two letters of 180 from 200, so the empty text that ends its line
        // stands at 560, and the next line is 360 lower.
        const QStringList expected = {
            u"text\t0\t0\trtl\tend\t"_s + font,
            u"text\t200\t200\trtl\tstay\t"_s + font + authority,
            u"text\t"_s + at(11000 - address.size() * 100) + u"\t200\trtl\tend\t"_s + font + publisher,
            u"text\t200\t400\trtl\tstay\t"_s + font + department,
            u"text\t"_s + at(10800 / 2.0 - title.size() * 50 + 200) + u"\t400\trtl\tstay\t"_s + font + title,
            u"text\t"_s + at(11000 - address.size() * 100) + u"\t400\trtl\tend\t"_s + font + address,
            u"line\t0\t600\t10800\t600\t5"_s,
            u"text\t0\t600\trtl\tend\t"_s + font,
            u"text\t0\t800\trtl\tend\t"_s + font,
            u"text\t200\t1000\trtl\tstay\tNarkisim\t18\t000\t177\tאב"_s,
            u"text\t560\t1000\trtl\tend\tNarkisim\t18\t000\t177\t"_s,
            u"text\t200\t1360\tltr\tstay\tNarkisim\t18\t000\t177\tab"_s,
            u"text\t560\t1360\tltr\tend\tNarkisim\t18\t000\t177\t"_s,
            u"end"_s,
        };
        // The whole list is compared at once, so a changed order, an added empty text or a
        // different line end fails as much as a wrong position does.
        QCOMPARE(trace, expected);
    }

    void lineWidthFromPage_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<qint32>("lineWidth");
        QTest::newRow("11000") << 11000.0 << 10500;
        // 11,000.5 less 500 is 10,500.5, a tie that goes to the even 10,500. In the next row
        // 10,501.5 goes to 10,502, so cutting off the fraction would fail there.
        QTest::newRow("half goes to even") << 11000.5 << 10500;
        QTest::newRow("odd half goes up") << 11001.5 << 10502;
    }
    void lineWidthFromPage()
    {
        QFETCH(double, width);
        QFETCH(qint32, lineWidth);
        RecordingDevice device(width, 15000);
        PrintJob job(device, Setup());
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"00א"_s, u"*HEBREW*"_s}), false);
        QCOMPARE(job.State().LineWidth, lineWidth);
        QCOMPARE(job.State().FullLineWidth, lineWidth);
        const Operation run = Find(device, u"א"_s);
        QCOMPARE(run.x, 200.0);
        QVERIFY(run.rightToLeft);
    }

    // The example of the column rule: margin 200, width 10,500, mark 6,000, a last run
    // 1,000 wide starts 7,450 from the start edge.
    void columnRuleExample()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        Prepare(job);
        job.State().ColumnMark = 6000;
        // Style 7 is 14-point: ten characters... are 1,400; style 0 (18 points) is 180 a
        // character, so a run of 1,000 needs a style of 10 points.
        job.State().PrintStyles.append({u"Ten"_s, settings::ParseFontStyle(u"David, 10, 0, 0, 0, 177"_s)});
        // The count is held beside the list and does not follow an append, so it is brought up to
        // ten by hand.
        job.State().PrintStyleCount = qint16(job.State().PrintStyles.size());
        job.State().LineBuffer = {u"00א"_s, u"090123456789"_s};
        // The number of items is also a field of its own; filling the buffer without setting it
        // would leave the two at odds.
        job.State().LineCount = 2;
        // The returned height is that of the tallest run: 18 points give 360, though the last run
        // is 10 points and 200 high.
        QCOMPARE(job.PrintLine(), qint16(360));
        const Operation last = Find(device, u"0123456789"_s);
        // The run starts halfway between two places: ending at the mark, 200 + 6,000 - 1,000 =
        // 5,200, and ending at the line width, 200 + 10,500 - 1,000 = 9,700. The middle is 7,450.
        QCOMPARE(last.x, 7450.0);
        QCOMPARE(last.x + device.TextWidth(last.text, last.font), 8450.0);
        // A mark that is already set is kept, so later lines of the same column line up with the
        // first one.
        QCOMPARE(job.State().ColumnMark, 6000);
    }

    void columnMarkSetByFirstWrappedLine_data()
    {
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<qint32>("columnMark");
        // Indent 720 (four letters of 180); two runs of 360 and 540.
        QTest::newRow("right to left counts the indent") << true << 720 + 360 + 540;
        QTest::newRow("left to right leaves it out") << false << 360 + 540;
    }
    void columnMarkSetByFirstWrappedLine()
    {
        QFETCH(bool, rightToLeft);
        QFETCH(qint32, columnMark);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        Prepare(job);
        // The state is set directly, without an indent code in the line, so only the two runs and
        // the indent can add to the mark.
        job.State().Indent = 720;
        job.State().RightToLeftLine = rightToLeft;
        job.State().LineBuffer = {u"00אב"_s, u"00גדה"_s};
        job.State().LineCount = 2;
        job.PrintLine();
        QCOMPARE(job.State().ColumnMark, columnMark);
        const Operation last = Find(device, u"גדה"_s);
        // Right to left the mark is 1,620, so the two places are 1,280 and 10,160 and the run
        // starts at 5,720. Left to right the mark is 900, the places are 560 and 10,160, and the
        // run starts at 5,360.
        const double expected = (print::RoundHalfEven(200 + columnMark - 540.0)
                                 + print::RoundHalfEven(10500 - 540.0 + 200)) / 2;
        QCOMPARE(last.x, expected);
    }

    // The column rule counts items, not runs: a run is moved when it is the last item of
    // a line, not the first, and no "*HARDCR*" came before or with it.
    void lastRunPosition_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<double>("lastX");
        QTest::addColumn<qint32>("columnMark");
        // A lone run is both first and last, and being first wins: it stays at the margin and sets
        // no mark.
        QTest::newRow("single run") << QStringList{u"00גדה"_s} << 200.0 << 0;
        QTest::newRow("go to, run, hard return") << QStringList{u"*G*3"_s, u"00גדה"_s, u"*HARDCR*"_s}
                                                 << 200.0 + 540 << 0;
        QTest::newRow("hard return before last run") << QStringList{u"00אב"_s, u"*HARDCR*"_s, u"00גדה"_s}
                                                     << 200.0 + 360 << 0;
        // Here the hard return is the last item, so the run before it is not, and it stays in the
        // flow right after the 360 twips of "אב".
        QTest::newRow("run then hard return") << QStringList{u"00אב"_s, u"00גדה"_s, u"*HARDCR*"_s}
                                              << 200.0 + 360 << 0;
        // The code takes the first place in the line, which makes the single run a last item that
        // is not the first. It would start at 740 and end at 1,280, so the mark becomes 1,080 and
        // the run moves to (740 + 10,160) / 2 = 5,450.
        QTest::newRow("code then run is moved") << QStringList{u"*G*3"_s, u"00גדה"_s}
                                                << (740.0 + 10160) / 2 << 1080;
        // A code that prints nothing still counts as an item, so one at the end keeps the run
        // before it from being moved.
        QTest::newRow("ends with a code: stays in flow") << QStringList{u"00אב"_s, u"00גדה"_s, u"*G*0"_s}
                                                         << 200.0 + 360 << 0;
    }
    void lastRunPosition()
    {
        QFETCH(QStringList, items);
        QFETCH(double, lastX);
        QFETCH(qint32, columnMark);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        Prepare(job);
        job.State().LineBuffer = items;
        job.State().LineCount = qint16(items.size());
        job.PrintLine();
        QCOMPARE(Find(device, u"גדה"_s).x, lastX);
        QCOMPARE(job.State().ColumnMark, columnMark);
    }

    void columnCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint32>("indent");
        QTest::addColumn<qint32>("lineWidth");
        QTest::addColumn<qint32>("columnMark");
        // A quarter of 10,500 is 2,625; the indent grows by it and the line width shrinks by it to
        // 7,875. The mark is cleared, since it belonged to the earlier column.
        QTest::newRow("Q4 quarter") << u"*Q*4"_s << 2625 << 7875 << 0;
        // Two thirds of 10,500 is 7,000. Unlike the quarter column this leaves both the line width
        // and the mark as they were.
        QTest::newRow("Q1 two thirds keeps the mark") << u"*Q*1"_s << 7000 << 10500 << 4321;
        QTest::newRow("Q0 resets") << u"*Q*0"_s << 0 << 10500 << 0;
        QTest::newRow("Q unreadable resets") << u"*Q*x"_s << 0 << 10500 << 0;
        // The count is multiplied by the average letter width: 3 x 180 = 540. Without digits the
        // count reads as 0 and the indent is removed.
        QTest::newRow("X counts letters") << u"*X*3"_s << 540 << 10500 << 4321;
        QTest::newRow("X without digits") << u"*X*"_s << 0 << 10500 << 4321;
        // This code moves the print position within its line alone, so the indent that later lines
        // use is still 99.
        QTest::newRow("G leaves the indent") << u"*G*5"_s << 99 << 10500 << 4321;
    }
    void columnCodes()
    {
        QFETCH(QString, code);
        QFETCH(qint32, indent);
        QFETCH(qint32, lineWidth);
        QFETCH(qint32, columnMark);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        Prepare(job);
        // The starting values 99 and 4,321 are unlike any value a code produces here, so a field
        // that was left alone can be told from one that was set.
        job.State().Indent = 99;
        job.State().ColumnMark = 4321;
        // The hard return keeps the column rule away from this line, so a change of the mark can
        // come only from the code under test.
        job.State().LineBuffer = {code, u"00א"_s, u"*HARDCR*"_s};
        job.State().LineCount = 3;
        job.PrintLine();
        QCOMPARE(job.State().Indent, indent);
        QCOMPARE(job.State().LineWidth, lineWidth);
        QCOMPARE(job.State().ColumnMark, columnMark);
    }

    void quarterColumnThenReset()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // The state outlives the line that sets it, so the second line needs "*Q*0" before its run
        // to get back to the margin and the full width.
        QVERIFY(job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"*Q*4"_s, u"00א"_s, u"*HARDCR*"_s,
                                             u"*HEBREW*"_s, u"*Q*0"_s, u"00ב"_s, u"*HARDCR*"_s, u"*HEBREW*"_s}),
                                  false));
        QCOMPARE(Find(device, u"א"_s).x, 200.0 + 2625);
        QCOMPARE(Find(device, u"ב"_s).x, 200.0);
        QCOMPARE(job.State().LineWidth, 10500);
        QCOMPARE(job.State().Indent, 0);
    }

    void twoMarkersInARowPrintNothing()
    {
        RecordingDevice one(11000, 15000);
        PrintJob a(one, Setup());
        // The reference document has the same two lines with a single marker between them; the
        // other one adds three markers with no items between.
        a.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"00א"_s, u"*HEBREW*"_s, u"00ב"_s, u"*HEBREW*"_s}), false);
        RecordingDevice two(11000, 15000);
        PrintJob b(two, Setup());
        b.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"00א"_s, u"*HEBREW*"_s, u"*SKIP*"_s, u"*ENGLISH*"_s,
                                   u"*HEBREW*"_s, u"00ב"_s, u"*HEBREW*"_s}),
                        false);
        QCOMPARE(TextOps(two).size(), TextOps(one).size());
        QCOMPARE(Find(two, u"ב"_s).y, Find(one, u"ב"_s).y);
        // One 18-point line lies between the letterhead and this run. A marker that printed its
        // empty buffer would push the run lower.
        QCOMPARE(Find(two, u"ב"_s).y, LetterheadHeight + 360);
    }

    // A line of only "*HARDCR*" moves the printer down a line but adds 0 to the page
    // position, so the page test sees less than the height used.
    void hardReturnLineAddsNothingToThePage()
    {
        RecordingDevice device(11000, 3000);
        PrintJob job(device, Setup());
        QStringList lines{u"Results"_s, u"0"_s};
        for (int i = 0; i < 12; ++i)
            lines << u"*HARDCR*"_s << u"*HEBREW*"_s;
        lines << u"00א"_s << u"*HEBREW*"_s;
        job.PrintDocument(PrintText(lines), false);
        // Letterhead and twelve lines take 1,000 + 2,400 = 3,400 twips on a page of 3,000, yet no
        // page ends, because the engine tests its own count and not the device's position.
        QCOMPARE(Count(device, Operation::Page), 0);
        // Twelve empty lines in the letterhead's 10-point type, then the run.
        const Operation run = Find(device, u"א"_s);
        QCOMPARE(run.y, LetterheadHeight + 12 * 200);
        QVERIFY(run.y > device.Height());
    }

    void skipKeepsDirection_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("after left to right") << u"*ENGLISH*"_s << false;
        QTest::newRow("after right to left") << u"*HEBREW*"_s << true;
    }
    void skipKeepsDirection()
    {
        QFETCH(QString, before);
        QFETCH(bool, rightToLeft);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // The marker under test prints the line before it and sets the direction of the one after.
        // "*SKIP*" only prints, so the third run keeps the direction of the second.
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"00א"_s, before, u"00ב"_s, u"*SKIP*"_s, u"00ג"_s,
                                     u"*HEBREW*"_s}),
                          false);
        QVERIFY(Find(device, u"א"_s).rightToLeft);
        QCOMPARE(Find(device, u"ב"_s).rightToLeft, rightToLeft);
        QCOMPARE(Find(device, u"ג"_s).rightToLeft, rightToLeft);
    }

    void styleIndexAloneCarriesOver()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // "04" chooses the italic style and prints no letters. 99 lies outside the nine styles, so
        // the next line keeps style 4 instead of falling back to style 0.
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"04"_s, u"*HEBREW*"_s, u"99ב"_s, u"*HEBREW*"_s,
                                     u"xxג"_s, u"*HEBREW*"_s}),
                          false);
        // The style alone prints an empty text but its height counts.
        const Operation bet = Find(device, u"ב"_s);
        QCOMPARE(bet.font.italic, true);
        QCOMPARE(bet.y, LetterheadHeight + 360);
        // Two letters that are not digits read as style 0.
        QCOMPARE(Find(device, u"ג"_s).font.italic, false);
    }

    void itemsAfterLastMarkerAreNotPrinted()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // A marker is what prints the collected items; the end of the text does not. The second
        // run, with no marker after it, is dropped, and the document is still ended properly.
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"00א"_s, u"*HEBREW*"_s, u"00ב"_s}), false);
        QCOMPARE(Find(device, u"א"_s).kind, Operation::Text);
        QCOMPARE(Find(device, u"ב"_s).kind, Operation::End);
        QVERIFY(device.Ended());
    }

    void headerLinesOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTitle");
        QTest::newRow("two lines") << PrintText({u"Results"_s, u"0"_s}) << false;
        QTest::newRow("two lines with the heading") << PrintText({u"Results"_s, u"0"_s}) << true;
        // Without any marker the items are collected but never printed, so the page holds the
        // letterhead alone, just as with the two header lines.
        QTest::newRow("no marker") << PrintText({u"Results"_s, u"0"_s, u"00א"_s, u"*HARDCR*"_s}) << false;
    }
    void headerLinesOnly()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTitle);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        QVERIFY(job.PrintDocument(text, withTitle));
        QCOMPARE(Count(device, Operation::Page), 0);
        QCOMPARE(Count(device, Operation::Text, QString::fromUtf16(print::AuthorityName)), 1);
        // With no names set, the list and the selection are both empty. Their counts agree, so the
        // heading says that all names were chosen.
        QCOMPARE(Count(device, Operation::Text, u"נבחרו כל השמות"_s), withTitle ? 1 : 0);
        QCOMPARE(Find(device, u"א"_s).kind, Operation::End);
        QCOMPARE(device.Operations().constLast().kind, Operation::End);
    }

    // A page ends after the printed line that brought y within the bottom margin of H;
    // every page begins with the letterhead, the heading is on the first only.
    void pagesAndLetterhead()
    {
        const double H = 3000;
        RecordingDevice device(11000, H);
        print::PrintSetup setup = Setup();
        setup.Heading.ListNames = {u"משה"_s};
        setup.Heading.SelectedNames = {u"משה"_s};
        PrintJob job(device, setup);
        QStringList lines{u"Results"_s, u"0"_s};
        for (int i = 0; i < 20; ++i)
            lines << u"00L"_s + QString::number(i) << u"*HEBREW*"_s;
        QVERIFY(job.PrintDocument(PrintText(lines), false));

        // Body from 1,000, lines of 360: y reaches 2,900 (H − 100) after six lines.
        const int perPage = 6;
        // Five lines reach 2,800, still short of 2,900, and the sixth reaches 3,160. Twenty lines
        // therefore fill three pages, and the last two go on a fourth that is closed by the end of
        // the document, not by a page end.
        QCOMPARE(Count(device, Operation::Page), 20 / perPage);
        int page = 0;
        const print::OperationLog &ops = device.Operations();
        const QString authority = QString::fromUtf16(print::AuthorityName);
        for (qsizetype i = 0; i < ops.size(); ++i) {
            // The first page has no page end before it, so index 0 is taken as its start; every
            // later page starts at the operation after a page end.
            if (i > 0 && ops.at(i).kind != Operation::Page)
                continue;
            // The letterhead opens each page: an empty line, then the authority at the top.
            const qsizetype first = i == 0 ? 0 : i + 1;
            QCOMPARE(ops.at(first).text, QString());
            QCOMPARE(ops.at(first).y, 0.0);
            QCOMPARE(ops.at(first + 1).text, authority);
            QCOMPARE(ops.at(first + 1).y, 200.0);
            // Six texts come before the rule: the empty line, authority, publisher, department,
            // title and address.
            QCOMPARE(ops.at(first + 6).kind, Operation::Line);
            // The first lines of the four pages are L0, L6, L12 and L18. Finding each directly
            // below the letterhead proves that the page position was reset and that no line was
            // lost or repeated.
            const Operation firstLine = Find(device, u"L"_s + QString::number(page * perPage));
            QCOMPARE(firstLine.y, LetterheadHeight);
            ++page;
        }
        QCOMPARE(page, 4);
        QCOMPARE(Count(device, Operation::Text, authority), 4);
    }

    void headingOnFirstPageOnly()
    {
        RecordingDevice device(11000, 5000);
        print::PrintSetup setup = Setup();
        setup.Heading.ListNames = {u"משה"_s};
        setup.Heading.SelectedNames = {u"משה"_s};
        PrintJob job(device, setup);
        QStringList lines{u"Results"_s, u"0"_s};
        for (int i = 0; i < 30; ++i)
            lines << u"00L"_s + QString::number(i) << u"*HEBREW*"_s;
        QVERIFY(job.PrintDocument(PrintText(lines), true));
        // The heading leaves room for few lines on the first page: the body starts at 3,880 and
        // the third line passes the limit of 4,900. Later pages hold eleven, so thirty lines need
        // several pages and the heading has the chance to repeat.
        QVERIFY(Count(device, Operation::Page) >= 2);
        QCOMPARE(Count(device, Operation::Text, u"נבחרו כל השמות"_s), 1);
        QCOMPARE(Count(device, Operation::Text, u"תוצאות:"_s), 1);
        // Heading: query line, empty, title, group, names, empty, selection, empty,
        // scope, empty, then two empty lines; eleven 12-point lines and the twelfth.
        QCOMPARE(Find(device, u"L0"_s).y, LetterheadHeight + 12 * 240);
        const Operation title = Find(device, u"תוצאות:"_s);
        QVERIFY(title.font.underline);
        QCOMPARE(title.y, LetterheadHeight + 2 * 240);
        QVERIFY(!Find(device, u"קבוצה:   "_s).font.underline);
    }

    void pointedFaceConversion_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("expected");
        const QString word = u"אבת"_s;
        // Letters keep their distance from alef: alef itself becomes F080, bet F081, and tav, 26
        // places after alef, F09A. The conversion applies to right to left lines; in a left to
        // right one the same word stays as it is.
        QTest::newRow("right to left converted")
            << u"*HEBREW*"_s << (QString(QChar(0xF080)) + QChar(0xF081) + QChar(0xF09A));
        QTest::newRow("left to right kept") << u"*ENGLISH*"_s << word;
    }
    void pointedFaceConversion()
    {
        QFETCH(QString, marker);
        QFETCH(QString, expected);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // The first marker sets the direction of the line that follows it.
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, marker, u"05אבת"_s, u"00ד"_s, u"*HARDCR*"_s,
                                     u"*HEBREW*"_s}),
                          false);
        const QList<Operation> ops = TextOps(device);
        // The run is looked up by its face, because its text is the very thing under test. Empty
        // texts are passed over, as one that ends a line can carry the same face.
        const auto it = std::find_if(ops.cbegin(), ops.cend(), [](const Operation &op) {
            return op.font.face == u"JQ Hebrew Multimode" && !op.text.isEmpty();
        });
        // The iterator is checked before it is read; a failed QVERIFY leaves the function at once.
        QVERIFY(it != ops.cend());
        QCOMPARE(it->text, expected);
        // Width measured before the conversion: three letters of 20 points.
        QCOMPARE(Find(device, u"ד"_s).x, it->x + 600);
        // The letter after the pointed run is in style 0, so its text is untouched: conversion
        // depends on the font of the run, not on the line.
        QCOMPARE(Find(device, u"ד"_s).text, u"ד"_s);
    }

    // Runs of different sizes on one line share its baseline: the line's top plus the
    // largest ascent among its runs (s x 16 twips on this device); positions and the
    // trace are the engine's as before.
    void runsOfOneLineShareABaseline()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // Style 5 is 20 points, style 0 18, style 7 14.
        job.PrintDocument(PrintText({u"Velmora"_s, u"0"_s, u"*HEBREW*"_s, u"00גדול"_s, u"05קטן"_s, u"07."_s,
                                     u"*HARDCR*"_s, u"*HEBREW*"_s, u"07שורה"_s, u"*HARDCR*"_s, u"*HEBREW*"_s}),
                          false);
        // Keyed by the text as drawn, so a repeated text would replace the earlier entry. The
        // lookups below use texts that occur once in the document.
        QHash<QString, std::pair<print::PlacedText, double>> drawn;
        for (const auto &d : device.Drawn())
            drawn.insert(d.first.text, d);
        // The 20-point run uses the pointed face, so it was recorded in converted letters and must
        // be looked up in that form.
        const QString pointed = core::ToLowHebrewCodes(u"קטן"_s);
        QVERIFY(drawn.contains(u"גדול"_s) && drawn.contains(pointed) && drawn.contains(u"."_s));
        const double top = drawn[u"גדול"_s].first.y;
        for (const QString &t : {u"גדול"_s, pointed, u"."_s}) {
            QCOMPARE(drawn[t].first.y, top);
            // The 20-point run is the largest, so its ascent of 320 sets the baseline for the
            // 18-point and 14-point runs too, whose own ascents would be 288 and 224.
            QCOMPARE(drawn[t].second, top + 20 * 16);
            // Drawn where the engine put it.
            QCOMPARE(drawn[t].first.x, Find(device, t).x);
        }
        // The next line has its own baseline, from its own runs.
        const auto &next = drawn[u"שורה"_s];
        QVERIFY(next.first.y > top);
        QCOMPARE(next.second, next.first.y + 14 * 16);
        // Every text of the trace was drawn once, the letterhead's too.
        qsizetype texts = 0;
        // Empty texts are left out, as they move the position but draw nothing. A comparison adds
        // 1 or 0 to the count.
        for (const Operation &op : device.Operations())
            texts += op.kind == Operation::Text && !op.text.isEmpty();
        // Equal counts show that the last line was drawn as well; runs held back until their
        // baseline is known must not be left behind when the document ends.
        QCOMPARE(device.Drawn().size(), texts);
    }

    void fallbackStyles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("full set") << u"0"_s
                                  << QStringList{u"N0"_s, u"N1"_s, u"N2"_s, u"N3"_s, u"N4"_s, u"N5"_s, u"N6"_s,
                                                 u"Topics"_s, u"Numbers"_s};
        // The mode is read as a number with blanks around it allowed, so " 1" chooses the short
        // set. "1x" is not a whole number and counts as the full set, as "0" does.
        QTest::newRow("topics set") << u" 1"_s << QStringList{u"Topics"_s, u"Numbers"_s};
        QTest::newRow("other text is the full set") << u"1x"_s
                                                    << QStringList{u"N0"_s, u"N1"_s, u"N2"_s, u"N3"_s, u"N4"_s,
                                                                   u"N5"_s, u"N6"_s, u"Topics"_s, u"Numbers"_s};
    }
    void fallbackStyles()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, names);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // No settings are stored for the key "Nowhere", so the whole table comes from the
        // fall-backs. The two header lines are enough to have it built.
        job.PrintDocument(PrintText({u"Nowhere"_s, mode}), false);
        QStringList got;
        for (const print::PrintStyle &s : job.State().PrintStyles)
            got.append(s.Name);
        QCOMPARE(got, names);
        QCOMPARE(job.State().PrintStyleCount, qint16(names.size()));
        const settings::FontStyle first = job.State().PrintStyles.at(0).Font;
        QCOMPARE(first.face, u"Narkisim"_s);
        QCOMPARE(first.size, names.size() == 2 ? 14 : 18);
        // The letter width that the codes multiply by comes from the first style: 180 for the full
        // set and 140 for the topics set.
        QCOMPARE(job.State().AverageLetterWidth, float(first.size * 10));
        if (names.size() == 9) {
            QVERIFY(job.State().PrintStyles.at(1).Font.underline);
            QVERIFY(job.State().PrintStyles.at(2).Font.bold);
            QVERIFY(job.State().PrintStyles.at(4).Font.italic);
            QCOMPARE(job.State().PrintStyles.at(5).Font.face, u"JQ Hebrew Multimode"_s);
            QCOMPARE(job.State().PrintStyles.at(5).Font.charset, 0);
        }
    }

    void storedStylesWin()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(u"settings.ini"_s);
        const QString key = QString::fromUtf16(settings::ProductPrefix) + u"Results"_s;
        // The key is the product prefix followed by the first line of the print text, and the
        // value name is that of the style. The fields after the face are size, bold, italic,
        // underline and character set.
        QVERIFY(settings::RegKeys::SetStringValue(root, key, u"N0"_s, u"David, 16, 1, 1, 0, 177"_s));
        // A stored style may leave out its later fields. The face is taken as written, leading
        // blank included, and the size after the comma is read without its blank.
        QVERIFY(settings::RegKeys::SetStringValue(root, key, u"N3"_s, u" Miriam, 9"_s));
        // Text without a comma becomes the face as a whole and leaves the size at 0. Such a value
        // counts as stored, so the fall-back does not replace it.
        QVERIFY(settings::RegKeys::SetStringValue(root, key, u"N4"_s, u"no style at all"_s));
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        setup.SettingsRoot = root;
        PrintJob job(device, setup);
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s, u"*HEBREW*"_s, u"*X*2"_s, u"00א"_s, u"*HARDCR*"_s,
                                     u"*HEBREW*"_s}),
                          false);
        const auto &styles = job.State().PrintStyles;
        QCOMPARE(styles.at(0).Font.face, u"David"_s);
        QCOMPARE(styles.at(0).Font.size, 16);
        QVERIFY(styles.at(0).Font.bold);
        QVERIFY(styles.at(0).Font.italic);
        QCOMPARE(job.State().AverageLetterWidth, 160.0f);
        // The indent follows the stored first style: two letters of 160 make 320, where the
        // 18-point fall-back would give 360.
        QCOMPARE(Find(device, u"א"_s).x, 200.0 + 320);
        QCOMPARE(styles.at(3).Font.face, u" Miriam"_s);
        QCOMPARE(styles.at(3).Font.size, 9);
        QCOMPARE(styles.at(4).Font.face, u"no style at all"_s);
        QCOMPARE(styles.at(4).Font.size, 0);
        // Missing under this key: the fall-back, not the start-up default.
        QCOMPARE(styles.at(1).Font.size, 18);
        QVERIFY(styles.at(1).Font.underline);
    }

    // Numbers from the print text and the settings are clamped to what a page needs:
    // positions to a million twips, font sizes to 800 points.
    void numbersFromOutside_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("x");
        QTest::addColumn<qint32>("size");
        // The count times a letter width of 180 is far beyond what 32 bits hold, so the position
        // must be limited rather than wrapped round. The limit applies to the distance, and the
        // margin of 200 is added after it.
        QTest::newRow("go to the largest number") << QString() << u"*G*2147483647"_s << 200.0 + 1e6 << 18;
        QTest::newRow("indent by the largest number") << QString() << u"*X*2147483647"_s << 200.0 + 1e6 << 18;
        // Negative distances are allowed and limited at the same size, which puts the run far
        // before the start edge.
        QTest::newRow("indent by the most negative") << QString() << u"*X*-2147483647"_s << 200.0 - 1e6 << 18;
        // The size is limited before the letter width is taken from it: 800 points give 8,000
        // twips a letter, and two letters indent by 16,000.
        QTest::newRow("font size near INT_MAX") << u"Narkisim, 2147483647, 0, 0, 0, 177"_s << u"*X*2"_s
                                                << 200.0 + 2 * 8000 << 800;
        QTest::newRow("largest size and position") << u"Narkisim, 2147483647"_s << u"*G*2147483647"_s
                                                   << 200.0 + 1e6 << 800;
    }
    void numbersFromOutside()
    {
        QFETCH(QString, style);
        QFETCH(QString, item);
        QFETCH(double, x);
        QFETCH(qint32, size);
        QTemporaryDir dir;
        print::PrintSetup setup = Setup();
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        if (!style.isEmpty()) {
            // An empty style means that nothing is stored, so those rows run with the 18-point
            // fall-back. This is why their expected size is 18.
            QVERIFY(settings::RegKeys::SetStringValue(
                setup.SettingsRoot, QString::fromUtf16(settings::ProductPrefix) + u"Results"_s, u"N0"_s, style));
        }
        RecordingDevice device(11000, 15000);
        PrintJob job(device, setup);
        // The hard return makes the run an item in the middle, so the column rule does not move it
        // and x shows the limited distance alone.
        QVERIFY(job.PrintDocument(
            PrintText({u"Results"_s, u"0"_s, u"*HEBREW*"_s, item, u"00א"_s, u"*HARDCR*"_s, u"*HEBREW*"_s}), false));
        const Operation op = Find(device, u"א"_s);
        QCOMPARE(op.x, x);
        QCOMPARE(op.font.size, size);
    }

    void topicsModeIgnoresHigherIndexes()
    {
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // Mode 1 has styles 0 and 1 only. Index 2 lies outside the table and leaves the font in
        // force unchanged, as 99 does with the full set.
        job.PrintDocument(PrintText({u"Topics"_s, u"1"_s, u"01א"_s, u"02ב"_s, u"*HEBREW*"_s}), false);
        QCOMPARE(Find(device, u"ב"_s).font.size, 14);
        QCOMPARE(Find(device, u"ב"_s).font.face, u"Narkisim"_s);
    }

    void queryLineText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("expected");
        const QString gap(12, u' ');
        // The return type is written out so that the caller gets a QString even where Qt's string
        // builder is enabled for the plus sign, whose result would refer to temporaries.
        const auto line = [&](const QString &sex, const QString &k, const QString &c) -> QString {
            return u"שאילתא:  יוסף"_s + gap + u"מין:  "_s + sex + gap + u"סוג ספר:  "_s + k + gap
                + u"איזור ספר:  "_s + c;
        };
        // An empty filter reads as "all", but an empty type has no such meaning: everything other
        // than a capital M gives the word for a woman.
        QTest::newRow("man, no filters") << u"M"_s << QString() << QString() << line(u"גבר"_s, u"הכל"_s, u"הכל"_s);
        QTest::newRow("woman, lists, Ashkenaz") << u"F"_s << u"R"_s << u"A"_s
                                                << line(u"אשה"_s, u"רשימה"_s, u"אשכנז"_s);
        // The same letter can mean different things in the two filters: "S" is responsa as a kind
        // of book and Sepharad as a community, so each filter needs its own table.
        QTest::newRow("empty type, responsa, Sepharad") << QString() << u"S"_s << u"S"_s
                                                        << line(u"אשה"_s, u"שו\"ת"_s, u"ספרד"_s);
        QTest::newRow("lower-case m is a woman") << u"m"_s << QString() << QString()
                                                 << line(u"אשה"_s, u"הכל"_s, u"הכל"_s);
    }
    void queryLineText()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QFETCH(QString, community);
        QFETCH(QString, expected);
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        setup.Heading.TypedName = u"יוסף"_s;
        setup.Heading.FamilyType = type;
        setup.Heading.BookKindFilter = kind;
        setup.Heading.CommunityFilter = community;
        PrintJob job(device, setup);
        QCOMPARE(job.QueryLineText(), expected);
        setup.HebrewInterface = false;
        PrintJob english(device, setup);
        // The left to right interface gets the same line with all its characters in reverse order,
        // labels and blanks included. The line is built first and reversed as a whole.
        QCOMPARE(english.QueryLineText(), core::ReverseText(expected));
    }

    void selectionLine_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("expected");
        // The two counts are compared, one against one, even though the selected entry is empty.
        QTest::newRow("one name, not selected") << QStringList{u"משה"_s} << QStringList{QString()}
                                                << u"נבחרו כל השמות"_s;
        // The order differs but the counts do not, which is enough for the short wording; the
        // names themselves are not compared.
        QTest::newRow("counts agree") << QStringList{u"א"_s, u"ב"_s, u"ג"_s} << QStringList{u"ג"_s, u"ב"_s, u"א"_s}
                                      << u"נבחרו כל השמות"_s;
        QTest::newRow("some chosen") << QStringList{u"א"_s, u"ב"_s, u"ג"_s} << QStringList{u"א"_s, u"ג"_s}
                                     << u"נבחרו השמות:   א, ג"_s;
        // The empty entry still counts, so three selected against two listed gives the long
        // wording. It is skipped when the names are joined, so no separator stands before the
        // first name.
        QTest::newRow("empty entry first") << QStringList{u"א"_s, u"ב"_s} << QStringList{QString(), u"ב"_s, u"ג"_s}
                                           << u"נבחרו השמות:   ב, ג"_s;
    }
    void selectionLine()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, selected);
        QFETCH(QString, expected);
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        setup.Heading.ListNames = list;
        setup.Heading.SelectedNames = selected;
        PrintJob job(device, setup);
        job.PrintSelectionLine();
        const QList<Operation> ops = TextOps(device);
        // The selection line is followed by one empty line, which separates it from the next part
        // of the heading.
        QCOMPARE(ops.size(), 2);
        QCOMPARE(ops.at(0).text, expected);
        QCOMPARE(ops.at(0).x, 200.0);
        QCOMPARE(ops.at(0).font.size, 12);
        QCOMPARE(ops.at(1).text, QString());
    }

    void wrapped_data()
    {
        // 12-point heading type: 120 twips a character; W − m is 10,800, so 90
        // characters do not fit (strictly narrower) and 89 do.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // Fifty characters with the only blank at the end, so a line that begins with it and runs
        // too long can break at 50 alone.
        const QString a50 = QString(49, u'א') + u' ';
        QTest::newRow("fits on one line, blanks and all")
            << u"אב גד הו"_s << QStringList{u"אב גד הו"_s};
        QTest::newRow("89 characters fit") << QString(89, u'ב') << QStringList{QString(89, u'ב')};
        // 50 + 40 characters are exactly 10,800 twips wide. Since a line must be narrower than
        // that, the text breaks at the blank and the second line holds the 40 letters.
        QTest::newRow("exactly as wide does not fit")
            << a50 + QString(40, u'ב') << QStringList{a50, QString(40, u'ב')};
        // Blanks stand at 50 and 81, both within the 89 characters that fit, and the later one is
        // used. The blank stays at the end of the line it closes.
        QTest::newRow("break after the last blank that fits")
            << a50 + QString(30, u'ג') + u' ' + QString(20, u'ד')
            << QStringList{a50 + QString(30, u'ג') + u' ', QString(20, u'ד')};
        // The only blank is the 96th character, beyond the 89 that fit, so there is no place to
        // break. The text goes out as one line that is too wide, rather than being cut inside a
        // word or searched without end.
        QTest::newRow("no blank: whole text on one line")
            << QString(95, u'ה') + u" ו" << QStringList{QString(95, u'ה') + u" ו"};
        // The first blank is the 89th character and still fits, so it closes the first line. The
        // second one is not swallowed and begins the next line, so the lines joined give the text
        // back unchanged.
        QTest::newRow("two blanks meet at the break")
            << QString(88, u'ז') + u"  ח" << QStringList{QString(88, u'ז') + u' ', u" ח"_s};
        QTest::newRow("empty prints nothing") << QString() << QStringList{};
    }
    void wrapped()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        RecordingDevice device(11000, 15000);
        PrintJob job(device, Setup());
        // The breaks worked out in the rows hold for 12 points, and PrintWrapped is called here
        // outside the heading, so the size is set before any text is measured.
        device.SetFontSize(12);
        job.PrintWrapped(text);
        QStringList got;
        for (const Operation &op : TextOps(device)) {
            // Every piece ends its line; otherwise the next one would be printed beside it instead
            // of below.
            QVERIFY(op.endLine);
            QCOMPARE(op.x, 200.0);
            got.append(op.text);
        }
        QCOMPARE(got, lines);
    }

    void groupBlockWrapsNames()
    {
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        // Thirty equal names make 15 + 150 + 58 = 223 characters, too many for two lines of 89, so
        // the rest has to be wrapped twice.
        setup.Heading.ListNames = QStringList(30, u"אברהם"_s);
        PrintJob job(device, setup);
        job.PrintGroupBlock();
        const QList<Operation> ops = TextOps(device);
        QCOMPARE(ops.at(1).text, u"קבוצה:   "_s);
        // "שמות בקבוצה:   " is 15 characters, then 30 names of 5 and 29 separators of 2.
        QCOMPARE(ops.size(), 2 + 3 + 1);
        // The last blank within 89 characters is the 85th.
        QCOMPARE(ops.at(2).text.size(), 85);
        QVERIFY(ops.at(2).text.endsWith(u' '));
        // The second line starts with a name, so its blanks fall on multiples of 7: the 84th fits
        // and the 91st does not. The 54 characters left are seven names with separators and a last
        // one without.
        QCOMPARE(ops.at(3).text.size(), 84);
        QCOMPARE(ops.at(4).text.size(), 54);
        QVERIFY(ops.at(4).text.endsWith(u"אברהם"));
        QCOMPARE(ops.constLast().text, QString());
    }

    void leftToRightInterface()
    {
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        setup.HebrewInterface = false;
        setup.Heading.ListNames = {u"משה"_s};
        setup.Heading.SelectedNames = {u"משה"_s};
        PrintJob job(device, setup);
        job.PrintDocument(PrintText({u"Results"_s, u"0"_s}), true);
        const QString authority = core::ReverseText(QString::fromUtf16(print::AuthorityName));
        const QString address = core::ReverseText(QString::fromUtf16(print::PublisherAddress));
        const QString publisher = core::ReverseText(QString::fromUtf16(print::PublisherName));
        const QString title = core::ReverseText(QString::fromUtf16(print::SystemTitle));
        const Operation a = Find(device, authority);
        QVERIFY(!a.rightToLeft);
        // The layout is the mirror image of the right to left one. A text that would start 200
        // from the right edge now has its left end at the page width less 200 and its own width,
        // at 100 twips a character.
        QCOMPARE(a.x, 11000.0 - 200 - authority.size() * 100);
        QCOMPARE(Find(device, address).x, 0.0);
        // Publisher and address still share their right edge: the address starts at 0, so the
        // publisher starts at the difference of the two widths.
        QCOMPARE(Find(device, publisher).x, address.size() * 100.0 - publisher.size() * 100);
        QCOMPARE(Find(device, title).x, 10800 / 2.0 - title.size() * 50);
        const QString all = core::ReverseText(u"נבחרו כל השמות"_s);
        // The heading is in 12-point type, so a character counts 120 twips here, not the 100 of
        // the letterhead.
        QCOMPARE(Find(device, all).x, 11000.0 - 200 - all.size() * 120);
    }

    void leftToRightWrapReversesEachLine()
    {
        RecordingDevice device(11000, 15000);
        print::PrintSetup setup = Setup();
        setup.HebrewInterface = false;
        PrintJob job(device, setup);
        device.SetFontSize(12);
        const QString first = QString(49, u'א') + u' ';
        // The text has 92 characters and breaks after the blank at 50.
        job.PrintWrapped(first + u"בג"_s + QString(40, u'ד'));
        const QList<Operation> ops = TextOps(device);
        QCOMPARE(ops.size(), 2);
        // The text is broken first and each piece reversed afterwards. Reversing the whole text
        // before breaking would put its end on the first line, and the lines would read from
        // bottom to top.
        QCOMPARE(ops.at(0).text, core::ReverseText(first));
        QCOMPARE(ops.at(0).x, 11000.0 - 200 - 50 * 120);
        QCOMPARE(ops.at(1).text, core::ReverseText(u"בג"_s + QString(40, u'ד')));
    }
};

// The tests run without a GUI application, as the recording device needs no screen or printer. The
// generated file below is included because the class with Q_OBJECT is defined in a source file,
// not in a header.
QTEST_GUILESS_MAIN(TestPrintJob)
#include "test_print_job.moc"
