/*
 * Checks the order of mixed Hebrew and Latin text, from the levels of single characters up to the
 * exported print text. The level and order tests compare ResolveLevels and OrderFromStartEdge with
 * literal tables. The wrap test lays a paragraph out, shapes each run of its lines with Centres
 * and compares what ShownOrder reads off with the same characters in the unbroken paragraph. The
 * last test takes a document through the parser and ExportDocument. Qt Test feeds a test from the
 * slot of the same name ending in _data, and the tests that read settings share one path in a
 * temporary directory.
 */
#include "FakeMeasure.h"
#include "Fixtures.h"
#include "richtext/Bidi.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "richtext/Layout.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"
#include "core/TextUtils.h"

#include <QTemporaryDir>
#include <QTest>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using namespace mavrelon::richtext;

namespace {

// Levels written as digits, one per character.
QString Digits(const QByteArray &levels)
{
    QString s;
    for (char l : levels)
        s += QChar(u'0' + l);
    return s;
}

// The horizontal middle of every character of a shaped one-line text, from its left.
QList<double> Centres(const QString &text, const QFont &font, bool rightToLeft)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough for any text here. A right-to-left line is set against the far right of this
    // width, so the positions are later taken relative to the left of the natural text.
    line.setLineWidth(1e6);
    layout.endLayout();
    // The glyphs of each character on their own: where the shaping put them.
    QList<double> centres;
    for (int i = 0; i < text.size(); ++i) {
        // Stays -1 when no glyph run has a visible box, as for a blank. ShownOrder leaves blanks
        // and marks out, so their values are never compared.
        double x = -1;
        for (const QGlyphRun &run : layout.glyphRuns(i, 1)) {
            const QRectF r = run.boundingRect();
            if (!r.isEmpty())
                x = r.center().x();
        }
        centres.append(x - line.naturalTextRect().left());
    }
    return centres;
}

// The characters that show (no blanks, no marks), left to right.
QString ShownOrder(const QString &text, const QList<int> &indexes, const QList<double> &x)
{
    // Here x is looked up by position in the text, not by place in the index list, so it must
    // cover the whole text even when only one line is asked for.
    QList<int> shown;
    for (int i : indexes) {
        if (!text.at(i).isSpace() && !text.at(i).isMark())
            shown.append(i);
    }
    std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) { return x[a] < x[b]; });
    QString out;
    for (int i : shown)
        out += text.at(i);
    return out;
}

} // namespace

