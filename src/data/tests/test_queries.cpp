/*
 * Checks the look-up of a name's family, the search for its source cards, the two list queries and
 * the cleaning of typed text. One fixture database is built before the tests and shared by them;
 * the mixed-case and failure tests build their own files in the same temporary directory. The
 * usual path is a new QuerySession, SetDatabase, then Lookup, which stores the type and fills
 * datFamily, then RunSources, which searches under that type and fills datNameCard. The list tests
 * drive a DataSource directly.
 */
#include "Fixture.h"

#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

class TestQueries final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in declared order, with initTestCase first. A slot ending in
    // _data fills the table for the slot of the same stem, which then runs once per row; it is not
    // run as a test itself.
    void initTestCase();
    void lookup_data();
    void lookup();
    void lookupKeepsFamilyRow();
    void notFoundLeavesFamilySource();
    void typedValuesStayValues_data();
    void typedValuesStayValues();
    void sources_data();
    void sources();
    void sourcesColumns();
    void sourcesFilterConditionsOnlyWhenSet();
    void sourcesWithoutNamesSendsNothing();
    void booksList();
    void namesList();
    void cleanTypedName_data();
    void cleanTypedName();
    void latinCase_data();
    void latinCase();
    void namesListOrderIgnoresCase();
    void failureIsNotAnEmptyResult_data();
    void failureIsNotAnEmptyResult();

private:
    QList<int> CardNums(const DataSource &ds) const;

    QTemporaryDir m_dir;
    // Set once in initTestCase and shared, so a test that has to alter or break a database must
    // build another file.
    QString m_db;
};

void TestQueries::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(u"fixture.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(m_db, testing::FixtureSql(), &error), qPrintable(error));
}

// Reads by row index and leaves the cursor where it is, so a caller can still check Eof() or
// AbsolutePosition() afterwards. Column 0 must be the card number, an order that sourcesColumns
// pins down; toInt() would turn a Null there into 0.
QList<int> TestQueries::CardNums(const DataSource &ds) const
{
    QList<int> nums;
    const Recordset &rs = ds.recordset();
    for (qsizetype i = 0; i < rs.RecordCount(); ++i)
        nums.append(rs.Value(i, 0).toInt());
    return nums;
}

void TestQueries::lookup_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("hasFamilyRow");
    QTest::addColumn<QString>("description");

    QTest::newRow("whole family, typed spelling included")
        << u"M"_s << u"אברם"_s << true << QStringList{u"אברהם"_s, u"אברם"_s, u"אברמל"_s} << true << u"אברהם אבינו"_s;
    QTest::newRow("same key, other type is another family")
        << u"F"_s << u"שרה"_s << true << QStringList{u"שרה"_s, u"שרי"_s} << true << u"שרה אמנו"_s;
    QTest::newRow("woman's name while man's is chosen")
        << u"M"_s << u"רבקה"_s << false << QStringList{} << false << QString();
    QTest::newRow("man's name while woman's is chosen")
        << u"F"_s << u"אברהם"_s << false << QStringList{} << false << QString();
    // Spellings can share a key that has no family row to describe it, so found is true while
    // hasFamilyRow is false.
    QTest::newRow("family without a title") << u"M"_s << u"דודל"_s << true << QStringList{u"דוד"_s, u"דודל"_s}
                                            << false << QString();
    QTest::newRow("two rows of one spelling: first row's family")
        << u"M"_s << u"משה"_s << true << QStringList{u"משה"_s, u"מוישה"_s} << true << u"משה"_s;
    QTest::newRow("exact spelling only") << u"M"_s << u"אבר"_s << false << QStringList{} << false << QString();
}

void TestQueries::lookup()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QStringList, names);
    QFETCH(bool, hasFamilyRow);
    QFETCH(QString, description);

    QuerySession session;
    session.SetDatabase(m_db);
    const QuerySession::LookupResult r = session.Lookup(type, name);
    // Lookup stores the type even where the name is not found, as the רבקה row shows, and a later
    // RunSources searches under it.
    QCOMPARE(session.NameType, type);
    QCOMPARE(r.found, found);
    QCOMPARE(r.names, names);
    QCOMPARE(r.hasFamilyRow, hasFamilyRow);
    QCOMPARE(r.description, description);
}

