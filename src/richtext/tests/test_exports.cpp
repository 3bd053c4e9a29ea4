#include "FakeMeasure.h"
#include "Fixtures.h"
#include "core/Codec1255.h"
#include "core/LegacyLayout.h"
#include "core/TextUtils.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "richtext/Layout.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"
#include "settings/FontStyle.h"
#include "settings/RegKeys.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <thread>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using namespace mavrelon::richtext;

namespace {

// The print engine's reading of the print text, with its positions: enough of it to
// tell where every run lands and whether the column rule moved it.
struct PrintedRun {
    int line = 0;
    int style = 0;
    QString text;
    double start = 0;  // from the line's start edge, after PrintMargin
    double width = 0;
    bool moved = false;
    bool paragraphEnd = false;
};

struct Printed {
    QString styleKey;
    QString mode;
    QList<PrintedRun> runs;
    int lines = 0;
    bool trailingItems = false;
};

double Even(double v)
{
    return std::nearbyint(v);  // halves to the even neighbour under the default rounding mode
}

Printed Simulate(const QString &text, const PrintMetrics &metrics, const std::array<settings::FontStyle, 9> &styles,
                 double lineWidth)
{
    Printed out;
    QStringList lines = text.split(u"\r\n"_s);
    if (lines.size() < 2)
        return out;
    out.styleKey = lines.takeFirst();
    out.mode = lines.takeFirst();
    double avg = 0;
    for (QChar c : u"בוא"_s)
        avg += metrics.TextWidth(QString(c), styles[0]);
    avg /= 3;
    double indent = 0, columnMark = 0;
    int font = 0;
    QStringList buffer;
    auto printLine = [&] {
        if (buffer.isEmpty())
            return;
        double tally = indent;
        bool hard = false;
        for (qsizetype i = 0; i < buffer.size(); ++i) {
            const QString &item = buffer[i];
            if (item == u"*HARDCR*") {
                hard = true;
            } else if (item.startsWith(u"*X*")) {
                indent = Even(core::ParseLong(item.mid(3)) * avg);
                tally = indent;
            } else if (item.startsWith(u"*G*")) {
                tally = Even(core::ParseLong(item.mid(3)) * avg);
            } else if (item.startsWith(u"*Q*")) {
                tally = indent = 0;
            } else {
                const int s = core::ParseLong(item.left(2));
                if (s >= 0 && s < 9)
                    font = s;
                PrintedRun run;
                run.line = out.lines;
                run.style = font;
                run.text = item.mid(2);
                run.width = metrics.TextWidth(run.text, styles[font]);
                if (i == buffer.size() - 1 && i > 0 && !hard) {
                    if (columnMark == 0)
                        columnMark = Even(tally + run.width);
                    run.moved = true;
                    run.start = (Even(columnMark - run.width) + Even(lineWidth - run.width)) / 2;
                } else {
                    run.start = tally;
                    tally = Even(tally + run.width);
                }
                out.runs.append(run);
            }
        }
        for (qsizetype r = out.runs.size() - 1; r >= 0 && out.runs[r].line == out.lines; --r)
            out.runs[r].paragraphEnd = hard;
        ++out.lines;
        buffer.clear();
    };
    for (const QString &line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        if (line == u"*HEBREW*" || line == u"*ENGLISH*" || line == u"*SKIP*") {
            printLine();
            continue;
        }
        buffer.append(line);
    }
    out.trailingItems = !buffer.isEmpty();
    return out;
}

} // namespace

class TestExports final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void plainText();
    void plainTextMarkedOnly();
    void richText();
    void softBreaksAddNothing_data();
    void softBreaksAddNothing();
    void richTextValuesHang();
    void htmlKeepsLabelsColoursAndColumns();
    void printTextStructure();
    void printTextAgainstTheEngine_data();
    void printTextAgainstTheEngine();
    void printTextReadsPrintStyles();
    void fontSizeNearIntMax();
    void streamedAsWhole_data();
    void streamedAsWhole();
    void richTextStreamsOnceColoursAreKnown();
    void rtfEscapesEveryUnit();
    void threadsLayOutAsOne_data();
    void threadsLayOutAsOne();
    void shortDocumentsEndBeforeTheThreads_data();
    void shortDocumentsEndBeforeTheThreads();
    void threadsMeasureAsOne();
    void textAndRtfAgree_data();
    void textAndRtfAgree();

private:
    ExportRequest Request(ExportKind kind) const;
    QTemporaryDir m_dir;
    RecordingMetrics m_metrics;
};

void TestExports::initTestCase()
{
    QVERIFY(m_dir.isValid());
    InstallFontSubstitutions();
}

ExportRequest TestExports::Request(ExportKind kind) const
{
    ExportRequest r;
    r.kind = kind;
    r.settingsRoot = m_dir.filePath(u"settings.ini"_s);
    r.width = 600;
    r.extractLines = 5;
    r.limitExtracts = true;
    r.metrics = &m_metrics;
    r.printWidth = 5250;  // 10,500 twips
    return r;
}

