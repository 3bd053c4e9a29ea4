/*
 * Holds the markup parser to exact results: small markup strings, well formed or broken, are
 * parsed and their paragraphs, sources and header compared with literals. The whole parse by
 * ParseDocument is checked that way first, and then serves as the yardstick for MarkupReader,
 * which gets the same markup in pieces. With the reader the order is feed, take, and after the
 * last piece finish and take once more. Describe turns paragraphs into strings for these
 * comparisons, so style, colour, column and source are compared along with the text.
 */
#include "Fixtures.h"
#include "richtext/Markup.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::richtext;
using fixtures::C;

// Qt Test runs the private slots by name: a slot X_data fills the table first, then X runs once
// for each row and fetches its columns. A renamed test therefore needs its data slot renamed with
// it. The tests share no fields, so none depends on another having run.
class TestMarkup final : public QObject
{
    Q_OBJECT

private slots:
    void writerHeader();
    void resultsDocument();
    void markedNameRuns();
    void extractDocument();
    void bibliographyDocument();
    void broken_data();
    void broken();
    void sourceNumbering();
    void readerAsParse_data();
    void readerAsParse();
    void recycledAsFresh_data();
    void recycledAsFresh();
    void runs_data();
    void runs();
    void colorCodes_data();
    void colorCodes();
    void codeNumbers_data();
    void codeNumbers();
};

namespace {

// A paragraph in words, so that a difference shows where it is.
QString Describe(const Paragraph &p)
{
    // The form is "source flags |column [style/color text]", as in "-1 |0 [0/0 אבגד]" for a
    // paragraph outside any source. The rows of runs_data spell out such strings, so a change of
    // the form here must be made there too.
    QString out = QString::number(p.source) + (p.numberLine ? u" number"_s : QString())
        + (p.extract ? u" extract"_s : QString());
    for (const Segment &seg : p.segments) {
        // Written before the runs, so that a segment without runs still shows in the comparison.
        out += u" |"_s + QString::number(seg.column);
        for (const Run &run : seg.runs)
            out += u" ["_s + QString::number(run.style) + u'/' + QString::number(run.color) + u' ' + run.text + u']';
    }
    return out;
}

// One string for each paragraph: a failed comparison of two lists then names the index of the
// first that differs.
QStringList Describe(const QList<Paragraph> &ps)
{
    QStringList out;
    for (const Paragraph &p : ps)
        out.append(Describe(p));
    return out;
}

QStringList DescribeSources(const Document &doc)
{
    QStringList out;
    // firstParagraph counts from the start of the document. The reader must keep that count
    // although its finished paragraphs are taken away between pieces, which readerAsParse checks
    // through this string.
    for (const SourceInfo &s : doc.sources)
        out.append(QString::number(s.firstParagraph) + u' ' + QString::number(s.paragraphCount) + u' ' + s.number);
    return out;
}

} // namespace

void TestMarkup::writerHeader()
{
    // Ties the fixtures to the real writer: the other tests parse the fixture's header, which has
    // to be the one the program writes.
    QCOMPARE(Header(2), fixtures::ResultsHeader());
    // A code stands between characters 16 and 17, a source number between 1 and 2. The broken rows
    // below place these characters singly to leave blocks open or closed twice.
    QCOMPARE(Code(u"N3"_s), QString(QChar(16)) + u"N3"_s + QChar(17));
    QCOMPARE(SourceNumber(12), QString(QChar(1)) + u"12"_s + QChar(2));
}

