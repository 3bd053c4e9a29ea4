/*
 * Checks the sample database and its text files for the particular rows, odd values and query
 * plans that must stay as they are. initTestCase() puts the database path in m_db and stops the
 * run if the file is absent; the later database tests build on that path. Name look-ups and
 * sources go through QuerySession, while single records are read with a DataSource and a bound
 * number. The text files are examined as raw bytes first and decoded from Windows-1255 last. Most
 * tests take their cases from a _data slot through QFETCH.
 */
#include "core/Codec1255.h"
#include "data/Database.h"
#include "data/DataSource.h"
#include "data/QuerySession.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using namespace mavrelon::data;

namespace {

QString ProgramFile(const QString &name)
{
    return QStringLiteral(MAVRELON_PROGRAM_DIR) + u'/' + name;
}

// An unreadable file gives the same empty result as an empty one, so the caller has to check for
// that.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The rows that other tests rely on (sampledata/README.md lists them).
class TestSampleDb final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passesTheCheck();
    void lookup_data();
    void lookup();
    void demonstrationSources();
    void specialCards_data();
    void specialCards();
    void books_data();
    void books();
    void fullTextFiles_data();
    void fullTextFiles();
    void queriesUseIndexes_data();
    void queriesUseIndexes();

private:
    QVariant CardField(int num, const QString &field);

    // Set once by initTestCase(); the slots run on one object, so the later tests find it filled.
    QString m_db;
};

void TestSampleDb::initTestCase()
{
    m_db = ProgramFile(u"Velmora.mdb"_s);
    QVERIFY2(QFile::exists(m_db), "the build makes the sample database");
}

void TestSampleDb::passesTheCheck()
{
    // The extension is .mdb but the content is SQLite; the detection must go by the content.
    QCOMPARE(DetectFormat(m_db), DatabaseFormat::SQLite);
    QCOMPARE(CheckDatabase(m_db), QString());
}

void TestSampleDb::lookup_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("names");   // empty: not found
    QTest::addColumn<QString>("description"); // null: no Family row

    // The order of the names counts, since lookup() compares the lists whole.
    QTest::newRow("demonstration family") << u"M"_s << u"אברם"_s
                                          << QStringList{u"אברהם"_s, u"אברם"_s, u"אברמל"_s, u"אברמקה"_s, u"אברמצי"_s}
                                          << u"אברהם"_s;
    QTest::newRow("men's family without a Family row")
        << u"M"_s << u"מאכלוף"_s << QStringList{u"מכלוף"_s, u"מאכלוף"_s} << QString();
    QTest::newRow("women's family without a Family row")
        << u"F"_s << u"זלדה"_s << QStringList{u"זלדה"_s, u"זעלדא"_s} << QString();
    // The name is known only as a woman's, so a search for type M must find nothing.
    QTest::newRow("woman's name only") << u"M"_s << u"רבקה"_s << QStringList{} << QString();
    QTest::newRow("both types: man's") << u"M"_s << u"שמחה"_s << QStringList{u"שמחה"_s, u"שמחל"_s, u"בונים"_s}
                                       << u"שמחה"_s;
    QTest::newRow("both types: woman's") << u"F"_s << u"שמחה"_s << QStringList{u"שמחה"_s, u"שמחלה"_s} << u"שמחה"_s;
    // הירש belongs to more than one family; the expected names and description are both those of
    // the first.
    QTest::newRow("two families: the first row's")
        << u"M"_s << u"הירש"_s << QStringList{u"נפתלי"_s, u"הירץ"_s, u"הירש"_s} << u"נפתלי (הירץ)"_s;
    // The apostrophe would end an SQL string early if the name were pasted into the statement.
    QTest::newRow("apostrophe") << u"M"_s << u"ז'אק"_s
                                << QStringList{u"יעקב"_s, u"יעקוב"_s, u"קופל"_s, u"יענקל"_s, u"ז'אק"_s}
                                << u"יעקב (קופל)"_s;
}