void TestQueries::lookupKeepsFamilyRow()
{
    QuerySession session;
    session.SetDatabase(m_db);
    QVERIFY(session.Lookup(u"F"_s, u"שרי"_s).found);
    QVERIFY(session.RunSources({u"שרי"_s}, {}, {}));
    // Readers of the family row find it long after the look-up.
    const Recordset &family = session.datFamily.recordset();
    QVERIFY(!family.Eof());
    QCOMPARE(GetFieldText(family, u"Description"_s), u"שרה אמנו"_s);
    QCOMPARE(GetFieldText(family, u"Type"_s), u"F"_s);
}

void TestQueries::notFoundLeavesFamilySource()
{
    QuerySession session;
    session.SetDatabase(m_db);
    QVERIFY(session.Lookup(u"M"_s, u"אברהם"_s).found);
    // A miss must leave datFamily alone, so the description is still that of the earlier hit.
    // Whoever shows the family has to go by found, not by whether datFamily holds a row.
    QVERIFY(!session.Lookup(u"M"_s, u"רבקה"_s).found);
    QCOMPARE(GetFieldText(session.datFamily.recordset(), u"Description"_s), u"אברהם אבינו"_s);
}

void TestQueries::typedValuesStayValues_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("apostrophes") << u"ג'ורג'"_s << true;
    QTest::newRow("double quote inside") << u"אב\"ד"_s << true;
    QTest::newRow("percent sign") << u"100%"_s << true;
    // Under LIKE a lone % would match whatever name there is, and the four underscores below would
    // match a four-letter one such as אברם. Not found means the comparison is by equality.
    QTest::newRow("percent as a pattern") << u"%"_s << false;
    QTest::newRow("underscore as a pattern") << u"____"_s << false;
    QTest::newRow("closing the literal") << u"x' OR '1'='1"_s << false;
    QTest::newRow("closing a double-quoted literal") << u"x\" OR \"1\"=\"1"_s << false;
    QTest::newRow("a second statement") << u"x'; DROP TABLE Name; --"_s << false;
    QTest::newRow("closing the IN list") << u"x\")) OR 1=1 OR ((\"x"_s << false;
}

void TestQueries::typedValuesStayValues()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QuerySession session;
    session.SetDatabase(m_db);
    QCOMPARE(session.Lookup(u"M"_s, name).found, found);
    // An unknown name gives true as well: the query ran and returned no rows. It searches under
    // the type M that Lookup has just stored.
    QVERIFY(session.RunSources({name}, {}, {}));
    // The names that are found have one card apiece, except 100%, which can be looked up but has
    // no card: 1 for ג'ורג', 0 for 100%, and 0 for a name not found.
    QCOMPARE(session.datNameCard.recordset().RecordCount(), found && name != u"100%" ? 1 : 0);
    // Nothing was changed by any of it.
    QVERIFY(session.Lookup(u"M"_s, u"אברהם"_s).found);
}