void TestMarkup::resultsDocument()
{
    // The first source has a place and gives four paragraphs: number, book, place, extract. The
    // second has none and gives three, so there are seven in all and the second source starts at
    // paragraph 4.
    const QString markup = fixtures::ResultsHeader()
        + fixtures::SourceBlock(1, u"ספר א"_s, u"דף ב"_s, u"טקסט ראשון"_s)
        + fixtures::SourceBlock(2, u"ספר ב"_s, QString(), u"טקסט שני"_s);
    const Document doc = ParseDocument(markup);
    QVERIFY(doc.header.present);
    QCOMPARE(doc.header.type, 2);
    QVERIFY(doc.Numbered());
    QCOMPARE(doc.header.paragraphSpace, 3);
    QCOMPARE(doc.header.paragraphMarks, u"%#"_s);
    QCOMPARE(doc.StyleKey(), u"DataBases\\Velmora"_s);
    QVERIFY(doc.header.rightToLeft);

    QCOMPARE(doc.paragraphs.size(), 7);
    QCOMPARE(doc.sources.size(), 2);
    // The source keeps the bare number, without the dot that its number line shows below.
    QCOMPARE(doc.sources[0].number, u"1"_s);
    QCOMPARE(doc.sources[0].firstParagraph, 0);
    QCOMPARE(doc.sources[0].paragraphCount, 4);
    QCOMPARE(doc.sources[1].firstParagraph, 4);
    QCOMPARE(doc.sources[1].paragraphCount, 3);

    const Paragraph &number = doc.paragraphs[0];
    QVERIFY(number.numberLine);
    QCOMPARE(number.PlainText(), u"1."_s);
    // The number gets a style and colour of its own, apart from those that N and C codes set for
    // other text.
    QCOMPARE(number.segments[0].runs[0].style, NumberStyle);
    QCOMPARE(number.segments[0].runs[0].color, NumberColor);

    // The book line: the label at the start edge, the value in the value column.
    const Paragraph &book = doc.paragraphs[1];
    QCOMPARE(book.source, 0);
    QCOMPARE(book.segments.size(), 2);
    QCOMPARE(book.segments[0].column, 0);
    QCOMPARE(book.segments[0].runs[0].text, u"ספר"_s);
    QCOMPARE(book.segments[0].runs[0].style, 3);
    QCOMPARE(book.segments[0].runs[0].color, 3);
    QCOMPARE(book.segments[1].column, ValueColumn);
    QCOMPARE(book.segments[1].runs[0].text, u"ספר א"_s);
    QCOMPARE(book.segments[1].runs[0].style, 0);
    QCOMPARE(book.segments[1].runs[0].color, 0);

    // PlainText joins the segments with nothing between them, so label and value run together.
    QCOMPARE(doc.paragraphs[2].PlainText(), u"ציוןדף ב"_s);
    // Checks both ways: the last paragraph of each source is an extract, and no other is.
    for (int i = 0; i < doc.paragraphs.size(); ++i)
        QCOMPARE(doc.paragraphs[i].extract, i == 3 || i == 6);
    QCOMPARE(doc.paragraphs[6].segments[1].runs[0].text, u"טקסט שני"_s);
}

void TestMarkup::markedNameRuns()
{
    // Two codes in a row with no text between them make no empty run: colour and style both change
    // before the name, yet the text falls into three runs, not five.
    const QString text = u"ראו "_s + C(u"C1") + C(u"N1") + u"אברהם"_s + C(u"N0") + C(u"C0") + u" כאן"_s;
    const Document doc = ParseDocument(fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ס"_s, {}, text));
    const QList<Run> &runs = doc.paragraphs.last().segments.last().runs;
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs[0].text, u"ראו "_s);
    QCOMPARE(runs[1].text, u"אברהם"_s);
    QCOMPARE(runs[1].style, 1);
    QCOMPARE(runs[1].color, 1);
    QCOMPARE(runs[2].text, u" כאן"_s);
    QCOMPARE(runs[2].style, 0);
    QCOMPARE(runs[2].color, 0);
}