void TestExports::plainText()
{
    const QString markup = fixtures::ResultsHeader()
        + fixtures::SourceBlock(1, u"ספר א"_s, u"דף ב"_s, fixtures::MarkedText(200))
        + fixtures::SourceBlock(2, u"ספר ב"_s, QString(), u"קצר"_s);
    const QString text = ExportDocument(ParseDocument(markup), Request(ExportKind::PlainText));
    QVERIFY(!text.contains(QRegularExpression(u"[^\r]\n"_s)));
    const QStringList lines = text.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[0], u"1."_s);
    QCOMPARE(lines[1], u"ספר\tספר א"_s);
    QCOMPARE(lines[2], u"ציון\tדף ב"_s);
    QVERIFY(lines[3].startsWith(u"תמליל\tמצאנו את השם אברהם"_s));
    // Pointed words come out as Unicode letters and points; a long extract as far as shown.
    QVERIFY(lines[3].contains(DrawableText(core::ToMultimodeCodes(u"שָׂרָה"_s))));
    QVERIFY(!core::HasLegacyCharacters(lines[3]));
    QVERIFY(lines[3].endsWith(ContinuationSign()));
    QVERIFY(lines[3].size() < fixtures::MarkedText(200).size());
    QCOMPARE(lines[4], QString());
    QCOMPARE(lines[5], u"2."_s);
    QCOMPARE(lines[7], u"תמליל\tקצר"_s);

    ExportRequest whole = Request(ExportKind::PlainText);
    whole.extractLines = 32000;
    const QString all = ExportDocument(ParseDocument(markup), whole);
    QVERIFY(!all.contains(ContinuationSign()));
    QVERIFY(all.size() > text.size());
}

void TestExports::plainTextMarkedOnly()
{
    const Document doc = ParseDocument(fixtures::ResultsDocument(5, 4));
    ExportRequest r = Request(ExportKind::PlainText);
    r.marked = {1, 3};
    r.markedOnly = true;
    const QStringList lines = ExportDocument(doc, r).split(u"\r\n"_s);
    QStringList numbers;
    for (const QString &l : lines) {
        if (l.endsWith(u'.') && l.size() <= 3)
            numbers.append(l);
    }
    QCOMPARE(numbers, (QStringList{u"2."_s, u"4."_s}));
    r.markedOnly = false;
    QVERIFY(ExportDocument(doc, r).contains(u"5."_s));
}

void TestExports::richText()
{
    const QString markup = fixtures::ResultsHeader()
        + fixtures::SourceBlock(1, u"ספר {א} \\ ב"_s, {}, fixtures::MarkedText(3));
    const QString rtf = ExportDocument(ParseDocument(markup), Request(ExportKind::RichText));
    QVERIFY(rtf.startsWith(u"{\\rtf1\\ansi\\ansicpg1255"_s));
    QVERIFY(rtf.endsWith(u'}'));
    QVERIFY(rtf.contains(u"\\fcharset177"_s));
    QVERIFY(rtf.contains(u"\\rtlpar"_s));
    QVERIFY(rtf.contains(u"\\rtlch"_s));
    QVERIFY(rtf.contains(u"{\\colortbl;"_s));
    // alef: U+05D0 = 1488, Windows-1255 0xE0
    QVERIFY(rtf.contains(u"\\u1488\\'e0"_s));
    QVERIFY(rtf.contains(u"\\{"_s));
    QVERIFY(rtf.contains(u"\\}"_s));
    QVERIFY(rtf.contains(u"\\\\"_s));
    // Only ASCII, and balanced groups once the escapes are taken out.
    for (QChar c : rtf)
        QVERIFY2(c.unicode() < 128, qPrintable(QString(c)));
    QString bare = rtf;
    bare.remove(u"\\\\"_s).remove(u"\\{"_s).remove(u"\\}"_s);
    QCOMPARE(bare.count(u'{'), bare.count(u'}'));
    // The label is bold magenta on silver in the default settings: colour and highlight.
    QVERIFY(rtf.contains(u"\\red255\\green0\\blue255;"_s));
    QVERIFY(rtf.contains(u"\\highlight"_s));
    QVERIFY(rtf.contains(u"\\b"_s));
    QCOMPARE(rtf.count(u"\\par\r\n"_s), 3);
}

// A soft line break is layout: the exports carry a paragraph's own characters, whether
// the line broke at a blank, after a slash inside a URL or after a hyphen.
void TestExports::softBreaksAddNothing_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("URL") << u"ראה https://example.org/archive/and/on/1234567890/list-of-names ושם"_s;
    QTest::newRow("hyphenated words and two blanks")
        << u"בני-ברק-ותל-אביב-ויפו-ורמת-גן  וגם ירושלים-העתיקה-והחדשה, ונזכר שם"_s;
}