class TestBidi final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Runs before the first test function, so the substitutions are in place before any text
        // is measured or shaped.
        InstallFontSubstitutions();
    }

    void levels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("levels");
        // The stop after R stands between Latin letters and takes their level 2; the last one has
        // only the paragraph's end after it and falls back to level 1.
        QTest::newRow("Latin with full stops inside Hebrew")
            << u"ראה R. Jacob."_s << true << u"1111222222221"_s;
        QTest::newRow("full stop at the end of Hebrew") << u"שלום."_s << true << u"11111"_s;
        QTest::newRow("number and its full stop") << u"1."_s << true << u"21"_s;
        // The percent sign joins the digits it touches at level 2, while the hyphen between a
        // Hebrew letter and a digit stays at 1.
        QTest::newRow("digits and percent inside Hebrew") << u"ב-50% מהם"_s << true << u"112221111"_s;
        // Hebrew comes before the brackets, so the pair keeps level 1 although its content is
        // Latin. In the next row Latin comes before them and the pair takes level 2.
        QTest::newRow("parentheses around Latin in Hebrew") << u"ראה (Jacob) שם"_s << true << u"11111222221111"_s;
        QTest::newRow("parentheses inside Latin") << u"שם R. (vol. 2) א"_s << true << u"1112222222222211"_s;
        QTest::newRow("Latin then digits") << u"א vol. 2, p. 13"_s << true << u"112222222222222"_s;
        // After Hebrew the comma and blank stay at level 1 and part the numbers, so 13 shows to
        // the left of 2. After Latin, as in the row above, the same characters all take level 2.
        QTest::newRow("Hebrew then digits with a comma") << u"עמ' 2, 13"_s << true << u"111121122"_s;
        // The closing slash has Latin before it and Hebrew after it, so it drops to level 1 and
        // shows at the left end of the address.
        QTest::newRow("URL inside Hebrew") << u"ראה https://a.org/x-1/ כאן"_s << true
                                           << u"11112222222222222222211111"_s;
        QTest::newRow("Hebrew inside a left-to-right paragraph") << u"see שלום."_s << false << u"000011110"_s;
        QTest::newRow("pointed letters") << u"שָׁלוֹם R"_s << true << u"111111112"_s;
        // A tab goes back to the paragraph's level even between two Latin words, so the words are
        // ordered separately on either side of it.
        QTest::newRow("tab at the paragraph level") << u"ab\tcd"_s << true << u"22122"_s;
    }
    void levels()
    {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, levels);
        QCOMPARE(Digits(ResolveLevels(text, rightToLeft)), levels);
    }

    void legacyLettersAreHebrew()
    {
        const QString pointed = core::ToMultimodeCodes(u"שָׁלוֹם"_s);
        // The Latin letter and blank fill positions 0 and 1, so the converted letters start at 2.
        // In a left-to-right paragraph, codes taken for Latin would give 0 there instead of 1.
        const QByteArray levels = ResolveLevels(u"R "_s + pointed, false);
        QCOMPARE(levels.at(0), char(0));
        for (qsizetype i = 2; i < levels.size(); ++i)
            QCOMPARE(levels.at(i), char(1));
        QVERIFY(DrawsRightToLeft(pointed, false));
    }

    void orderFromStartEdge_data()
    {
        QTest::addColumn<QList<int>>("levels");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("Hebrew only") << QList<int>{1, 1, 1} << true << QList<int>{0, 1, 2};
        QTest::newRow("Latin inside Hebrew") << QList<int>{1, 2, 2, 1} << true << QList<int>{0, 2, 1, 3};
        // Turning round the stretch at level 2 gives 0 1 3 2 4; turning round everything from
        // level 1 up then gives 0 4 2 3 1, read from the left edge. In a right-to-left paragraph
        // the result is read from the right edge.
        QTest::newRow("digits inside Hebrew inside Latin") << QList<int>{0, 1, 2, 2, 1} << false
                                                            << QList<int>{0, 4, 2, 3, 1};
    }
    void orderFromStartEdge()
    {
        QFETCH(QList<int>, levels);
        QFETCH(bool, rightToLeft);
        QFETCH(QList<int>, order);
        QCOMPARE(OrderFromStartEdge(levels, rightToLeft), order);
    }

    // Every line shows what the unbroken paragraph shows at that place: the characters of
    // a line, drawn run by run as the view and the printer draw them, come in the same
    // order as in the whole paragraph shaped on one line. The paragraph breaks right after
    // `breakAfter`; "|" separates runs of alternating styles (a marked name).
    void linesShowTheParagraphsOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("breakAfter");
        const QString responsa = u"ראה גם בספר Responsa of R. Jacob, vol. 2, p. 13"_s;
        // The stop ends its line here. Levels worked out from the line alone would move it to the
        // far side of the Latin; the paragraph's levels keep it beside the R.
        QTest::newRow("Latin sentence, full stop at the wrap") << responsa << u"R."_s;
        QTest::newRow("Latin sentence, wrap after its comma") << responsa << u"Jacob,"_s;
        const QString url = u"המקור בכתובת https://example.org/archive/and/on/1234567890/item-list ושם עוד"_s;
        QTest::newRow("URL across the wrap after a slash") << url << u"/and/"_s;
        QTest::newRow("URL across the wrap after a hyphen") << url << u"item-"_s;
        const QString percent = u"נמצא כי 50% מן השמות, ו-12.5% מן הכינויים (בערך) שונו"_s;
        QTest::newRow("digits and percent, wrap after the first") << percent << u"50%"_s;
        QTest::newRow("digits and percent, wrap before the second") << percent << u"השמות,"_s;
        const QString brackets = u"כך כתב בעל הספר (Sefer ha-Zikhronot, Worms) בשם רבותיו"_s;
        QTest::newRow("parentheses around Latin, wrap inside") << brackets << u"ha-Zikhronot,"_s;
        QTest::newRow("parentheses around Latin, wrap after") << brackets << u"Worms)"_s;
        const QString trailing = u"השם נזכר בקהילה הקדושה ורמייזא בשנת ת\"ק ונכתב Worms."_s;
        QTest::newRow("Hebrew paragraph with a trailing Latin word") << trailing << u"ורמייזא"_s;
        QTest::newRow("trailing Latin word alone on its line") << trailing << u"ונכתב"_s;
        const QString pointed = u"וְיִצְחָק בן R. Abraham ז\"ל, 3 (ג) שנים"_s;
        QTest::newRow("pointed word and Latin") << pointed << u"Abraham"_s;
        const QString marked = u"ראה Responsa of |Jacob| ben Isaac. שם, וגם |אברהם| (Abraham)."_s;
        QTest::newRow("marked Latin name, wrap after it") << marked << u"Jacob"_s;
        QTest::newRow("marked Hebrew name, wrap after it") << marked << u"אברהם"_s;
        // Taken alone, the marked run would resolve like digits after Hebrew and swap its two
        // numbers. Its order must come from the Latin before it in the paragraph, not from its own
        // text.
        QTest::newRow("marked digits inside Latin")
            << u"ראה בספר Responsa of R. Jacob, vol. |2, 13| ושם נזכר השם"_s << u"R."_s;
    }
    void linesShowTheParagraphsOrder()
    {
        QFETCH(QString, text);
        QFETCH(QString, breakAfter);
        // Built directly: a "%" of the text would end a paragraph of the markup.
        Document doc;
        Segment segment;
        QList<int> offsets;
        for (const QString &part : text.split(u'|')) {
            // Each run starts where the one before it ends; the new run is not appended yet, so
            // last() is still the previous one. For the marked Latin name the offsets are 0, 16
            // and 21.
            offsets.append(offsets.isEmpty() ? 0 : offsets.last() + int(segment.runs.last().text.size()));
            segment.runs.append(Run{part, int(segment.runs.size() % 2), int(segment.runs.size() % 2)});
        }
        doc.paragraphs.append(Paragraph{{segment}});
        // Only now do the offsets, counted without the bars, match positions in the text.
        text.remove(u'|');
        breakAfter.remove(u'|');
        const ViewStyles styles = ReadViewStyles(m_dir.filePath(u"s.ini"_s), doc.StyleKey(), ColorSection::Results);
        const ScreenMeasure measure(styles.fonts);
        // The first occurrence sets the wrap; a phrase that is missing would give a position of -1
        // and a meaningless head.
        QVERIFY(text.contains(breakAfter));
        QString head = text.left(text.indexOf(breakAfter) + breakAfter.size());
        LayoutOptions options;
        // The line is made just wide enough for the head, with one unit to spare for rounding.
        // Each run is measured in its own style: for the marked Latin name the head of 21
        // characters takes 16 from the first run and 5 from the second.
        options.width = 1;
        for (qsizetype r = 0, at = 0; r < segment.runs.size() && at < head.size(); ++r) {
            const QString piece = segment.runs[r].text.left(head.size() - at);
            options.width += measure.Width(piece, segment.runs[r].style);
            at += piece.size();
        }
        const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.first(), doc, measure, options);
        QVERIFY(pl.lines.size() >= 2);
        const LinePiece &lastOfFirst = pl.lines.first().pieces.last();
        // Makes sure the wrap fell exactly where the row asks, since a break elsewhere would leave
        // the intended case untested. The blank at the wrap is not part of the piece's end.
        QCOMPARE(offsets[lastOfFirst.run] + lastOfFirst.end, int(head.size()));

        // The whole paragraph in one face: the order does not depend on the sizes.
        const QList<double> whole = Centres(text, measure.Font(0), true);
        QString shownLines;
        for (const LayoutLine &line : pl.lines) {
            // Sized for the whole text, so that a line's positions share their indexes with those
            // of the unbroken paragraph.
            QList<double> x(text.size(), 0);
            QList<int> indexes;
            for (const LineRun &run : line.runs) {
                const int style = segment.runs[line.pieces[run.piece].run].style;
                // A line run points to its piece and the piece to its document run; begin and end
                // count from the start of that document run.
                const int start = offsets[line.pieces[run.piece].run] + run.begin;
                const QString runText = text.mid(start, run.end - run.begin);
                const QList<double> c = Centres(runText, measure.Font(style), run.rightToLeft);
                // The layout measures x from the right edge to the run's right side, while Centres
                // counts from the run's left. With a width of 100, a run 30 wide at x = 0 has its
                // left at 70.
                const double left = options.width - run.x - run.width;
                for (int i = 0; i < runText.size(); ++i) {
                    x[start + i] = left + c[i];
                    indexes.append(start + i);
                }
            }
            // Line runs come in display order; sorting brings the characters back to text order,
            // so that equal positions are settled alike on both sides.
            std::sort(indexes.begin(), indexes.end());
            const QString got = ShownOrder(text, indexes, x);
            QCOMPARE(got, ShownOrder(text, indexes, whole));
            // Only the number of characters is compared after the loop, because lines joined one
            // after another read differently from one long line. Blanks dropped at a wrap do not
            // count, as ShownOrder leaves them out.
            shownLines += got;
        }
        // Nothing was lost at the breaks.
        QCOMPARE(shownLines.size(), ShownOrder(text, [&] {
                     QList<int> all(text.size());
                     std::iota(all.begin(), all.end(), 0);
                     return all;
                 }(), whole).size());
    }

    // The print text carries the runs in the order they show from the right edge, so the
    // engine, placing them one after the other, prints what the screen shows.
    void printTextRunsInDisplayOrder()
    {
        const QString text = u"ראה גם בספר Responsa of R. Jacob, vol. 2, p. 13"_s;
        const Document doc = ParseDocument(fixtures::BibliographyDocument(text));
        ExportRequest request;
        request.kind = ExportKind::PrintText;
        request.settingsRoot = m_dir.filePath(u"s.ini"_s);
        // The recording printer's metrics: 18-point letters are 180 twips wide, two twips
        // a pixel; 28 letters fit, so the line breaks after "R.".
        const RecordingMetrics metrics;
        request.metrics = &metrics;
        // Half of 5040 twips, given in printer pixels. The text up to "R." has 26 characters, or
        // 4680 twips, and fits; with the next word it would have 33, or 5940.
        request.printWidth = 28 * 180 / 2;
        const QStringList items = ExportDocument(doc, request).split(u"\r\n"_s);
        const qsizetype first = items.indexOf(u"*HEBREW*"_s);
        QVERIFY(first > 0);
        QStringList line;
        // Gathers the items of the first line only, up to the next marker or the end of the
        // export.
        for (qsizetype i = first + 1; i < items.size() && items[i] != u"*HEBREW*"_s; ++i)
            line.append(items[i]);
        QCOMPARE(line.first(), u"00ראה גם בספר "_s);
        // The stop must stay in the Latin item; at the paragraph's level it would form a run of
        // its own.
        QCOMPARE(line.at(1), u"00Responsa of R."_s);
    }

private:
    QTemporaryDir m_dir;
};

// Creates the application object that fonts and text shaping need before any test runs.
QTEST_MAIN(TestBidi)
#include "test_bidi.moc"