void TestMarkup::extractDocument()
{
    // Full-text mode: blank + line per file line, "#" for an empty line.
    const Document doc = ParseDocument(fixtures::ExtractDocument(u"ספר"_s, u"דף ג"_s, u" שורה א # שורה ב"_s));
    QCOMPARE(doc.header.type, 0);
    QVERIFY(!doc.Numbered());
    QVERIFY(doc.sources.isEmpty());
    // Book, place, and the text split in two at its "#", which ends a paragraph just as "%" does
    // under this header.
    QCOMPARE(doc.paragraphs.size(), 4);
    QCOMPARE(doc.paragraphs[1].segments.size(), 2);   // the place line, ended by "#"
    QCOMPARE(doc.paragraphs[2].segments[0].column, 0); // "J0" before the text part
    // The blanks on both sides of the mark are kept: one ends this paragraph, the other begins the
    // next.
    QCOMPARE(doc.paragraphs[2].PlainText(), u" שורה א "_s);
    QCOMPARE(doc.paragraphs[3].PlainText(), u" שורה ב"_s);
    for (const Paragraph &p : doc.paragraphs)
        QVERIFY(!p.extract);

    // An empty citation: the place line is "%" alone, an empty paragraph.
    const Document noPlace = ParseDocument(fixtures::ExtractDocument(u"ספר"_s, QString(), u"טקסט"_s));
    // The empty paragraph is kept and counted, so the text still comes third.
    QCOMPARE(noPlace.paragraphs.size(), 3);
    QVERIFY(noPlace.paragraphs[1].IsEmpty());
    QCOMPARE(noPlace.paragraphs[2].PlainText(), u"טקסט"_s);
}

void TestMarkup::bibliographyDocument()
{
    const Document doc = ParseDocument(fixtures::BibliographyDocument(u"נדפס בווינה, תרמ\"ב"_s));
    QCOMPARE(doc.paragraphs.size(), 1);
    QCOMPARE(doc.paragraphs[0].PlainText(), u"נדפס בווינה, תרמ\"ב"_s);
    QCOMPARE(doc.paragraphs[0].segments[0].runs[0].style, 0);
    // Nothing to show gives no paragraph at all, unlike the lone "%" of an empty citation, which
    // gives an empty one.
    QVERIFY(ParseDocument(fixtures::BibliographyDocument(QString())).paragraphs.isEmpty());
}

void TestMarkup::broken_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("paragraphs");
    const QString h = fixtures::ResultsHeader();
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("header only") << h << QStringList();
    // Without a header "%" still ends a paragraph, and text after the last mark becomes a
    // paragraph without one.
    QTest::newRow("no header") << u"אבג%דה"_s << QStringList{u"אבג"_s, u"דה"_s};
    // An unknown letter, numbers outside the known values and an N without a number: each block
    // vanishes whole, and the text on its two sides joins.
    QTest::newRow("unknown codes ignored")
        << h + C(u"X9") + u"א"_s + C(u"N7") + C(u"C5") + C(u"J3") + C(u"N") + u"ב%"_s << QStringList{u"אב"_s};
    // Everything after the opener belongs to the code, the "%" included, so "גד" and "הו" are
    // lost, while the text before it still comes out as a paragraph.
    QTest::newRow("unclosed block ends at the end") << h + u"אב"_s + QChar(16) + u"N0 גד%הו"_s << QStringList{u"אב"_s};
    // The second opener drops what the first had gathered and starts a new code.
    QTest::newRow("opener inside a block") << h + QChar(16) + u"N0"_s + C(u"N1") + u"א%"_s << QStringList{u"א"_s};
    QTest::newRow("stray closer dropped") << h + u"א"_s + QChar(17) + u"ב%"_s << QStringList{u"אב"_s};
    // Dropped without a trace: no blank takes their place.
    QTest::newRow("control characters dropped")
        << h + u"א"_s + QChar(3) + QChar(27) + QChar(127) + u"ב%"_s << QStringList{u"אב"_s};
    // CR and LF together make one blank, not two; a lone LF or a tab makes one each.
    QTest::newRow("line breaks are blanks") << h + u"א\r\nב\nג\tד%"_s << QStringList{u"א ב ג ד"_s};
    QTest::newRow("number close without open") << h + QChar(2) + u"א%"_s << QStringList{u"א"_s};
    // The paragraph mark ends the open number as well, so the text after it is ordinary again.
    QTest::newRow("number never closed") << h + QChar(1) + u"12%ב"_s << QStringList{u"12"_s, u"ב"_s};
    QTest::newRow("second General block is a code") << h + C(u"GeneralT0;") + u"א%"_s << QStringList{u"א"_s};
    // A header that names no marks leaves "#" as plain text, where the full header's "%#" would
    // split here.
    QTest::newRow("header without fields") << C(u"General") + u"א#ב"_s << QStringList{u"א#ב"_s};
}