void TestExports::softBreaksAddNothing()
{
    QFETCH(QString, value);
    const Document doc = ParseDocument(fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר"_s, {}, value));
    ExportRequest r = Request(ExportKind::PlainText);
    r.width = 160;
    r.extractLines = 32000;
    // The value really wraps, more than once.
    const ViewStyles styles = ReadViewStyles(r.settingsRoot, doc.StyleKey(), r.colors);
    const ScreenMeasure measure(styles.fonts);
    LayoutOptions options;
    options.width = r.width;
    QVERIFY(LayoutParagraph(doc.paragraphs.last(), doc, measure, options).lines.size() > 2);

    const QStringList lines = ExportDocument(doc, r).split(u"\r\n"_s);
    QCOMPARE(lines.last(), u"תמליל\t"_s + value);
    r.kind = ExportKind::RichText;
    QString rtf = ExportDocument(doc, r);
    // The value's text, its escapes taken out, is the value: one group, no added blanks.
    const qsizetype at = rtf.lastIndexOf(u"\\tab "_s);
    QVERIFY(at > 0);
    QString groups = rtf.mid(at);
    groups.remove(QRegularExpression(u"\\{\\\\[a-z]+[^ ]* |\\}|\\\\tab |\\\\par\r\n"_s));
    groups.remove(QRegularExpression(u"\\\\'[0-9a-f]{2}"_s));
    groups.replace(QRegularExpression(u"\\\\u(\\d+)"_s), u"&\\1;"_s);
    QString decoded;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups.at(i) == u'&') {
            const qsizetype end = groups.indexOf(u';', i);
            decoded += QChar(char16_t(groups.mid(i + 1, end - i - 1).toInt()));
            i = end;
        } else {
            decoded += groups.at(i);
        }
    }
    QCOMPARE(decoded, value);
    r.kind = ExportKind::Html;
    QVERIFY(ExportDocument(doc, r).contains(value.toHtmlEscaped()));
}

// Pasted into a word processor, the wrapped lines of a value start under the value, as
// in the view: a hanging indent at the value column, on the paragraph's start side.
void TestExports::richTextValuesHang()
{
    const QString markup = fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר א"_s, {}, fixtures::MarkedText(40));
    const QString rtf = ExportDocument(ParseDocument(markup), Request(ExportKind::RichText));
    const QRegularExpressionMatch tab = QRegularExpression(u"\\\\tx(\\d+)"_s).match(rtf);
    QVERIFY(tab.hasMatch());
    const QString column = tab.captured(1);
    QVERIFY(column.toInt() > 0);
    const QStringList paragraphs = rtf.split(u"\\par\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(paragraphs.size(), 4);  // the number, the book, the text, and the closing brace
    const QString hanging = u"\\fi-"_s + column + u"\\li"_s + column + u"\\lin"_s + column;
    // The number stands alone; the book and the text are a label and a value.
    QVERIFY(!paragraphs[0].contains(hanging));
    QVERIFY(paragraphs[1].contains(u"\\rtlpar"_s + u"\\qr"_s));
    QVERIFY(paragraphs[1].contains(hanging));
    QVERIFY(paragraphs[2].contains(hanging));
}

void TestExports::htmlKeepsLabelsColoursAndColumns()
{
    const QString markup = fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר <א> & ב"_s, u"דף ב"_s,
                                                                             fixtures::MarkedText(30))
        + fixtures::SourceBlock(2, u"ספר ב"_s, {}, u"קצר"_s);
    const QString html = ExportDocument(ParseDocument(markup), Request(ExportKind::Html));
    QVERIFY(html.contains(u"<table dir=\"rtl\""_s));
    // A label and its value: two cells of one row; the label bold in its colours.
    const QRegularExpression row(u"<tr><td[^>]*><span style=\"[^\"]*color:#ff00ff;background-color:#c0c0c0;"
                                 u"font-weight:bold\">ספר</span></td><td[^>]*><span[^>]*>ספר &lt;א&gt; &amp; ב</span>"
                                 u"</td></tr>"_s);
    QVERIFY2(row.match(html).hasMatch(), qPrintable(html.left(1500)));
    // The marked name keeps its highlight.
    const ViewStyles styles = ReadViewStyles(Request(ExportKind::Html).settingsRoot, u"DataBases\\Velmora"_s,
                                             ColorSection::Results);
    const QString marked = u"background-color:"_s + styles.colors[1].back.name() + u"[^>]*>אברהם</span>"_s;
    QVERIFY(QRegularExpression(marked).match(html).hasMatch());
    // The sources are apart, as in the plain text; a short extract has no sign.
    QCOMPARE(html.count(u"&nbsp;"_s), 1);
    QCOMPARE(html.count(u"<tr>"_s), 8);
}

