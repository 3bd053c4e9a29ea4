#include "FakeMeasure.h"
#include "Fixtures.h"
#include "richtext/Layout.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::richtext;

namespace {

// One source whose extract is `words` words of four letters: with the fake measure and
// a width of 200, the value column (80) leaves room for two words a line.
Document OneSource(int words)
{
    QStringList list;
    for (int i = 0; i < words; ++i)
        list.append(u"אבגד"_s);
    return ParseDocument(fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר"_s, {}, list.join(u' ')));
}

LayoutOptions Options(int lines, bool limit = true)
{
    LayoutOptions o;
    o.width = 200;
    o.extractLines = lines;
    o.limitExtracts = limit;
    return o;
}

// A paragraph from segments written as "|"-separated runs, "/" between segments; the
// value column for every segment after the first, as a label and its value are.
Paragraph Segments(const QString &spec)
{
    Paragraph p;
    const QStringList segments = spec.split(u'/');
    for (int s = 0; s < segments.size(); ++s) {
        Segment seg;
        seg.column = s == 0 ? 0 : ValueColumn;
        int style = 0;
        for (const QString &text : segments[s].split(u'|'))
            seg.runs.append(Run{text, style++ % 2, 0});
        p.segments.append(seg);
    }
    return p;
}

// Each segment's text from where its first line piece begins to where its last one ends,
// as a reader of what a paragraph shows takes it.
QStringList Shown(const Paragraph &p, const ParagraphLayout &pl)
{
    QStringList out(p.segments.size());
    QList<int> first(p.segments.size(), -1), last(p.segments.size(), -1);
    QList<int> begin(p.segments.size()), end(p.segments.size());
    for (const LayoutLine &line : pl.lines) {
        for (const LinePiece &piece : line.pieces) {
            if (first[piece.segment] < 0) {
                first[piece.segment] = piece.run;
                begin[piece.segment] = piece.begin;
            }
            last[piece.segment] = piece.run;
            end[piece.segment] = piece.end;
        }
    }
    for (int s = 0; s < p.segments.size(); ++s) {
        for (int r = first[s]; r >= 0 && r <= last[s]; ++r) {
            const QString &text = p.segments[s].runs[r].text;
            const int from = r == first[s] ? begin[s] : 0;
            const int to = r == last[s] ? end[s] : int(text.size());
            out[s] += text.mid(from, to - from);
        }
    }
    return out;
}

// Every segment's text whole, less the paragraph's trailing blanks.
QStringList AllText(const Paragraph &p)
{
    QStringList out;
    for (const Segment &seg : p.segments) {
        QString text;
        for (const Run &run : seg.runs)
            text += run.text;
        out.append(text);
    }
    for (int s = int(out.size()) - 1; s >= 0; --s) {
        while (!out[s].isEmpty() && out[s].back().isSpace())
            out[s].chop(1);
        if (!out[s].isEmpty())
            break;
    }
    return out;
}

} // namespace

class TestLayout final : public QObject
{
    Q_OBJECT

private slots:
    void extractTruncation_data();
    void extractTruncation();
    void valueColumnHangs();
    void wideLabelLeavesABlank();
    void breaksAtBlanksOnly();
    void lazyHeights();
    void longExtractsBreakAsWhole_data();
    void longExtractsBreakAsWhole();
    void showsAllAtAnyWidth_data();
    void showsAllAtAnyWidth();

private:
    FakeMeasure m_measure;
};

void TestLayout::extractTruncation_data()
{
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("truncated");
    QTest::newRow("1 line") << 40 << 1 << true << 1 << true;
    QTest::newRow("5 lines") << 40 << 5 << true << 5 << true;
    QTest::newRow("7 lines") << 40 << 7 << true << 7 << true;
    QTest::newRow("32000: whole extract") << 40 << 32000 << true << 20 << false;
    QTest::newRow("short extract under the limit") << 6 << 5 << true << 3 << false;
    QTest::newRow("exactly the limit") << 10 << 5 << true << 5 << false;
    QTest::newRow("limit switched off") << 40 << 1 << false << 20 << false;
}

void TestLayout::extractTruncation()
{
    QFETCH(int, words);
    QFETCH(int, lines);
    QFETCH(bool, limit);
    QFETCH(int, shown);
    QFETCH(bool, truncated);
    const Document doc = OneSource(words);
    const LayoutOptions options = Options(lines, limit);
    const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.last(), doc, m_measure, options);
    QCOMPARE(pl.lines.size(), shown);
    QCOMPARE(pl.truncated, truncated);
    QVERIFY(pl.lines.last().last);
    if (truncated) {
        // The last line leaves room for the sign that the extract continues.
        QVERIFY(pl.lines.last().end + m_measure.Width(ContinuationSign(), 0) <= options.width);
    }
    // Only the extract is limited: the number and book lines show whole.
    QCOMPARE(LayoutParagraph(doc.paragraphs[1], doc, m_measure, options).truncated, false);
}