void TestMarkup::broken()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, paragraphs);
    const Document doc = ParseDocument(markup);
    QStringList got;
    // Text alone is compared: these rows say nothing of the style or colour that a broken code
    // leaves.
    for (const Paragraph &p : doc.paragraphs)
        got.append(p.PlainText());
    QCOMPARE(got, paragraphs);
}

void TestMarkup::sourceNumbering()
{
    const Document doc = ParseDocument(fixtures::ResultsDocument(12, 5));
    QCOMPARE(doc.sources.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(doc.sources[i].number, QString::number(i + 1));
        const SourceInfo &s = doc.sources[i];
        // The fixture gives a place to every other source, beginning with the first: four
        // paragraphs with it, three without.
        QCOMPARE(s.paragraphCount, i % 2 == 0 ? 4 : 3);
        // The link holds in both directions: the source's range covers these paragraphs, and each
        // of them names the source.
        for (int p = s.firstParagraph; p < s.firstParagraph + s.paragraphCount; ++p)
            QCOMPARE(doc.paragraphs[p].source, i);
        QVERIFY(doc.paragraphs[s.firstParagraph + s.paragraphCount - 1].extract);
    }
    // The header's T decides whether the last paragraph is an extract.
    QString plain = fixtures::ResultsDocument(2, 5);
    // Should the fixture's header ever be spelled otherwise, nothing would be replaced and the
    // extract check below would fail, so the change can't go unnoticed.
    plain.replace(u"GeneralT2;"_s, u"GeneralT0;"_s);
    const Document t0 = ParseDocument(plain);
    // Sources come from the number codes and not from T, so both are still there.
    QCOMPARE(t0.sources.size(), 2);
    for (const Paragraph &p : t0.paragraphs)
        QVERIFY(!p.extract);
}

// The reader gives the paragraphs, sources and header that the whole parse gives, for
// the markup cut into pieces anywhere: inside a code, between CR and LF, inside a number.
void TestMarkup::readerAsParse_data()
{
    QTest::addColumn<QString>("markup");
    // The CR LF inside the extract is what a step of 1 cuts in two: the reader must still make one
    // blank of it.
    const QString two = fixtures::ResultsHeader() + fixtures::SourceBlock(1, u"ספר א"_s, u"דף ב"_s, u"שורה\r\nשנייה"_s)
        + fixtures::SourceBlock(2, u"ספר ב"_s, QString(), fixtures::MarkedText(30));
    QTest::newRow("empty") << QString();
    QTest::newRow("header only") << fixtures::ResultsHeader();
    QTest::newRow("two sources") << two;
    // Without its closing "%" the last paragraph is still open when the markup ends, so it is
    // Finish that completes it.
    QTest::newRow("one source, no end mark") << two.chopped(1);
    QTest::newRow("a plain document") << Header(0) + C(u"N0") + u"אחת%שתיים#שלוש"_s;
    QTest::newRow("text before the header") << u"אחת%"_s + fixtures::ResultsHeader() + SourceNumber(1) + u"x%"_s;
    QTest::newRow("two numbers in a paragraph") << fixtures::ResultsHeader() + SourceNumber(1) + SourceNumber(2)
            + u"ab%cd%"_s;
    QTest::newRow("a code never closed") << fixtures::ResultsHeader() + SourceNumber(1) + u"ab"_s + QChar(16)
            + u"C1"_s;
    QTest::newRow("a direction code late") << fixtures::ResultsHeader() + u"ab%"_s + C(u"L0") + u"cd%"_s;
    QTest::newRow("ends with CR") << fixtures::ResultsHeader() + SourceNumber(1) + u"ab\r"_s;
}