void TestSampleDb::lookup()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QStringList, names);
    QFETCH(QString, description);
    QuerySession session;
    session.SetDatabase(m_db);
    const QuerySession::LookupResult r = session.Lookup(type, name);
    // Both flags are derived from the data row: an empty names list means not found, and a null
    // description means that the family has no Family row. A family can thus be found and still
    // have no description.
    QCOMPARE(r.found, !names.isEmpty());
    QCOMPARE(r.names, names);
    QCOMPARE(r.hasFamilyRow, !description.isNull());
    QCOMPARE(r.description, description.isNull() ? QString() : description);
}

void TestSampleDb::demonstrationSources()
{
    QuerySession session;
    session.SetDatabase(m_db);
    // Set before RunSources(), which receives the names but not their type.
    session.NameType = u"M"_s;
    QVERIFY(session.RunSources({u"אברהם"_s, u"אברם"_s}, {}, {}));
    const Recordset &rs = session.datNameCard.recordset();
    QList<int> cards;
    for (qsizetype i = 0; i < rs.RecordCount(); ++i)
        cards.append(rs.Value(i, 0).toInt());
    // The two names share these cards, and each card must be listed once, not once per name.
    for (int shared : {1515, 1516, 1520, 1521, 1522})
        QCOMPARE(cards.count(shared), 1);
    // A lower bound, so further sample cards for these names do not break the test.
    QVERIFY(cards.size() >= 10);
}

// Expects exactly one record. Otherwise it returns a marker that is not Null and equals no
// expected value, so an absent card cannot pass for a Null field.
QVariant TestSampleDb::CardField(int num, const QString &field)
{
    DataSource ds;
    ds.SetDatabaseName(m_db);
    ds.SetRecordSource(Query{u"SELECT * FROM Card WHERE Num = ?"_s, {num}});
    if (!ds.Refresh() || ds.recordset().RecordCount() != 1)
        return u"<no card>"_s;
    return ds.recordset().Field(field);
}

void TestSampleDb::specialCards_data()
{
    QTest::addColumn<int>("card");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");   // an invalid QVariant: Null
    QTest::newRow("Null File_Name") << 1517 << u"File_Name"_s << QVariant();
    QTest::newRow("empty File_Name") << 1519 << u"File_Name"_s << QVariant(u""_s);
    QTest::newRow("missing full text") << 1520 << u"File_Name"_s << QVariant(u"lost_page.txt"_s);
    QTest::newRow("empty Point_To_Place") << 1518 << u"Point_To_Place"_s << QVariant(u""_s);
    QTest::newRow("line break in the text") << 1521 << u"Text"_s
                                            << QVariant(u"כותבין אברהם דמתקרי אברמצי,\r\nואם נקרא אברם בלבד, כותבין אברם."_s);
    QTest::newRow("tabs in the text") << 1522 << u"Text"_s << QVariant(u"אברהם\tאברם\tאברמל: שלושתם שם אחד."_s);
}