void TestLayout::valueColumnHangs()
{
    const Document doc = OneSource(9);
    const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.last(), doc, m_measure, Options(32000));
    QCOMPARE(pl.lines.size(), 5);
    // First line: the label at the start edge, the value at 8 letter widths.
    const LayoutLine &first = pl.lines.first();
    QCOMPARE(first.start, 0.0);
    QCOMPARE(first.pieces.size(), 2);
    QCOMPARE(first.pieces[0].x, 0.0);
    QCOMPARE(first.pieces[1].x, 80.0);
    QVERIFY(first.pieces[1].segmentStart);
    for (qsizetype i = 1; i < pl.lines.size(); ++i) {
        QCOMPARE(pl.lines[i].start, 80.0);
        QCOMPARE(pl.lines[i].pieces.first().x, 80.0);
        QVERIFY(pl.lines[i].end <= 200.0);
    }
}

void TestLayout::wideLabelLeavesABlank()
{
    using fixtures::C;
    const Document doc = ParseDocument(fixtures::ResultsHeader() + C(u"N3") + u"תווית ארוכה"_s + C(u"J8") + C(u"N0")
                                       + u"ערך%"_s);
    const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.first(), doc, m_measure, Options(32000));
    QCOMPARE(pl.lines.size(), 1);
    // The label is 110 wide: the value starts one blank later, on a whole letter width.
    QCOMPARE(pl.lines[0].pieces[1].x, 120.0);
}

void TestLayout::breaksAtBlanksOnly()
{
    // A word longer than the line is not split; the blanks a line breaks at are dropped.
    const Document doc = ParseDocument(u"אאאאאאאאאאאאאאאאאאאאאאאאא בב  גג%"_s);
    LayoutOptions o = Options(32000);
    o.width = 100;
    const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.first(), doc, m_measure, o);
    QCOMPARE(pl.lines.size(), 2);
    const Run &run = doc.paragraphs.first().segments[0].runs[0];
    const LinePiece &a = pl.lines[0].pieces.first();
    QCOMPARE(run.text.mid(a.begin, a.end - a.begin), u"אאאאאאאאאאאאאאאאאאאאאאאאא"_s);
    const LinePiece &b = pl.lines[1].pieces.first();
    QCOMPARE(run.text.mid(b.begin, b.end - b.begin), u"בב  גג"_s);
}

void TestLayout::lazyHeights()
{
    const Document doc = ParseDocument(fixtures::ResultsDocument(500, 30));
    DocumentLayout layout(doc, m_measure, Options(5));
    const double estimated = layout.TotalHeight();
    QVERIFY(estimated > 0);
    for (int i = 0; i < layout.Count(); ++i)
        QVERIFY(!layout.IsLaidOut(i));
    // Laying out one paragraph fixes its height and moves everything below it.
    const int p = doc.sources[10].firstParagraph + 3;
    const double below = layout.Top(p + 1);
    const double estimate = layout.Height(p);
    const ParagraphLayout &pl = layout.At(p);
    QCOMPARE(layout.Height(p), pl.height);
    QCOMPARE(layout.Top(p + 1), below - estimate + pl.height);
    QCOMPARE(layout.ParagraphAt(layout.Top(p) + 1), p);
    layout.LayoutAll();
    double sum = 0;
    for (int i = 0; i < layout.Count(); ++i)
        sum += layout.At(i).height;
    QCOMPARE(layout.TotalHeight(), sum);
    QCOMPARE(layout.ParagraphAt(-5), 0);
    QCOMPARE(layout.ParagraphAt(sum + 100), layout.Count() - 1);
}


// A long extract finds its line boundaries a stretch at a time; its lines are the first
// lines of the whole passage, wherever a stretch ends: between the parts of a number, a
// quotation, brackets, dashes, runs of blanks, marks and the legacy layout's letters.
void TestLayout::longExtractsBreakAsWhole_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("lines");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u, %d lines", seed, int(seed % 3 == 0 ? 3 : 60)) << seed << (seed % 3 == 0 ? 3 : 60);
}