void TestMarkup::readerAsParse()
{
    QFETCH(QString, markup);
    const Document whole = ParseDocument(markup);
    // A step of 1 cuts at every place there is, 2 and 7 shift the cuts against the codes, and the
    // last step, longer than the markup, feeds it in one piece. Empty markup is never fed at all:
    // it goes straight to Finish.
    for (qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(7), markup.size() + 1}) {
        MarkupReader reader;
        QList<Paragraph> taken;
        for (qsizetype at = 0; at < markup.size(); at += step) {
            reader.Feed(QStringView(markup).mid(at, step));
            taken += reader.TakeParagraphs();
        }
        // Ends the paragraph still open; without the second take after it, text that has no end
        // mark would be missing.
        reader.Finish();
        taken += reader.TakeParagraphs();
        QCOMPARE(Describe(taken), Describe(whole.paragraphs));
        QCOMPARE(DescribeSources(reader.document()), DescribeSources(whole));
        QCOMPARE(reader.document().header.rightToLeft, whole.header.rightToLeft);
        QCOMPARE(reader.document().header.type, whole.header.type);
        QCOMPARE(reader.document().StyleKey(), whole.StyleKey());
        // Taking moves the paragraphs out of the reader's document, while its sources and header
        // stay for the comparisons above.
        QVERIFY(reader.document().paragraphs.isEmpty());
    }
}

// Paragraphs given back to the reader change nothing of those it makes next: not a
// longer or shorter text left in a string taken up again, a list's old runs or segments,
// nor a string still shared elsewhere, which is not written over.
void TestMarkup::recycledAsFresh_data()
{
    QTest::addColumn<QString>("markup");
    const QString h = Header(0);
    QTest::newRow("results") << fixtures::ResultsDocument(12, 40);
    // Three segments in each paragraph, the last of them opened by "J0" just before the mark and
    // left without text.
    QTest::newRow("short runs after long ones")
        << h + QString(u"א"_s + C(u"N5") + u"ב"_s + C(u"J8") + u"ג"_s + C(u"J0") + u"%"_s).repeated(40);
    QTest::newRow("a run taken up again") << h + QString(u"אב"_s + C(u"N1") + C(u"N0") + u"גד"_s + u"%"_s).repeated(30);
    // The first run is 450 characters, 90 times five, and is followed by a run of one: a string
    // taken up again must shrink as well as grow.
    QTest::newRow("long runs") << h + QString(QString(u"מילה "_s).repeated(90) + C(u"N2") + u"x%"_s).repeated(10);
    QTest::newRow("empty paragraphs and numbers") << fixtures::ResultsHeader()
            + QString(SourceNumber(1) + u"%%"_s + C(u"J8") + u"%ab%"_s).repeated(20);
}

