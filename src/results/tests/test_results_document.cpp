/*
 * Pins down, character for character, the markup that BuildResultsDocument() makes from a record
 * set. Small helpers spell out the expected header and the number, book, place and text lines, and
 * the tests join them in document order and compare. The rest covers marking of selected names,
 * removal of reserved characters, and the count line. A change to the markup has to be made in
 * these helpers as well.
 */
#include "data/DataSource.h"
#include "results/ResultsDocument.h"

#include <QTest>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

const QString O = QString(QChar(char16_t(16)));
const QString C = QString(QChar(char16_t(17)));
// Wraps a code between characters 16 and 17, which set it apart from shown text: B("C1") is
// character 16, "C1", character 17.
QString B(const QString &code) { return O + code + C; }

// Must stay below O and C: constants in one source file are initialised from top to bottom, and
// this one is built from them.
const QString Header = B(u"GeneralT2;S3;P%^#^;HVelmora;EVelmora;L1;"_s) + B(u"A1"_s) + B(u"L1"_s);

// The number stands between characters 1 and 2, followed by a full stop; the "%" ends the line, as
// it does in the other helpers.
QString NumberLine(int n)
{
    return B(u"J0"_s) + B(u"C8"_s) + B(u"N8"_s) + QChar(char16_t(1)) + QString::number(n) + QChar(char16_t(2))
        + u".%"_s;
}
QString BookLine(const QString &name)
{
    return B(u"C3"_s) + B(u"N3"_s) + u"ספר"_s + B(u"J8"_s) + B(u"N0"_s) + B(u"C0"_s) + name + u'%';
}
// With an empty string this still gives the label and the closing "%", which is what a null
// citation produces.
QString PlaceLine(const QString &place)
{
    return B(u"C3"_s) + B(u"N3"_s) + B(u"J0"_s) + u"ציון"_s + B(u"J8"_s) + B(u"N0"_s) + B(u"C0"_s) + place + u'%';
}
QString TextLine(const QString &text)
{
    return B(u"C3"_s) + B(u"N3"_s) + B(u"J0"_s) + u"תמליל"_s + B(u"J8"_s) + B(u"N0"_s) + B(u"C0"_s) + text + u'%';
}

// A record set of sources with the query's columns; each row: book, place, text.
data::Recordset Sources(const QList<QVariantList> &rows)
{
    const QStringList fields{u"Num"_s, u"Point_To_Place"_s, u"File_Name"_s, u"Text"_s, u"Name"_s,
                             u"SugSefer"_s, u"Author"_s, u"EzorSefer"_s, u"Bibliographic"_s};
    QVector<QVariantList> full;
    int num = 1;
    // Puts book, place and text into the query's column order and numbers the rows from 1. value()
    // gives a null QVariant for a missing item, so a short row is allowed.
    for (const QVariantList &r : rows)
        full.append({num++, r.value(1), QVariant(), r.value(2), r.value(0), u"R"_s, QVariant(), u"A"_s, QVariant()});
    data::Recordset rs;
    rs.Reset(fields, full);
    return rs;
}

} // namespace

class TestResultsDocument final : public QObject
{
    Q_OBJECT
private slots:
    void oneRecordWithoutCitation()
    {
        data::Recordset rs = Sources({{u"ספר השמות"_s, u""_s, u"שם פשוט"_s}});
        const auto r = results::BuildResultsDocument(rs, {}, true);
        QCOMPARE(r.document, Header + NumberLine(1) + BookLine(u"ספר השמות"_s) + TextLine(u"שם פשוט"_s));
        QCOMPARE(r.count, 1);
        QCOMPARE(r.countLine, u"סה\"כ 1 מקורות"_s);
        // Building reads the set to its end, so a caller who wants the records again must call
        // MoveFirst().
        QVERIFY(rs.Eof());
    }

    void twoRecordsWithCitation()
    {
        data::Recordset rs = Sources({{u"א"_s, u"סימן ג"_s, u"טקסט"_s}, {u"ב"_s, QVariant(), u"עוד"_s}});
        const auto r = results::BuildResultsDocument(rs, {}, true);
        // Only the empty string leaves the place line out; a citation without a value
        // keeps an empty one.
        QCOMPARE(r.document, Header + NumberLine(1) + BookLine(u"א"_s) + PlaceLine(u"סימן ג"_s)
                     + TextLine(u"טקסט"_s) + NumberLine(2) + BookLine(u"ב"_s) + PlaceLine(QString())
                     + TextLine(u"עוד"_s));
        QVERIFY(r.document.endsWith(u"עוד%"_s));
    }