void TestSampleDb::specialCards()
{
    QFETCH(int, card);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const QVariant got = CardField(card, field);
    // Null is compared first, because the text of a Null and of "" would be the same.
    QCOMPARE(got.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(got.toString(), value.toString());
    // The card names a file that must stay absent; adding it to the program directory would undo
    // the "missing full text" case.
    if (card == 1520)
        QVERIFY(!QFile::exists(ProgramFile(u"lost_page.txt"_s)));
}

void TestSampleDb::books_data()
{
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("kind neither value") << 16 << u"SugSefer"_s << QVariant(u"X"_s);
    QTest::newRow("community neither value") << 17 << u"EzorSefer"_s << QVariant(u""_s);
    QTest::newRow("Null Author") << 6 << u"Author"_s << QVariant();
    QTest::newRow("Null Bibliographic") << 9 << u"Bibliographic"_s << QVariant();
}

void TestSampleDb::books()
{
    QFETCH(int, book);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    DataSource ds;
    ds.SetDatabaseName(m_db);
    ds.SetRecordSource(Query{u"SELECT * FROM Book WHERE Num = ?"_s, {book}});
    QVERIFY(ds.Refresh());
    // Makes sure there is one record before Field() reads from it; without it an absent book could
    // look like a Null value.
    QCOMPARE(ds.recordset().RecordCount(), 1);
    const QVariant got = ds.recordset().Field(field);
    QCOMPARE(got.isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(got.toString(), value.toString());
}

void TestSampleDb::fullTextFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << u"avraham1.txt"_s << QByteArray("\r\n");
    QTest::newRow("CR alone") << u"avraham2.txt"_s << QByteArray("\r");
    QTest::newRow("CR LF, from a card with a line break") << u"avraham3.txt"_s << QByteArray("\r\n");
}

void TestSampleDb::fullTextFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, lineEnd);
    const QByteArray bytes = ReadBytes(ProgramFile(file));
    QVERIFY(!bytes.isEmpty());
    // With CR alone no LF may occur at all. Otherwise the number of CR LF pairs must equal the
    // number of CRs, so a CR without its LF fails.
    if (lineEnd == "\r")
        QVERIFY(!bytes.contains('\n'));
    else
        QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
    QCOMPARE(bytes.count('\r'), bytes.count(lineEnd));
    // Windows-1255: letters are single bytes from 0xE0; no UTF-8 lead byte of Hebrew.
    QVERIFY(!bytes.contains('\xD7'));
    // With CR LF this looks for "\r\n\r\n", two line ends with nothing between them.
    QVERIFY(bytes.contains(QByteArray(lineEnd + lineEnd)));           // a blank line
    QVERIFY(bytes.contains(QByteArray(lineEnd + "   " + lineEnd)));   // a line of blanks
    QVERIFY(bytes.contains('\t'));
    const QString text = core::cp1255::Decode(bytes);
    // Vowel points are characters of their own between the letters, so the plain spelling is not
    // found inside the pointed one and both are tried.
    QVERIFY(text.contains(u"אברהם"_s) || text.contains(u"אַבְרָהָם"_s));
}

void TestSampleDb::queriesUseIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    // The SQL comes from the query functions themselves, not from copies, so a change to them is
    // checked here.
    const Query lookup = NameLookupQuery(u"M"_s, u"אברהם"_s);
    const Query members = FamilyMembersQuery(u"M"_s, u"1"_s);
    const Query title = FamilyTitleQuery(u"M"_s, u"1"_s);
    const Query sources = SourcesQuery(u"M"_s, {u"אברהם"_s, u"אברם"_s}, u"R"_s, u"A"_s);
    QTest::newRow("lookup") << lookup.sql << lookup.params;
    QTest::newRow("members") << members.sql << members.params;
    QTest::newRow("title") << title.sql << title.params;
    QTest::newRow("sources") << sources.sql << sources.params;
    const Query names = NamesListQuery(u"F"_s);
    QTest::newRow("names list") << names.sql << names.params;
}

// A full scan of Name, NameCard or Card would make the look-up cost grow with the database.
void TestSampleDb::queriesUseIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    DataSource ds;
    ds.SetDatabaseName(m_db);
    // With this prefix SQLite returns the steps of its plan instead of the query's rows; the
    // parameters are bound as usual.
    ds.SetRecordSource(Query{u"EXPLAIN QUERY PLAN "_s + sql, params});
    QVERIFY2(ds.Refresh(), qPrintable(ds.LastError()));
    QStringList plan;
    for (Recordset &rs = ds.recordset(); !rs.Eof(); rs.MoveNext())
        plan.append(GetFieldText(rs, u"detail"_s));
    for (const QString &step : std::as_const(plan)) {
        // The text must match whole or be followed by a space, so "SCAN Name" does not also catch
        // "SCAN NameCard". A step such as "SCAN Name USING INDEX ..." is refused too, since it
        // still walks the whole table; a "SEARCH" step passes.
        for (const QString &table : {u"SCAN Name"_s, u"SCAN NameCard"_s, u"SCAN Card"_s, u"SCAN Family"_s})
            QVERIFY2(step != table && !step.startsWith(table + u' '), qPrintable(plan.join(u"; "_s)));
    }
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSampleDb)
#include "test_sampledb.moc"