void TestMarkup::recycledAsFresh()
{
    QFETCH(QString, markup);
    // The yardstick comes from a plain parse, with no spares involved.
    const QStringList fresh = Describe(ParseDocument(markup).paragraphs);
    // Spares of another shape first: long texts, many runs, three segments.
    const QString donor = fixtures::ResultsDocument(6, 120)
        + QString(C(u"J8") + u"x"_s + C(u"N1") + u"y"_s + C(u"J0") + QString(u"z"_s).repeated(300) + u"%"_s).repeated(8);
    QList<Paragraph> donorParagraphs = ParseDocument(donor).paragraphs;
    std::vector<Paragraph> spent(donorParagraphs.begin(), donorParagraphs.end());
    donorParagraphs.clear();
    for (qsizetype step : {qsizetype(1), qsizetype(5), qsizetype(64)}) {
        MarkupReader reader;
        // A fresh copy for each step, as Recycle empties the vector it is given. Qt strings share
        // their data when copied, so these spares are still in use by spent, which has to stay as
        // it was for the next step.
        std::vector<Paragraph> given = spent;
        reader.Recycle(given);
        QVERIFY(given.empty());
        QStringList taken;
        QList<QString> held;  // some texts still in use elsewhere while their runs come back
        QStringList said;     // what those said, in strings of their own
        auto take = [&] {
            std::vector<Paragraph> ps;
            reader.TakeParagraphs(ps);
            taken += Describe(QList<Paragraph>(ps.begin(), ps.end()));
            // Every third paragraph, from the first of each take. In the row of short runs a
            // paragraph is 16 characters, so a piece of 64 brings about four: the texts of 0 and 3
            // are held, those of 1 and 2 come back free. Both kinds of spare are thus tried.
            for (size_t k = 0; k < ps.size(); k += 3) {
                for (const Segment &seg : ps[k].segments) {
                    for (const Run &run : seg.runs) {
                        held.append(run.text);
                        // Built from the characters, so it has its own memory; a plain copy would
                        // share the string and change along with it, and the comparison at the end
                        // would prove nothing.
                        said.append(QString(run.text.constData(), run.text.size()));
                    }
                }
            }
            // Given back before the next piece is fed, so that later paragraphs can be made from
            // earlier ones of the same markup.
            reader.Recycle(ps);
            QVERIFY(ps.empty());
        };
        for (qsizetype at = 0; at < markup.size(); at += step) {
            reader.Feed(QStringView(markup).mid(at, step));
            take();
        }
        reader.Finish();
        take();
        QCOMPARE(taken, fresh);
        QCOMPARE(QStringList(held), said);
    }
}

// Where one run ends and the next begins: text joins the run before it while the style
// and colour are those it was read with, whatever codes came between.
void TestMarkup::runs_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("paragraphs");
    const QString h = Header(0);
    // Style and colour are back at 0/0 when the next letter is read, so the four letters are one
    // run.
    QTest::newRow("codes that change nothing")
        << h + u"אב"_s + C(u"N1") + C(u"N0") + C(u"C0") + u"גד%"_s << QStringList{u"-1 |0 [0/0 אבגד]"_s};
    QTest::newRow("a style and back") << h + u"א"_s + C(u"N1") + u"ב"_s + C(u"N0") + u"ג%"_s
                                      << QStringList{u"-1 |0 [0/0 א] [1/0 ב] [0/0 ג]"_s};
    QTest::newRow("line breaks inside a run") << h + C(u"C2") + u"א\r\nב\tג\rד%"_s
                                              << QStringList{u"-1 |0 [0/2 א ב ג ד]"_s};
    // Style and colour are 0/0 throughout: it is the column code alone that divides the text.
    QTest::newRow("a column starts a segment, not a run of the one before")
        << h + u"א"_s + C(u"J8") + u"ב"_s + C(u"J0") + u"ג%ד"_s
        << QStringList{u"-1 |0 [0/0 א] |8 [0/0 ב] |0 [0/0 ג]"_s, u"-1 |0 [0/0 ד]"_s};
    QTest::newRow("many runs") << h + QString(u"א"_s + C(u"N5") + u"ב"_s + C(u"N0")).repeated(6) + u"%"_s
                               << QStringList{u"-1 |0"_s + u" [0/0 א] [5/0 ב]"_s.repeated(6)};
    // In the P field each mark is followed by "^", so both "%" and U+05F3 end a paragraph here.
    // The style is not reset by the mark: the second paragraph begins in style 1.
    QTest::newRow("a paragraph mark beyond ASCII")
        << C(u"GeneralT0;P%^\u05F3^;") + u"א"_s + C(u"N1") + u"ב\u05F3ג"_s
        << QStringList{u"-1 |0 [0/0 א] [1/0 ב]"_s, u"-1 |0 [1/0 ג]"_s};
}