void TestQueries::sources_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("community");
    QTest::addColumn<QList<int>>("cards");

    const QStringList both = {u"אברהם"_s, u"אברם"_s};
    // By itself אברהם gives 99 and 100, and אברם gives 101 and 100, as the rows below show.
    // Together that makes 101, 99, 100: card 100 counts once, and 101 leads because its book comes
    // first, despite the higher number.
    QTest::newRow("book order, then card number; shared card once") << both << QString() << QString()
                                                                    << QList<int>{101, 99, 100};
    QTest::newRow("order of the chosen names does not matter")
        << QStringList{u"אברם"_s, u"אברהם"_s} << QString() << QString() << QList<int>{101, 99, 100};
    QTest::newRow("a name chosen twice") << QStringList{u"אברם"_s, u"אברם"_s} << QString() << QString()
                                         << QList<int>{101, 100};
    QTest::newRow("only the chosen type's links") << QStringList{u"אברהם"_s} << QString() << QString()
                                                  << QList<int>{99, 100};
    QTest::newRow("kind list") << both << u"R"_s << QString() << QList<int>{99, 100};
    QTest::newRow("kind responsa") << both << u"S"_s << QString() << QList<int>{101};
    QTest::newRow("community Sepharad") << both << QString() << u"S"_s << QList<int>{101};
    QTest::newRow("community Ashkenaz") << both << QString() << u"A"_s << QList<int>{99, 100};
    // Of these cards 101 alone is of kind S, while 99 and 100 are the ones of community A, so
    // requiring both leaves nothing. The empty result is still a successful run.
    QTest::newRow("both filters, nothing left") << both << u"S"_s << u"A"_s << QList<int>{};
    QTest::newRow("both filters") << QStringList{u"אברמל"_s} << u"R"_s << u"S"_s << QList<int>{103};
    QTest::newRow("spelling without cards") << QStringList{u"דוד"_s} << QString() << QString() << QList<int>{};
}

void TestQueries::sources()
{
    QFETCH(QStringList, names);
    QFETCH(QString, kind);
    QFETCH(QString, community);
    QFETCH(QList<int>, cards);
    QuerySession session;
    session.SetDatabase(m_db);
    // Sets directly what Lookup would have stored, so the search is tested without a look-up
    // before it.
    session.NameType = u"M"_s;
    QVERIFY(session.RunSources(names, kind, community));
    QCOMPARE(CardNums(session.datNameCard), cards);
    // A filled recordset stands on its first row after the query, while an empty one is at Eof()
    // at once; CardNums has not moved the cursor.
    QCOMPARE(session.datNameCard.recordset().Eof(), cards.isEmpty());
}

void TestQueries::sourcesColumns()
{
    QuerySession session;
    session.SetDatabase(m_db);
    session.NameType = u"M"_s;
    QVERIFY(session.RunSources({u"אברם"_s}, {}, {}));
    const Recordset &rs = session.datNameCard.recordset();
    QCOMPARE(rs.FieldNames(), (QStringList{u"Num"_s, u"Point_To_Place"_s, u"File_Name"_s, u"Text"_s, u"Name"_s,
                                           u"SugSefer"_s, u"Author"_s, u"EzorSefer"_s, u"Bibliographic"_s}));
    // First row: card 101 of book 20, with its Nulls and its empty citation.
    QCOMPARE(rs.Field(u"Num"_s).toInt(), 101);
    QCOMPARE(GetFieldText(rs, u"Name"_s), u"ספר א"_s);   // the book's name
    QCOMPARE(GetFieldText(rs, u"Text"_s), u"אברם לבדו"_s);
    // QString() compares equal to an empty string as well as to a null one, so these checks hold
    // for a Null field and an empty one alike.
    QCOMPARE(GetFieldText(rs, u"Point_To_Place"_s), QString());
    QCOMPARE(GetFieldText(rs, u"File_Name"_s), QString());
    QCOMPARE(GetFieldText(rs, u"Author"_s), QString());
    QCOMPARE(GetFieldText(rs, u"Bibliographic"_s), QString());
    QCOMPARE(GetFieldText(rs, u"SugSefer"_s), u"S"_s);
    QCOMPARE(GetFieldText(rs, u"EzorSefer"_s), u"S"_s);
}