void TestExports::printTextStructure()
{
    const QString markup = fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר א"_s, u"דף ב"_s, u"קצר"_s);
    const QString print = ExportDocument(ParseDocument(markup), Request(ExportKind::PrintText));
    QVERIFY(print.endsWith(u"*HEBREW*\r\n"_s));
    const QStringList items = print.split(u"\r\n"_s);
    QCOMPARE(items[0], u"DataBases\\Velmora"_s);
    QCOMPARE(items[1], u"0"_s);
    const QStringList expected = {
        u"DataBases\\Velmora"_s, u"0"_s,
        u"*HEBREW*"_s, u"081."_s, u"*HARDCR*"_s,
        u"*HEBREW*"_s, u"03ספר"_s, u"*G*8"_s, u"00ספר א"_s, u"*HARDCR*"_s,
        u"*HEBREW*"_s, u"03ציון"_s, u"*G*8"_s, u"00דף ב"_s, u"*HARDCR*"_s,
        u"*HEBREW*"_s, u"03תמליל"_s, u"*G*8"_s, u"00קצר"_s, u"*HARDCR*"_s,
        u"*HEBREW*"_s, QString()};
    QCOMPARE(items, expected);
}

void TestExports::printTextAgainstTheEngine_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("printWidth");
    QTest::newRow("5 lines, full width") << 5 << 5250;
    QTest::newRow("1 line") << 1 << 5250;
    QTest::newRow("7 lines, narrow") << 7 << 2500;
    QTest::newRow("whole extracts") << 32000 << 5250;
}

void TestExports::printTextAgainstTheEngine()
{
    QFETCH(int, lines);
    QFETCH(int, printWidth);
    const Document doc = ParseDocument(fixtures::ResultsDocument(3, 120));
    ExportRequest r = Request(ExportKind::PrintText);
    r.extractLines = lines;
    r.printWidth = printWidth;
    const QString print = ExportDocument(doc, r);
    const std::array<settings::FontStyle, 9> styles = ReadPrintStyles(r.settingsRoot, doc.StyleKey());
    const double lineWidth = printWidth * m_metrics.TwipsPerPixel();
    const Printed printed = Simulate(print, m_metrics, styles, lineWidth);
    QCOMPARE(printed.styleKey, u"DataBases\\Velmora"_s);
    QVERIFY(!printed.trailingItems);
    QVERIFY(!printed.runs.isEmpty());

    double average = 0;
    for (QChar c : u"בוא"_s)
        average += m_metrics.TextWidth(QString(c), styles[0]);
    average /= 3;
    int wrapped = 0;
    for (const PrintedRun &run : printed.runs) {
        // Nothing the engine moves to its column, nothing beyond the line's end.
        QVERIFY2(!run.moved, qPrintable(run.text));
        QVERIFY2(run.start + run.width <= lineWidth + 1, qPrintable(run.text));
        if (!run.paragraphEnd)
            ++wrapped;
    }
    QCOMPARE(wrapped > 0, lines > 1);
    // Every extract shows at most `lines` printed lines: count the lines of source 1's
    // extract (from its "תמליל" label to the next number).
    int extractLines = 0;
    bool inExtract = false;
    int lastLine = -1;
    for (const PrintedRun &run : printed.runs) {
        if (run.text == u"תמליל")
            inExtract = true;
        else if (run.style == 8)
            inExtract = false;
        if (inExtract && run.line != lastLine) {
            ++extractLines;
            lastLine = run.line;
        }
        if (run.style == 8 && extractLines > 0)
            break;
    }
    QVERIFY(extractLines >= 1);
    QVERIFY(extractLines <= lines);
    if (lines < 32000)
        QCOMPARE(extractLines, lines);
    // Wrapped value lines hang at the value column.
    for (qsizetype i = 1; i < printed.runs.size(); ++i) {
        const PrintedRun &run = printed.runs[i];
        if (run.line != printed.runs[i - 1].line && run.style == 0)
            QCOMPARE(run.start, Even(8 * average));
    }
}

void TestExports::printTextReadsPrintStyles()
{
    // The print styles come from the same settings, with the engine's fall-backs: a
    // larger body style gives fewer letters a line.
    const Document doc = ParseDocument(fixtures::ResultsDocument(1, 60));
    ExportRequest r = Request(ExportKind::PrintText);
    r.extractLines = 32000;
    const int before = ExportDocument(doc, r).count(u"*HEBREW*"_s);
    QVERIFY(settings::RegKeys::SetStringValue(r.settingsRoot, QString::fromUtf16(settings::ProductPrefix)
                                                  + u"DataBases\\Velmora"_s,
                                              u"N0"_s, u"David, 36, 0, 0, 0, 177"_s));
    const int after = ExportDocument(doc, r).count(u"*HEBREW*"_s);
    QVERIFY2(after > before, qPrintable(QString::number(before) + u' ' + QString::number(after)));
    QVERIFY(settings::RegKeys::SetStringValue(r.settingsRoot, QString::fromUtf16(settings::ProductPrefix)
                                                  + u"DataBases\\Velmora"_s,
                                              u"N0"_s, u"Narkisim, 18, 0, 0, 0, 177"_s));
}