    void selectedNamesAreMarked()
    {
        // The name is marked where it stands as a word, even before a comma, but not in "ואברהם",
        // where a prefix letter is joined to it.
        data::Recordset rs = Sources({{u"ס"_s, u""_s, u"נקרא אברהם, ואברהם"_s}});
        const auto r = results::BuildResultsDocument(rs, {u"אברהם"_s}, true);
        const QString marked = B(u"C1"_s) + B(u"N1"_s) + u"אברהם"_s + B(u"N0"_s) + B(u"C0"_s);
        QVERIFY(r.document.endsWith(TextLine(u"נקרא "_s + marked + u", ואברהם"_s)));
    }

    void countLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("hebrewDisplay");
        QTest::addColumn<QString>("line");
        QTest::newRow("12 sources") << 12 << true << u"סה\"כ 12 מקורות"_s;
        // For a display without Hebrew support the whole line is turned round, character by
        // character, so its last letter comes first.
        QTest::newRow("display order") << 3 << false << u"תורוקמ 3 כ\"הס"_s;
    }
    void countLine()
    {
        QFETCH(int, count);
        QFETCH(bool, hebrewDisplay);
        QFETCH(QString, line);
        QCOMPARE(results::CountLine(count, hebrewDisplay), line);
    }

    void twelveSourcesAreNumberedInOrder()
    {
        QList<QVariantList> rows;
        for (int i = 0; i < 12; ++i)
            rows.append(QVariantList{QVariant(u"ספר"_s + QString::number(i)), QVariant(u""_s), QVariant(u"x"_s)});
        data::Recordset rs = Sources(rows);
        const auto r = results::BuildResultsDocument(rs, {}, true);
        QCOMPARE(r.count, 12);
        // Books are named from 0 and sources numbered from 1, so "ספר11" must directly follow
        // number 12.
        QVERIFY(r.document.contains(NumberLine(12) + BookLine(u"ספר11"_s)));
        QCOMPARE(r.countLine, u"סה\"כ 12 מקורות"_s);
    }

    void markupCharactersInDatabaseTextAreRemoved()
    {
        // Only characters 1, 2, 16 and 17 go. The "9" and "C1" between them stay as plain text, as
        // do "%" and "#", giving "a9C1b%#".
        const QString hostile = u"a"_s + QChar(char16_t(1)) + u"9"_s + QChar(char16_t(2)) + O + u"C1"_s + C
            + u"b%#"_s;
        data::Recordset rs = Sources({{hostile, hostile, hostile}});
        const auto r = results::BuildResultsDocument(rs, {}, true);
        QCOMPARE(r.document, Header + NumberLine(1) + BookLine(u"a9C1b%#"_s) + PlaceLine(u"a9C1b%#"_s)
                     + TextLine(u"a9C1b%#"_s));
        // The one left is from the number line, so none came in from the fields.
        QCOMPARE(r.document.count(QChar(char16_t(1))), 1);
    }

    // The reserved characters go before the names are looked for: a name they split is
    // marked, and so is the passage's other name.
    void reservedCharactersGoBeforeMarking()
    {
        // Character 16 splits the first name in two. Once it is gone the text is the same name
        // twice, so both are expected marked.
        const QString text = u"\u05D0\u05D1"_s + O + u"\u05E8\u05DD \u05D0\u05D1\u05E8\u05DD"_s;
        data::Recordset rs = Sources({{u"b"_s, u"p"_s, text}});
        const auto r = results::BuildResultsDocument(rs, {u"\u05D0\u05D1\u05E8\u05DD"_s}, true);
        const QString marked = B(u"C1"_s) + B(u"N1"_s) + u"\u05D0\u05D1\u05E8\u05DD"_s + B(u"N0"_s) + B(u"C0"_s);
        QCOMPARE(r.document, Header + NumberLine(1) + BookLine(u"b"_s) + PlaceLine(u"p"_s) + TextLine(marked + u' ' + marked));
    }

    void emptyRecordSetGivesHeaderOnly()
    {
        data::Recordset rs = Sources({});
        const auto r = results::BuildResultsDocument(rs, {}, true);
        // With no records there is still a valid document: the header alone, with a count of 0.
        QCOMPARE(r.document, Header);
        QCOMPARE(r.count, 0);
    }
};

// These tests only build and compare strings, so no application object is needed.
QTEST_APPLESS_MAIN(TestResultsDocument)
#include "test_results_document.moc"