void TestQueries::sourcesFilterConditionsOnlyWhenSet()
{
    const QStringList names = {u"a"_s, u"b"_s};
    const Query none = SourcesQuery(u"M"_s, names, {}, {});
    // The equals sign matters: SugSefer and EzorSefer are result columns too, so their bare names
    // can appear in the text without there being a condition on them.
    QVERIFY(!none.sql.contains(u"SugSefer ="_s));
    QVERIFY(!none.sql.contains(u"EzorSefer ="_s));
    QCOMPARE(none.params, (QVariantList{u"M"_s, u"a"_s, u"b"_s}));

    const Query kind = SourcesQuery(u"M"_s, names, u"R"_s, {});
    QVERIFY(kind.sql.contains(u"SugSefer ="_s));
    QVERIFY(!kind.sql.contains(u"EzorSefer ="_s));
    QCOMPARE(kind.params.last(), QVariant(u"R"_s));

    const Query community = SourcesQuery(u"F"_s, names, {}, u"S"_s);
    QVERIFY(!community.sql.contains(u"SugSefer ="_s));
    QVERIFY(community.sql.contains(u"EzorSefer ="_s));
    QCOMPARE(community.params, (QVariantList{u"F"_s, u"a"_s, u"b"_s, u"S"_s}));
}

void TestQueries::sourcesWithoutNamesSendsNothing()
{
    QVERIFY(SourcesQuery(u"M"_s, {}, u"R"_s, u"A"_s).isEmpty());
    QuerySession session;
    session.SetDatabase(m_db);
    // Neither Lookup nor NameType comes first here, so the search relies on the type a new session
    // starts with, under which אברם has the two cards counted below.
    QVERIFY(session.RunSources({u"אברם"_s}, {}, {}));
    // False here means not run, yet a query that fails gives the same answer, so false does not by
    // itself mean an error.
    QVERIFY(!session.RunSources({}, {}, {}));
    // The earlier rows stay: nothing was sent.
    QCOMPARE(session.datNameCard.recordset().RecordCount(), 2);
}

void TestQueries::booksList()
{
    DataSource ds;
    ds.SetDatabaseName(m_db);
    ds.SetRecordSource(BooksListQuery());
    // Refresh runs the query, so the database name and the record source have to be set before it.
    // It leaves the recordset on the first row, where the loop starts.
    QVERIFY(ds.Refresh());
    QStringList names;
    for (Recordset &rs = ds.recordset(); !rs.Eof(); rs.MoveNext())
        names.append(GetFieldText(rs, u"Name"_s) + u'|' + GetFieldText(rs, u"Author"_s));
    QCOMPARE(names, (QStringList{u"ספר א|"_s, u"ספר ב|מחבר ב"_s, u"ספר ג|מחבר ג"_s}));
}

void TestQueries::namesList()
{
    DataSource ds;
    ds.SetDatabaseName(m_db);
    ds.SetRecordSource(NamesListQuery(u"F"_s));
    QVERIFY(ds.Refresh());
    const Recordset &rs = ds.recordset();
    QCOMPARE(rs.FieldNames(), (QStringList{u"Name"_s, u"Name1"_s}));
    QStringList names;
    for (qsizetype i = 0; i < rs.RecordCount(); ++i) {
        QCOMPARE(rs.Value(i, 0), rs.Value(i, 1));
        names.append(rs.Value(i, 0).toString());
    }
    // Ordered by Name_E: Rivka, Sara, Sarai.
    QCOMPARE(names, (QStringList{u"רבקה"_s, u"שרה"_s, u"שרי"_s}));
}

void TestQueries::cleanTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clean");
    QTest::newRow("blanks around") << u"  אברהם  "_s << u"אברהם"_s;
    QTest::newRow("double quotes anywhere") << u"\"אב\"ד\""_s << u"אבד"_s;
    QTest::newRow("only double quotes") << u"\"\"\""_s << QString();
    QTest::newRow("apostrophe stays") << u"ג'ורג'"_s << u"ג'ורג'"_s;
    // The points are separate combining characters that follow their letters, so dropping them
    // leaves the letters untouched and the result can equal a spelling stored without points.
    QTest::newRow("vowel points go") << u"אַבְרָהָם"_s << u"אברהם"_s;
    QTest::newRow("shin dot and dagesh go") << u"מֹשֶׁה"_s << u"משה"_s;
    QTest::newRow("blank inside stays") << u" בן ציון "_s << u"בן ציון"_s;
}