void TestMarkup::runs()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, paragraphs);
    QCOMPARE(Describe(ParseDocument(markup).paragraphs), paragraphs);
    // Read a character at a time, a run goes on across the pieces.
    MarkupReader reader;
    QList<Paragraph> taken;
    for (qsizetype at = 0; at < markup.size(); ++at) {
        reader.Feed(QStringView(markup).mid(at, 1));
        // Takes finished paragraphs only: the open one must stay with the reader, or a run would
        // be cut at each character.
        taken += reader.TakeParagraphs();
    }
    reader.Finish();
    taken += reader.TakeParagraphs();
    QCOMPARE(Describe(taken), paragraphs);
}

void TestMarkup::colorCodes_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<quint32>("colors");
    QTest::newRow("none") << u"אב"_s << 0u;
    // Bit n stands for colour n: 0, 1, 3 and 8 give 1 + 2 + 8 + 256 = 267.
    QTest::newRow("a source") << fixtures::SourceBlock(1, u"א"_s, u"ב"_s, fixtures::MarkedText(3))
                              << quint32(1 << 0 | 1 << 1 | 1 << 3 | 1 << 8);
    // A number that is no colour, a sign, no number, a style code, and a C that isn't the first
    // letter of its block: none sets a bit.
    QTest::newRow("not colours") << C(u"C5") + C(u"C+1") + C(u"C") + C(u"N2") + C(u"GeneralC4") << 0u;
    QTest::newRow("an opener starts afresh") << QChar(16) + u"N1"_s + C(u"C4") << quint32(1 << 4);
    // The end of the markup closes the block, so its colour counts.
    QTest::newRow("never closed") << QChar(16) + u"C2"_s << quint32(1 << 2);
}

void TestMarkup::colorCodes()
{
    QFETCH(QString, markup);
    QFETCH(quint32, colors);
    QCOMPARE(ColorCodes(markup), colors);
}

// How the number of a code is read: digits, with the forms a general conversion takes
// (blanks around it, leading zeros) and those it refuses (signs, letters, too large).
void TestMarkup::codeNumbers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("style");
    QTest::newRow("one digit") << u"N3"_s << 3;
    // 8 is taken while 7, below, is not: the check is no plain upper limit.
    QTest::newRow("number style") << u"N8"_s << 8;
    QTest::newRow("leading zeros") << u"N0003"_s << 3;
    QTest::newRow("five digits") << u"N00005"_s << 5;
    QTest::newRow("out of range") << u"N7"_s << 0;
    QTest::newRow("two digits out of range") << u"N12"_s << 0;
    QTest::newRow("plus sign") << u"N+3"_s << 0;
    QTest::newRow("minus zero") << u"N-0"_s << 0;
    QTest::newRow("letter after") << u"N3x"_s << 0;
    // For blanks and other digits the expected value is what QString::toInt itself gives, so these
    // rows hold the parser to Qt's conversion and not to a number written here.
    QTest::newRow("blank before") << u"N 3"_s << QString(u" 3"_s).toInt();
    QTest::newRow("blank after") << u"N3 "_s << QString(u"3 "_s).toInt();
    QTest::newRow("Arabic-Indic digit") << u"N\u0663"_s << QString(u"\u0663"_s).toInt();
    QTest::newRow("too large") << u"N99999999999"_s << 0;
}

void TestMarkup::codeNumbers()
{
    QFETCH(QString, code);
    QFETCH(int, style);
    // One letter after the code shows the style it left. A refused code leaves the starting style
    // 0, so "N3x" gives 0 and not the 3 it begins with.
    const Document doc = ParseDocument(fixtures::ResultsHeader() + Code(code) + u"א%"_s);
    QCOMPARE(doc.paragraphs.size(), 1);
    QCOMPARE(doc.paragraphs[0].segments[0].runs[0].style, style);
}

// Needs no display, as only strings are parsed. The moc file is included because the Q_OBJECT
// class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestMarkup)
#include "test_markup.moc"