void TestLayout::longExtractsBreakAsWhole()
{
    QFETCH(quint32, seed);
    QFETCH(int, lines);
    const QStringList pieces = {u"אבגד"_s, u"ש\u05C1\u05B8"_s, u"abc"_s, u"1,234.5"_s, u"$"_s, u"+"_s, u"("_s,
                                u")"_s, u"\""_s, u"\u201C"_s, u"\u201D"_s, u"-"_s, u"\u2014"_s, u"/"_s,
                                u"\u00A0"_s, u"\u2026"_s, u"\u200B"_s, u"\u2060"_s, u"?"_s, u"!"_s,
                                u"\uF0C0\uF0E0"_s, u":"_s, u"'"_s, u"[12]"_s, u"\u05BE"_s};
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < 9000) {
        text += pieces.at(random.bounded(int(pieces.size())));
        const int blanks = random.bounded(10);
        text += QString(blanks < 6 ? 1 : blanks < 8 ? 0 : blanks - 6, u' ');
    }
    const Document doc
        = ParseDocument(fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר"_s, {}, text.trimmed()));
    LayoutOptions options = Options(lines);
    options.width = 600;
    const ParagraphLayout extract = LayoutParagraph(doc.paragraphs.last(), doc, m_measure, options);
    options.limitExtracts = false;
    const ParagraphLayout whole = LayoutParagraph(doc.paragraphs.last(), doc, m_measure, options);
    QVERIFY(extract.truncated);
    QCOMPARE(extract.lines.size(), lines);
    QVERIFY(whole.lines.size() > lines);
    // All but the last line, which leaves room for the sign.
    for (int l = 0; l + 1 < lines; ++l) {
        const LayoutLine &a = extract.lines[l], &b = whole.lines[l];
        QCOMPARE(a.pieces.size(), b.pieces.size());
        for (qsizetype k = 0; k < a.pieces.size(); ++k) {
            QCOMPARE(a.pieces[k].run, b.pieces[k].run);
            QCOMPARE(a.pieces[k].begin, b.pieces[k].begin);
            QCOMPARE(a.pieces[k].end, b.pieces[k].end);
        }
    }
}

// A reader of what a paragraph shows may skip its layout where the paragraph says it
// shows all its text at any width: at every width from a letter to the whole paragraph
// the layout then shows exactly that. Where it says no, some width shows less.
void TestLayout::showsAllAtAnyWidth_data()
{
    QTest::addColumn<QString>("segments");
    QTest::addColumn<bool>("extract");
    QTest::addColumn<bool>("all");
    QTest::newRow("label and value") << u"ספר/שו\"ת זכרון דרך שלום נחלת ציון"_s << false << true;
    QTest::newRow("runs of two styles") << u"ציון/דף |שנז| ע\"ב"_s << false << true;
    QTest::newRow("trailing blanks at the end") << u"ספר/אבג דהו  "_s << false << true;
    QTest::newRow("trailing blank run at the end") << u"ספר/אבג דהו| "_s << false << true;
    QTest::newRow("empty runs and segments") << u"|ספר|/|אבג דהו|/"_s << false << true;
    QTest::newRow("no-break space inside") << u"ספר/אבג \u00A0 דהו זחט"_s << false << true;
    QTest::newRow("only the number") << u"12."_s << false << true;
    QTest::newRow("blank before the next segment") << u"ספר /אבג דהו"_s << false << false;
    QTest::newRow("blank run before the next segment") << u"ספר| /אבג דהו"_s << false << false;
    QTest::newRow("segment starts with a blank") << u"ספר/ אבג דהו"_s << false << false;
    QTest::newRow("paragraph starts with a blank") << u" ספר/אבג"_s << false << false;
    QTest::newRow("a limited extract") << u"תמליל/אבג דהו"_s << true << false;
}

void TestLayout::showsAllAtAnyWidth()
{
    QFETCH(QString, segments);
    QFETCH(bool, extract);
    QFETCH(bool, all);
    Paragraph p = Segments(segments);
    p.extract = extract;
    const Document doc = OneSource(1);
    LayoutOptions options = Options(2);
    QCOMPARE(ShowsAllAtAnyWidth(p, options), all);
    const QStringList whole = AllText(p);
    bool differs = false;
    for (int width = 10; width <= 400; width += 5) {
        options.width = width;
        for (bool placeRuns : {false, true}) {
            options.placeRuns = placeRuns;
            const QStringList shown = Shown(p, LayoutParagraph(p, doc, m_measure, options));
            if (all)
                QCOMPARE(shown, whole);
            differs = differs || shown != whole;
        }
    }
    // Each refusal is needed: some width shows something else.
    if (!all && !extract)
        QVERIFY(differs);
}

QTEST_GUILESS_MAIN(TestLayout)
#include "test_layout.moc"