void TestQueries::cleanTypedName()
{
    QFETCH(QString, typed);
    QFETCH(QString, clean);
    QCOMPARE(CleanTypedName(typed), clean);
}

// Latin spellings stored in mixed case, and codes in small letters, as a database edited
// by hand may hold them.
static QByteArray MixedCaseSql()
{
    // The schema comes first because the inserts need its tables. Key 7 joins Moshe, MOSES and
    // Moïse, key 8 joins Ruth and Rut, and the type is written in either case from row to row.
    // Links need not match the stored spelling: card 11 hangs on 'moses' and card 12 on 'RUTH'.
    return testing::SchemaSql()
        + QByteArrayLiteral(
            "INSERT INTO Name VALUES ('Moshe','M','7','MOSHE'),('MOSES','M','7','Moses'),"
            "('Moïse','M','7','moise'),('Ruth','f','8','ruth'),('Rut','F','8','Rut');\n"
            "INSERT INTO Family VALUES ('m','7','Moshe Rabbenu'),('F','8','Ruth');\n"
            "INSERT INTO Book VALUES (1,'Book A',NULL,'r','a',NULL,1),(2,'Book B',NULL,'S','S',NULL,2);\n"
            "INSERT INTO Card VALUES (10,1,'',NULL,'Moshe'),(11,2,'',NULL,'MOSES'),(12,2,'',NULL,'Ruth');\n"
            "INSERT INTO NameCard VALUES ('Moshe','M',10),('moses','m',11),('RUTH','F',12);\n");
}

void TestQueries::latinCase_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("family");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("community");
    QTest::addColumn<QList<int>>("cards");
    const QStringList moshe{u"Moshe"_s, u"MOSES"_s, u"Moïse"_s};
    QTest::newRow("small letters find capitals") << u"M"_s << u"moshe"_s << moshe << QString() << QString()
                                                 << QList<int>{10};
    QTest::newRow("capitals find mixed case") << u"M"_s << u"MOSHE"_s << moshe << QString() << QString()
                                              << QList<int>{10};
    // Three forms meet here: typed Moses, stored MOSES, and linked moses with type m. Card 11
    // comes up only if case is ignored in the link's name and type too.
    QTest::newRow("the link's own case does not matter") << u"M"_s << u"Moses"_s << moshe << QString()
                                                         << QString() << QList<int>{11};
    QTest::newRow("filter codes in small letters") << u"M"_s << u"moshe"_s << moshe << u"R"_s << u"A"_s
                                                   << QList<int>{10};
    QTest::newRow("type in small letters") << u"F"_s << u"ruth"_s << QStringList{u"Ruth"_s, u"Rut"_s}
                                           << QString() << QString() << QList<int>{12};
    // Only A to Z fold: an accented letter is another letter.
    QTest::newRow("accented letters do not fold") << u"M"_s << u"MOÏSE"_s << QStringList() << QString()
                                                  << QString() << QList<int>{};
}

void TestQueries::latinCase()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QStringList, family);
    QFETCH(QString, kind);
    QFETCH(QString, community);
    QFETCH(QList<int>, cards);
    const QString db = m_dir.filePath(u"mixed-case.db"_s);
    QString error;
    // The same path is rebuilt for each row and again in namesListOrderIgnoresCase, so
    // MakeDatabase has to start afresh over an existing file; added rows would double the names.
    QVERIFY2(testing::MakeDatabase(db, MixedCaseSql(), &error), qPrintable(error));

    QuerySession session;
    session.SetDatabase(db);
    const QuerySession::LookupResult r = session.Lookup(type, name);
    QVERIFY(!r.failed);
    QCOMPARE(r.found, !family.isEmpty());
    QCOMPARE(r.names, family);
    // The MOÏSE row ends here: a name not found has no family row, so the next check would fail
    // for it.
    if (!r.found)
        return;
    QVERIFY(r.hasFamilyRow);
    QVERIFY(session.RunSources({name}, kind, community));
    QCOMPARE(CardNums(session.datNameCard), cards);
}