// A size near INT_MAX in the settings reads as the largest usable size everywhere: in the
// RTF, in the text measure and in the printer's metrics.
namespace {

quint32 ColorsFrom(const QList<Paragraph> &ps, qsizetype from);

// Passages that wrap differently from source to source: Hebrew with and without points,
// Latin with kerning pairs, digits, punctuation and runs of blanks.
QString VariedDocument(int sources)
{
    const QStringList words = {u"בקהילה"_s, core::ToMultimodeCodes(u"שָׂרָה"_s), u"AVATAR"_s, u"Wave,"_s,
                               u"1834"_s, u"(ורמייזא)"_s, u"To."_s, core::ToMultimodeCodes(u"וְיִצְחָק"_s),
                               u"\"ע\"א\""_s, u"-"_s, u"LTAV"_s, u"12:30"_s, u"אברהם"_s, u"  "_s};
    QString doc = fixtures::ResultsHeader();
    for (int n = 1; n <= sources; ++n) {
        QString text;
        for (int w = 0; w < 20 + n % 70; ++w)
            text += words.at((n * 7 + w * (n % 5 + 1)) % words.size()) + (w % 3 ? u" "_s : u", "_s);
        const QString place = n % 3 ? u"דף "_s + QString::number(n) : QString();
        doc += fixtures::SourceBlock(n, u"ספר "_s + QString::number(n % 13), place,
                                     core::MarkNames(text.trimmed(), {u"אברהם"_s}, true));
    }
    return doc;
}

} // namespace

// A long document is laid out on several threads; what it shows is what one thread shows.
void TestExports::threadsLayOutAsOne_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("width");
    QTest::addColumn<quint32>("styles");  // whose fonts the threads make first
    QTest::newRow("text, five lines") << int(ExportKind::PlainText) << 5 << 600.0 << 1u;
    QTest::newRow("text, one line, narrow") << int(ExportKind::PlainText) << 1 << 200.0 << 1u;
    QTest::newRow("text, whole") << int(ExportKind::PlainText) << 32000 << 900.0 << 1u;
    QTest::newRow("text, every style's fonts first") << int(ExportKind::PlainText) << 5 << 600.0 << 0x1ffu;
    QTest::newRow("RTF, three lines") << int(ExportKind::RichText) << 3 << 500.0 << 1u;
    QTest::newRow("RTF, no fonts first") << int(ExportKind::RichText) << 3 << 500.0 << 0u;
    QTest::newRow("HTML, two lines") << int(ExportKind::Html) << 2 << 400.0 << 1u;
    // Printer pixels; the print lines of a batch are laid out while the one before is taken.
    QTest::newRow("print text, four lines") << int(ExportKind::PrintText) << 4 << 4000.0 << 1u;
    QTest::newRow("print text, whole, narrow") << int(ExportKind::PrintText) << 32000 << 1500.0 << 1u;
    QTest::newRow("print text, every style's fonts first") << int(ExportKind::PrintText) << 4 << 4000.0 << 0x1ffu;
}

void TestExports::threadsLayOutAsOne()
{
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(double, width);
    QFETCH(quint32, styles);
    const Document doc = ParseDocument(VariedDocument(300));
    ExportRequest r = Request(ExportKind(kind));
    r.extractLines = lines;
    r.width = width;
    r.printWidth = int(width);
    r.layoutStyles = styles;
    r.layoutThreads = 1;
    const QString one = ExportDocument(doc, r);
    r.layoutThreads = 4;
    const QString four = ExportDocument(doc, r);
    QCOMPARE(four.size(), one.size());
    QVERIFY(four == one);
    // Streamed, with the paragraphs still being laid out counted as still to come.
    const std::unique_ptr<ExportWriter> writer = ExportWriter::Create(doc, r);
    QString streamed;
    int pieces = 0;
    for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
        writer->Add(doc.paragraphs.at(i));
        const QString piece = writer->Take(ColorsFrom(doc.paragraphs, i + 1));
        pieces += piece.isEmpty() ? 0 : 1;
        streamed += piece;
    }
    streamed += writer->Finish();
    QVERIFY(streamed == one);
    QVERIFY(pieces > 1);
    QVERIFY(one.contains(u"300."_s));
    const QString sign = kind == int(ExportKind::RichText) ? u"\\u8230"_s : ContinuationSign().toHtmlEscaped();
    if (lines < 32000)
        QVERIFY(one.count(sign) > 50);
}

