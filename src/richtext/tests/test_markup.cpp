#include "Fixtures.h"
#include "richtext/Markup.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::richtext;
using fixtures::C;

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
};

void TestMarkup::writerHeader()
{
    QCOMPARE(Header(2), fixtures::ResultsHeader());
    QCOMPARE(Code(u"N3"_s), QString(QChar(16)) + u"N3"_s + QChar(17));
    QCOMPARE(SourceNumber(12), QString(QChar(1)) + u"12"_s + QChar(2));
}

void TestMarkup::resultsDocument()
{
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
    QCOMPARE(doc.sources[0].number, u"1"_s);
    QCOMPARE(doc.sources[0].firstParagraph, 0);
    QCOMPARE(doc.sources[0].paragraphCount, 4);
    QCOMPARE(doc.sources[1].firstParagraph, 4);
    QCOMPARE(doc.sources[1].paragraphCount, 3);

    const Paragraph &number = doc.paragraphs[0];
    QVERIFY(number.numberLine);
    QCOMPARE(number.PlainText(), u"1."_s);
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

    QCOMPARE(doc.paragraphs[2].PlainText(), u"ציוןדף ב"_s);
    for (int i = 0; i < doc.paragraphs.size(); ++i)
        QCOMPARE(doc.paragraphs[i].extract, i == 3 || i == 6);
    QCOMPARE(doc.paragraphs[6].segments[1].runs[0].text, u"טקסט שני"_s);
}

void TestMarkup::markedNameRuns()
{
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
    QCOMPARE(doc.paragraphs.size(), 4);
    QCOMPARE(doc.paragraphs[1].segments.size(), 2);   // the place line, ended by "#"
    QCOMPARE(doc.paragraphs[2].segments[0].column, 0); // "J0" before the text part
    QCOMPARE(doc.paragraphs[2].PlainText(), u" שורה א "_s);
    QCOMPARE(doc.paragraphs[3].PlainText(), u" שורה ב"_s);
    for (const Paragraph &p : doc.paragraphs)
        QVERIFY(!p.extract);

    // An empty citation: the place line is "%" alone, an empty paragraph.
    const Document noPlace = ParseDocument(fixtures::ExtractDocument(u"ספר"_s, QString(), u"טקסט"_s));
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
    QVERIFY(ParseDocument(fixtures::BibliographyDocument(QString())).paragraphs.isEmpty());
}

void TestMarkup::broken_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QStringList>("paragraphs");
    const QString h = fixtures::ResultsHeader();
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("header only") << h << QStringList();
    QTest::newRow("no header") << u"אבג%דה"_s << QStringList{u"אבג"_s, u"דה"_s};
    QTest::newRow("unknown codes ignored")
        << h + C(u"X9") + u"א"_s + C(u"N7") + C(u"C5") + C(u"J3") + C(u"N") + u"ב%"_s << QStringList{u"אב"_s};
    QTest::newRow("unclosed block ends at the end") << h + u"אב"_s + QChar(16) + u"N0 גד%הו"_s << QStringList{u"אב"_s};
    QTest::newRow("opener inside a block") << h + QChar(16) + u"N0"_s + C(u"N1") + u"א%"_s << QStringList{u"א"_s};
    QTest::newRow("stray closer dropped") << h + u"א"_s + QChar(17) + u"ב%"_s << QStringList{u"אב"_s};
    QTest::newRow("control characters dropped")
        << h + u"א"_s + QChar(3) + QChar(27) + QChar(127) + u"ב%"_s << QStringList{u"אב"_s};
    QTest::newRow("line breaks are blanks") << h + u"א\r\nב\nג\tד%"_s << QStringList{u"א ב ג ד"_s};
    QTest::newRow("number close without open") << h + QChar(2) + u"א%"_s << QStringList{u"א"_s};
    QTest::newRow("number never closed") << h + QChar(1) + u"12%ב"_s << QStringList{u"12"_s, u"ב"_s};
    QTest::newRow("second General block is a code") << h + C(u"GeneralT0;") + u"א%"_s << QStringList{u"א"_s};
    QTest::newRow("header without fields") << C(u"General") + u"א#ב"_s << QStringList{u"א#ב"_s};
}

void TestMarkup::broken()
{
    QFETCH(QString, markup);
    QFETCH(QStringList, paragraphs);
    const Document doc = ParseDocument(markup);
    QStringList got;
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
        QCOMPARE(s.paragraphCount, i % 2 == 0 ? 4 : 3);
        for (int p = s.firstParagraph; p < s.firstParagraph + s.paragraphCount; ++p)
            QCOMPARE(doc.paragraphs[p].source, i);
        QVERIFY(doc.paragraphs[s.firstParagraph + s.paragraphCount - 1].extract);
    }
    // The header's T decides whether the last paragraph is an extract.
    QString plain = fixtures::ResultsDocument(2, 5);
    plain.replace(u"GeneralT2;"_s, u"GeneralT0;"_s);
    const Document t0 = ParseDocument(plain);
    QCOMPARE(t0.sources.size(), 2);
    for (const Paragraph &p : t0.paragraphs)
        QVERIFY(!p.extract);
}

QTEST_GUILESS_MAIN(TestMarkup)
#include "test_markup.moc"