void TestQueries::namesListOrderIgnoresCase()
{
    const QString db = m_dir.filePath(u"mixed-case.db"_s);
    QVERIFY(testing::MakeDatabase(db, MixedCaseSql()));
    DataSource ds;
    ds.SetDatabaseName(db);
    ds.SetRecordSource(NamesListQuery(u"M"_s));
    QVERIFY(ds.Refresh());
    QStringList names;
    for (Recordset &rs = ds.recordset(); !rs.Eof(); rs.MoveNext())
        names.append(GetFieldText(rs, u"Name"_s));
    // By Name_E: moise, Moses, MOSHE; compared exactly, capitals would come first.
    QCOMPARE(names, (QStringList{u"Moïse"_s, u"MOSES"_s, u"Moshe"_s}));
}

void TestQueries::failureIsNotAnEmptyResult_data()
{
    QTest::addColumn<QByteArray>("content");
    // The test tells the cases apart by content: empty leaves the file deleted, a text beginning
    // with CREATE is run as SQL, and other text is written as raw bytes. A new row has to fit one
    // of these.
    QTest::newRow("removed") << QByteArray();
    QTest::newRow("replaced by text") << QByteArray("not a database at all, only text\n");
    QTest::newRow("a table missing") << QByteArray("CREATE TABLE Name (Name TEXT);");
}

// A query that cannot run is told apart from one that found nothing, and leaves the
// family row and the sources of the last good query where their readers find them.
void TestQueries::failureIsNotAnEmptyResult()
{
    QFETCH(QByteArray, content);
    const QString db = m_dir.filePath(u"failing.db"_s);
    QVERIFY(testing::MakeDatabase(db, testing::FixtureSql()));
    QuerySession session;
    session.SetDatabase(db);
    QVERIFY(session.Lookup(u"M"_s, u"אברהם"_s).found);
    QVERIFY(session.RunSources({u"אברהם"_s}, {}, {}));
    // Holds 99 and 100. The later query for אברם would give 101 and 100, so a replaced list could
    // not pass for the kept one.
    const QList<int> before = CardNums(session.datNameCard);
    // Puts the cursor on the second row, position 1 counted from 0, so that a rewind by the
    // failing query would show.
    session.datNameCard.recordset().Move(1);

    // The failure shows only if the session opens the file anew for a query: where a system lets
    // an open file be deleted, a connection kept open would go on reading the old data.
    QVERIFY(QFile::remove(db));
    if (content.startsWith("CREATE")) {
        QVERIFY(testing::MakeDatabase(db, content));
    } else if (!content.isEmpty()) {
        QFile file(db);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QuerySession::LookupResult r = session.Lookup(u"M"_s, u"אברהם"_s);
    QVERIFY(r.failed);
    QVERIFY(!r.found);
    QVERIFY(r.names.isEmpty());
    QVERIFY(!session.LastError().isEmpty());
    QCOMPARE(GetFieldText(session.datFamily.recordset(), u"Description"_s), u"אברהם אבינו"_s);

    QVERIFY(!session.RunSources({u"אברם"_s}, {}, {}));
    QVERIFY(!session.LastError().isEmpty());
    QCOMPARE(CardNums(session.datNameCard), before);
    QCOMPARE(session.datNameCard.recordset().AbsolutePosition(), 1);

    // Once the file is good again, a name that is not there is only not found.
    QVERIFY(testing::MakeDatabase(db, testing::FixtureSql()));
    const QuerySession::LookupResult missing = session.Lookup(u"M"_s, u"רבקה"_s);
    QVERIFY(!missing.failed);
    QVERIFY(!missing.found);
    // A query that ran clears the error text left by the failures above, so LastError speaks for
    // the latest query.
    QVERIFY(session.LastError().isEmpty());
}

// Builds a QCoreApplication without a GUI, so no display is needed. The include after it brings in
// the code moc generates for a Q_OBJECT class defined in a .cpp file; without it the program does
// not link.
QTEST_GUILESS_MAIN(TestQueries)
#include "test_queries.moc"