namespace {

// The text of each paragraph of an RTF: its groups' text, unescaped, and a tab for each
// "\tab"; empty on anything else than what the writer writes.
QStringList RtfParagraphs(const QString &rtf)
{
    QStringList out;
    qsizetype at = 0;
    while ((at = rtf.indexOf(u"\\pard"_s, at)) >= 0) {
        at = rtf.indexOf(u' ', at) + 1;
        QString line;
        while (QStringView(rtf).mid(at, 6) != u"\\par\r\n") {
            if (QStringView(rtf).mid(at, 5) == u"\\tab ") {
                line += u'\t';
                at += 5;
                continue;
            }
            if (rtf.at(at) != u'{')
                return {};
            at = rtf.indexOf(u' ', at) + 1;
            while (rtf.at(at) != u'}') {
                if (rtf.at(at) != u'\\') {
                    line += rtf.at(at++);
                } else if (rtf.at(at + 1) != u'u') {
                    line += rtf.at(at + 1);
                    at += 2;
                } else {
                    qsizetype end = at + 2;
                    while (rtf.at(end) == u'-' || rtf.at(end).isDigit())
                        ++end;
                    line += QChar(char16_t(qint16(QStringView(rtf).sliced(at + 2, end - at - 2).toInt())));
                    at = rtf.at(end) == u'?' ? end + 1 : end + 4;
                }
            }
            ++at;
        }
        at += 6;
        out.append(line);
    }
    return out;
}

// Every paragraph's text as a whole extract shows it: its runs decoded, a tab before each
// segment with text after another, no trailing blanks.
QStringList WholeParagraphs(const Document &doc)
{
    QStringList out;
    for (const Paragraph &p : doc.paragraphs) {
        QString line;
        for (const Segment &seg : p.segments) {
            QString text;
            for (const Run &run : seg.runs)
                text += DrawableText(run.text);
            if (!text.isEmpty())
                line += (line.isEmpty() ? QString() : u"\t"_s) + text;
        }
        while (line.endsWith(u' '))
            line.chop(1);
        out.append(line);
    }
    return out;
}

// A value whose runs begin and end with what the RTF escapes.
QString EscapedValue(int n)
{
    using fixtures::C;
    return u"{"_s + C(u"N1") + u"\\אב}"_s + C(u"N0") + u"{"_s + QString::number(n) + C(u"C1") + u"\\"_s
        + C(u"C0") + u"}"_s;
}

} // namespace

// Every paragraph of a long document, laid out on several threads whose slots are filled
// again and again with paragraphs of other shapes, shows in the plain text what it shows
// on one thread, and the RTF holds the same text in its groups, its tabs where the plain
// text has them, the continuation sign included.
void TestExports::textAndRtfAgree_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("lines");
    QString escapes = fixtures::ResultsHeader();
    for (int n = 1; n <= 150; ++n)
        escapes += fixtures::SourceBlock(n, EscapedValue(n), n % 3 ? EscapedValue(-n) : QString(),
                                         fixtures::MarkedText(n % 7 * 5) + EscapedValue(n));
    QString long_ = fixtures::ResultsHeader();
    for (int n = 1; n <= 300; ++n)
        long_ += fixtures::SourceBlock(n, u"ספר"_s, n % 2 ? u"דף"_s : QString(), fixtures::MarkedText(n % 40 == 1 ? 4000 : n % 9));
    QTest::newRow("marked names and pointed words, two lines") << fixtures::ResultsDocument(301, 40) << 2;
    QTest::newRow("escapes at the runs' ends, one line") << escapes << 1;
    QTest::newRow("escapes at the runs' ends, whole") << escapes << 32000;
    QTest::newRow("some extracts longer than a slot keeps, whole") << long_ << 32000;
}

void TestExports::textAndRtfAgree()
{
    QFETCH(QString, markup);
    QFETCH(int, lines);
    const Document doc = ParseDocument(markup);
    QString exports[2][2];
    for (int k = 0; k < 2; ++k) {
        ExportRequest r = Request(k == 0 ? ExportKind::PlainText : ExportKind::RichText);
        r.extractLines = lines;
        for (int threads : {1, 4}) {
            r.layoutThreads = threads;
            exports[k][threads == 4] = ExportDocument(doc, r);
        }
        QVERIFY(exports[k][1] == exports[k][0]);
    }
    QStringList text = exports[0][0].split(u"\r\n"_s);
    text.removeAll(QString());
    const QStringList rtf = RtfParagraphs(exports[1][0]);
    QCOMPARE(rtf.size(), doc.paragraphs.size());
    QCOMPARE(text.size(), rtf.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        QCOMPARE(rtf.at(i), text.at(i));
    if (lines == 32000) {
        const QStringList whole = WholeParagraphs(doc);
        for (qsizetype i = 0; i < text.size(); ++i)
            QCOMPARE(text.at(i), whole.at(i));
    } else {
        QVERIFY(exports[0][0].count(ContinuationSign()) > 50);
    }
}

// The threads start making their fonts with the writer; a document that is done first
// stops them, whatever they were making, and shows what one thread shows.
void TestExports::shortDocumentsEndBeforeTheThreads_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("sources");
    QTest::newRow("text, no source") << int(ExportKind::PlainText) << 0;
    QTest::newRow("text, one source") << int(ExportKind::PlainText) << 1;
    QTest::newRow("RTF, three sources") << int(ExportKind::RichText) << 3;
    QTest::newRow("print text, two sources") << int(ExportKind::PrintText) << 2;
    QTest::newRow("text, past the first paragraphs") << int(ExportKind::PlainText) << 20;
}

void TestExports::shortDocumentsEndBeforeTheThreads()
{
    QFETCH(int, kind);
    QFETCH(int, sources);
    const Document doc = ParseDocument(VariedDocument(sources));
    ExportRequest r = Request(ExportKind(kind));
    r.layoutStyles = 0x1ff;
    r.layoutThreads = 1;
    const QString one = ExportDocument(doc, r);
    r.layoutThreads = 8;
    for (int round = 0; round < 10; ++round)
        QVERIFY(ExportDocument(doc, r) == one);
}

// Widths measured on other threads, through the shared widths, are the widths shaping
// gives on this one, for every style.
void TestExports::threadsMeasureAsOne()
{
    const ViewStyles styles = ReadViewStyles(m_dir.filePath(u"settings.ini"_s), u"General"_s, ColorSection::Results);
    const QStringList texts = {u"בקהילה "_s,  core::ToMultimodeCodes(u"שָׂרָה"_s), u"AVATAR "_s, u"Wave,"_s,
                               u"To."_s,       u"1834 "_s, u"(ורמייזא)"_s, core::ToMultimodeCodes(u"וְיִצְחָק "_s),
                               u"LTAV"_s,      u"12:30"_s, u" "_s,         u"אברהם AV 12"_s};
    const ScreenMeasure here(styles.fonts);
    SharedWidths shared;
    QList<double> there[2];
    auto measureAll = [&](QList<double> *out) {
        const ScreenMeasure measure(styles.fonts, here, &shared);
        for (int style = 0; style < StyleCount; ++style) {
            for (const QString &t : texts)
                out->append(measure.Width(t, style));
        }
    };
    // The first thread shapes and shares; the second finds the shared widths.
    std::thread first(measureAll, &there[0]);
    first.join();
    std::thread second(measureAll, &there[1]);
    second.join();
    int k = 0;
    for (int style = 0; style < StyleCount; ++style) {
        for (const QString &t : texts) {
            QCOMPARE(there[0].at(k), here.Width(t, style));
            QCOMPARE(there[1].at(k), here.Width(t, style));
            ++k;
        }
    }
    // The vertical metrics too, and the letter width the value column is counted in.
    const ScreenMeasure copy(styles.fonts, here, &shared);
    QCOMPARE(copy.AverageLetterWidth(), here.AverageLetterWidth());
    for (int style = 0; style < StyleCount; ++style) {
        const QFontMetricsF fm(here.Font(style));
        QCOMPARE(here.Ascent(style), fm.ascent());
        QCOMPARE(copy.Ascent(style), fm.ascent());
        QCOMPARE(copy.Descent(style), here.Descent(style));
    }
}

void TestExports::fontSizeNearIntMax()
{
    QTemporaryDir dir;
    ExportRequest r = Request(ExportKind::RichText);
    r.settingsRoot = dir.filePath(u"settings.ini"_s);
    const QString key = QString::fromUtf16(settings::ProductPrefix) + u"DataBases\\Velmora"_s;
    QVERIFY(settings::RegKeys::SetStringValue(r.settingsRoot, key, u"N0"_s, u"David, 2147483647, 0, 0, 0, 177"_s));
    QVERIFY(settings::RegKeys::SetStringValue(r.settingsRoot, key, u"N1"_s, u"David, 2147483646, 1, 0, 0, 177"_s));
    const Document doc = ParseDocument(fixtures::ResultsDocument(1, 8));
    const QString rtf = ExportDocument(doc, r);
    QVERIFY(!rtf.contains(u"\\fs-"_s));
    QVERIFY(rtf.contains(u"\\fs"_s + QString::number(2 * settings::MaxFontSize)));

    const settings::FontStyle huge = settings::ParseFontStyle(u"David, 2147483647"_s);
    QCOMPARE(huge.size, settings::MaxFontSize);
    const DefaultPrintMetrics metrics;
    QVERIFY(metrics.TextHeight(u"א"_s, huge) > 0);
    QVERIFY(metrics.TextWidth(u"אב"_s, huge) > metrics.TextWidth(u"א"_s, huge));
    const ScreenMeasure screen(ReadViewStyles(r.settingsRoot, doc.StyleKey(), ColorSection::Results).fonts);
    QVERIFY(screen.Ascent(0) > 0);
    QVERIFY(screen.Width(u"אב"_s, 1) > 0);

    r.kind = ExportKind::PrintText;
    r.metrics = nullptr;
    const QString print = ExportDocument(doc, r);
    QVERIFY(print.endsWith(u"*HEBREW*\r\n"_s));
}

namespace {

// The colour pairs the runs of `ps` from `from` on use.
quint32 ColorsFrom(const QList<Paragraph> &ps, qsizetype from)
{
    quint32 colors = 0;
    for (qsizetype i = from; i < ps.size(); ++i) {
        for (const Segment &seg : ps.at(i).segments) {
            for (const Run &run : seg.runs)
                colors |= 1u << run.color;
        }
    }
    return colors;
}

// A passage whose marked name lies far beyond the lines an extract shows.
QString NameAtTheEnd()
{
    QString text;
    for (int i = 0; i < 120; ++i)
        text += u"מילה "_s;
    return core::MarkNames(text + u"אברהם"_s, {u"אברהם"_s}, true);
}

} // namespace

// A writer given one paragraph at a time, asked for its text after each with the colours
// still to come, writes what the whole export writes, byte for byte.
void TestExports::streamedAsWhole_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("markedOnly");
    const QString header = fixtures::ResultsHeader();
    const QList<std::pair<const char *, QString>> documents = {
        {"no source", header},
        {"one source", header + fixtures::SourceBlock(1, u"ספר א"_s, u"דף ב"_s, fixtures::MarkedText(40))},
        {"a name first marked in the third source",
         header + fixtures::SourceBlock(1, u"א"_s, {}, u"בלי שם"_s) + fixtures::SourceBlock(2, u"ב"_s, u"ג"_s, u"גם לא"_s)
             + fixtures::SourceBlock(3, u"ג"_s, {}, fixtures::MarkedText(5))},
        {"a marked name the extract does not show",
         header + fixtures::SourceBlock(1, u"א"_s, {}, NameAtTheEnd()) + fixtures::SourceBlock(2, u"ב"_s, {}, u"קצר"_s)},
        {"many sources", fixtures::ResultsDocument(12, 30)},
        {"a plain document", Header(0) + fixtures::C(u"C2") + u"אחת%"_s + fixtures::C(u"C4") + u"שתיים"_s},
    };
    const QList<std::pair<const char *, ExportKind>> kinds = {{"plain", ExportKind::PlainText},
                                                              {"rtf", ExportKind::RichText},
                                                              {"print", ExportKind::PrintText},
                                                              {"html", ExportKind::Html}};
    for (const auto &[name, markup] : documents) {
        for (const auto &[kindName, kind] : kinds) {
            QTest::addRow("%s, %s", name, kindName) << markup << int(kind) << false;
            QTest::addRow("%s, %s, marked only", name, kindName) << markup << int(kind) << true;
        }
    }
}

void TestExports::streamedAsWhole()
{
    QFETCH(QString, markup);
    QFETCH(int, kind);
    QFETCH(bool, markedOnly);
    ExportRequest r = Request(ExportKind(kind));
    r.markedOnly = markedOnly;
    r.marked = {2};
    const Document doc = ParseDocument(markup);
    const std::unique_ptr<ExportWriter> writer = ExportWriter::Create(doc, r);
    QString streamed;
    for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
        writer->Add(doc.paragraphs.at(i));
        streamed += writer->Take(ColorsFrom(doc.paragraphs, i + 1));
    }
    streamed += writer->Finish();
    QCOMPARE(streamed, ExportDocument(doc, r));
}

// The RTF comes out before the end once no colour can still be added, and not before.
void TestExports::richTextStreamsOnceColoursAreKnown()
{
    const QString markup = fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"א"_s, {}, u"בלי שם"_s)
        + fixtures::SourceBlock(2, u"ב"_s, {}, fixtures::MarkedText(5)) + fixtures::SourceBlock(3, u"ג"_s, {}, u"סוף"_s);
    const Document doc = ParseDocument(markup);
    const std::unique_ptr<ExportWriter> writer = ExportWriter::Create(doc, Request(ExportKind::RichText));
    QList<int> sourcesBeforeOutput;
    for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
        writer->Add(doc.paragraphs.at(i));
        if (!writer->Take(ColorsFrom(doc.paragraphs, i + 1)).isEmpty())
            sourcesBeforeOutput.append(doc.paragraphs.at(i).source);
    }
    // Nothing while the marked name of source 2 (index 1) is still to come.
    QVERIFY(!sourcesBeforeOutput.isEmpty());
    QCOMPARE(sourcesBeforeOutput.first(), 1);
    // Without a promise nothing comes out until the end.
    const std::unique_ptr<ExportWriter> wary = ExportWriter::Create(doc, Request(ExportKind::RichText));
    for (const Paragraph &p : doc.paragraphs) {
        wary->Add(p);
        QVERIFY(wary->Take(~0u).isEmpty());
    }
}

// Every UTF-16 unit, lone surrogates and the legacy layout's characters among them, is
// escaped by the rule, alone and after other text (the escapes are written in place).
void TestExports::rtfEscapesEveryUnit()
{
    auto rule = [](char16_t u) -> QString {
        if (u == u'\\' || u == u'{' || u == u'}')
            return u'\\' + QString(QChar(u));
        if (u >= 32 && u < 128)
            return QString(QChar(u));
        const QChar c(u);
        const int code = core::cp1255::IsLegacy(c) ? -1 : core::cp1255::CodeOf(c);
        return u"\\u"_s + QString::number(qint16(u))
            + (code >= 128 ? u"\\'"_s + QString::number(code, 16).rightJustified(2, u'0') : u"?"_s);
    };
    QString all, expected;
    for (int u = 0; u <= 0xFFFF; ++u) {
        QString one;
        AppendRtfEscaped(one, QString(QChar(char16_t(u))));
        const QString want = rule(char16_t(u));
        if (one != want)
            QFAIL(qPrintable(u"U+%1: %2, not %3"_s.arg(u, 4, 16, QChar(u'0')).arg(one, want)));
        all += QChar(char16_t(u));
        expected += want;
    }
    QString out = u"x"_s;
    AppendRtfEscaped(out, all);
    QCOMPARE(out, u"x"_s + expected);
}

QTEST_MAIN(TestExports)
#include "test_exports.moc"
