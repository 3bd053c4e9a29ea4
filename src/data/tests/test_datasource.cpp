/*
 * Checks that a data source runs its query into a record set, and that the row-by-row readers
 * deliver the same rows as they pass them on. One fixture database is made before the first test.
 * Most tests set a query on a source that reads it, refresh, and then inspect the current row or
 * the values by index. The tests of reading by keys build databases of their own from the fixture
 * plus extra SQL, and hold the reading by keys, or the slices of keys, against one plain run of
 * the query.
 */
#include "Fixture.h"

#include "data/DataSource.h"

#include <QTemporaryDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

// Qt Test calls the private slots in the order they are declared, with initTestCase before the
// others. A slot whose name ends in _data fills the table for the slot of the same name, which
// then runs once for each row of it.
class TestDataSource final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRowCurrentAfterRefresh();
    void walkAndMove();
    void emptyResult();
    void keepsResultUntilNextRefresh();
    void fieldsByNameAndNull();
    void textSizeCountsEveryRow();
    void failingRefresh_data();
    void failingRefresh();
    void failedRefreshDropsOldResult();
    void forEachRowAgreesWithRefresh_data();
    void forEachRowAgreesWithRefresh();
    void forEachRowKinds();
    void doesNotWriteTheFile();
    void sourcesByKeysAsTheQuery_data();
    void sourcesByKeysAsTheQuery();
    // Both key tests use one table, so a case added for the row comparison is also tried on the
    // slices.
    void keySlicesPartitionTheKeys_data() { sourcesByKeysAsTheQuery_data(); }
    void keySlicesPartitionTheKeys();

private:
    // Gives back a source set to the fixture and the query but not yet refreshed. The caller must
    // call Refresh before it reads any row.
    DataSource Source(const QString &sql, const QVariantList &params = {}) const;

    // The folder and the databases in it are deleted when the test object is destroyed, so it has
    // to live as long as the tests that open them.
    QTemporaryDir m_dir;
    // Stays empty until initTestCase has run; Source and the tests that call the readers directly
    // depend on it.
    QString m_db;
};

void TestDataSource::initTestCase()
{
    // A failed check here makes Qt Test skip the test functions, so they do not each fail again
    // over a fixture that is not there.
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(u"fixture.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(m_db, testing::FixtureSql(), &error), qPrintable(error));
}

DataSource TestDataSource::Source(const QString &sql, const QVariantList &params) const
{
    DataSource ds;
    ds.SetDatabaseName(m_db);
    ds.SetRecordSource(Query{sql, params});
    return ds;
}

void TestDataSource::firstRowCurrentAfterRefresh()
{
    // The ORDER BY makes the first row definite: the lowest card number of the fixture, 99, at
    // position 0.
    DataSource ds = Source(u"SELECT Num FROM Card ORDER BY Num"_s);
    QVERIFY(ds.Refresh());
    QVERIFY(!ds.recordset().Eof());
    QVERIFY(!ds.recordset().Bof());
    QCOMPARE(ds.recordset().AbsolutePosition(), 0);
    QCOMPARE(ds.recordset().Field(u"Num"_s).toInt(), 99);
}

void TestDataSource::walkAndMove()
{
    // Five cards, 99 to 103, stand at positions 0 to 4, so each move below has one possible
    // answer.
    DataSource ds = Source(u"SELECT Num FROM Card ORDER BY Num"_s);
    QVERIFY(ds.Refresh());
    Recordset &rs = ds.recordset();
    QList<int> seen;
    for (; !rs.Eof(); rs.MoveNext())
        seen.append(rs.Field(u"Num"_s).toInt());
    QCOMPARE(seen, (QList<int>{99, 100, 101, 102, 103}));
    // Past the end the position equals the row count, here 5, one more than the last row's
    // position.
    QCOMPARE(rs.AbsolutePosition(), rs.RecordCount());
    rs.MoveNext();   // already past the end: stays there
    QVERIFY(rs.Eof());
    QVERIFY(rs.Field(u"Num"_s).isNull());

    // Row k is MoveFirst then Move k.
    rs.MoveFirst();
    // From row 0, three steps on is row 3, card 102; one step back is row 2, card 101.
    rs.Move(3);
    QCOMPARE(rs.Field(u"Num"_s).toInt(), 102);
    rs.Move(-1);
    QCOMPARE(rs.Field(u"Num"_s).toInt(), 101);
    // Ten back from row 2 stops just before the first row instead of going further. That is why
    // the single step that follows lands on row 0, card 99, and not somewhere still in front of
    // it.
    rs.Move(-10);
    QVERIFY(rs.Bof());
    QVERIFY(!rs.Eof());
    rs.Move(1);
    QCOMPARE(rs.Field(u"Num"_s).toInt(), 99);
    // A jump far beyond the last row stops at the end, as the single steps above do.
    rs.Move(100);
    QVERIFY(rs.Eof());
}

void TestDataSource::emptyResult()
{
    // No fixture name has type X, so the query succeeds with no rows. That is a different case
    // from a failed query, whose Refresh returns false.
    DataSource ds = Source(u"SELECT * FROM Name WHERE Type = ?"_s, {u"X"_s});
    QVERIFY(ds.Refresh());
    Recordset &rs = ds.recordset();
    QVERIFY(rs.Eof());
    // Without rows both ends hold at once. With rows, the walk above shows that being before the
    // first row excludes being at the end.
    QVERIFY(rs.Bof());
    // Moving about in an empty result must do nothing: the position stays at the end and fields go
    // on reading as Null.
    rs.MoveFirst();
    rs.Move(2);
    rs.MoveNext();
    QVERIFY(rs.Eof());
    QVERIFY(rs.Field(u"Name"_s).isNull());
    QCOMPARE(GetFieldText(rs, u"Name"_s), QString());
    QVERIFY(rs.HasField(u"Family_Num"_s));   // the columns are known even without rows
}

void TestDataSource::keepsResultUntilNextRefresh()
{
    DataSource ds = Source(u"SELECT Num FROM Card ORDER BY Num"_s);
    QVERIFY(ds.Refresh());
    // Moves off the first row, so that the check below notices a lost position (it would read 99)
    // as well as a changed result.
    ds.recordset().Move(2);
    ds.SetRecordSource(Query{u"SELECT Num FROM Card WHERE Num = 103"_s, {}});
    // A new record source alone changes nothing.
    QCOMPARE(ds.recordset().Field(u"Num"_s).toInt(), 101);
    QVERIFY(ds.Refresh());
    QCOMPARE(ds.recordset().RecordCount(), 1);
    QCOMPARE(ds.recordset().Field(u"Num"_s).toInt(), 103);
}

void TestDataSource::fieldsByNameAndNull()
{
    DataSource ds = Source(u"SELECT * FROM Card WHERE Num = 101"_s);
    QVERIFY(ds.Refresh());
    const Recordset &rs = ds.recordset();
    // Null and empty text look alike through GetFieldText, which gives an empty string for both.
    // Only Field tells them apart, so the two columns are checked both ways.
    QVERIFY(rs.Field(u"File_Name"_s).isNull());
    QCOMPARE(GetFieldText(rs, u"File_Name"_s), QString());
    QCOMPARE(GetFieldText(rs, u"Point_To_Place"_s), QString());
    QVERIFY(!rs.Field(u"Point_To_Place"_s).isNull());     // empty text, not Null
    QCOMPARE(GetFieldText(rs, u"text"_s), u"אברם לבדו"_s);  // names ignore case
    QCOMPARE(GetFieldText(rs, u"Book_Num"_s), u"20"_s);
    QVERIFY(!rs.HasField(u"Nonexistent"_s));
    // A name that is no column reads as Null and raises no error, so a caller who must know the
    // difference has to ask HasField.
    QVERIFY(rs.Field(u"Nonexistent"_s).isNull());
}

// What a document reserves from TextSize must be what reading every row would give,
// for text, Null and numbers alike, filled by a query or given to Reset.
void TestDataSource::textSizeCountsEveryRow()
{
    DataSource ds = Source(u"SELECT * FROM Card ORDER BY Num"_s);
    QVERIFY(ds.Refresh());
    Recordset &rs = ds.recordset();
    // With a single row, a total over the rows could not be told from the size of the current row.
    QVERIFY(rs.RecordCount() > 1);
    QList<QVariantList> rows;
    // Runs from one before the first column to one past the last, -1 to 5 for the five columns of
    // Card. An index outside the columns must give the same total from TextSize as from reading
    // the rows.
    for (int c = -1; c <= int(rs.FieldNames().size()); ++c) {
        qsizetype expected = 0;
        // The pass for the previous column left the position at the end, so each pass has to go
        // back to the first row or it would add up nothing.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            expected += GetFieldText(rs, c).size();
        QCOMPARE(rs.TextSize(c), expected);
    }
    // The loops above end past the last row. Value takes its row as an argument and so does not
    // depend on the current position.
    for (qsizetype r = 0; r < rs.RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < int(rs.FieldNames().size()); ++c)
            row.append(rs.Value(r, c));
        rows.append(row);
    }
    Recordset copy;
    // This record set is filled by hand from names and rows, with no database behind it, and must
    // count its text as the queried one does.
    copy.Reset(rs.FieldNames(), rows);
    for (int c = 0; c < int(rs.FieldNames().size()); ++c)
        QCOMPARE(copy.TextSize(c), rs.TextSize(c));
    // Makes sure the comparisons above were not merely zero against zero.
    QVERIFY(rs.TextSize(int(rs.FieldNames().indexOf(u"Text"_s))) > 0);
}

void TestDataSource::failingRefresh_data()
{
    // A null name stands for the fixture, an empty one for no file name, and any other is taken
    // inside the temporary folder. failingRefresh turns them into a path.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("sql");
    // How many values to bind, whatever the SQL asks for: one placeholder with 0 values, and no
    // placeholder with 1 value, must both fail.
    QTest::addColumn<int>("params");
    QTest::newRow("syntax error") << QString() << u"SELEKT * FROM Name"_s << 0;
    QTest::newRow("missing table") << QString() << u"SELECT * FROM Nothing"_s << 0;
    QTest::newRow("missing column") << QString() << u"SELECT Nothing FROM Name"_s << 0;
    QTest::newRow("too few values") << QString() << u"SELECT * FROM Name WHERE Type = ?"_s << 0;
    QTest::newRow("too many values") << QString() << u"SELECT * FROM Name"_s << 1;
    QTest::newRow("no record source") << QString() << QString() << 0;
    // SELECT 1 needs no table, so in this row and the next two only the database name can be the
    // cause of the failure.
    QTest::newRow("missing file") << u"missing.db"_s << u"SELECT 1"_s << 0;
    QTest::newRow("no file name") << u""_s << u"SELECT 1"_s << 0;
    QTest::newRow("a folder") << u"."_s << u"SELECT 1"_s << 0;
}

void TestDataSource::failingRefresh()
{
    QFETCH(QString, database);
    QFETCH(QString, sql);
    QFETCH(int, params);
    DataSource ds;
    // The null test has to come first, because a null string also counts as empty. For example
    // "missing.db" becomes a path in the temporary folder where nothing was made, and "." becomes
    // that folder itself.
    ds.SetDatabaseName(database.isNull() ? m_db : (database.isEmpty() ? QString() : m_dir.filePath(database)));
    QVariantList values;
    for (int i = 0; i < params; ++i)
        values.append(u"M"_s);
    ds.SetRecordSource(Query{sql, values});
    // A failure has three signs together: false, an error text, and a record set with no rows that
    // stands at its end.
    QVERIFY(!ds.Refresh());
    QVERIFY(!ds.LastError().isEmpty());
    QVERIFY(ds.recordset().Eof());
    QCOMPARE(ds.recordset().RecordCount(), 0);
    // Rows passed on as they come fail the same way, before any row.
    QString error;
    int rows = 0;
    // Takes the name and query back from the source, so both ways of reading get the same input
    // and their error texts can be compared word for word.
    QVERIFY(!ForEachRow(ds.DatabaseName(), ds.RecordSource(), [&](const QList<RawValue> &) { ++rows; }, &error));
    QCOMPARE(error, ds.LastError());
    QCOMPARE(rows, 0);
}

void TestDataSource::failedRefreshDropsOldResult()
{
    DataSource ds = Source(u"SELECT Num FROM Card"_s);
    QVERIFY(ds.Refresh());
    // There must be rows first, or their disappearance after the failed query would prove nothing.
    QVERIFY(ds.recordset().RecordCount() > 0);
    ds.SetRecordSource(Query{u"SELECT Num FROM Nothing"_s, {}});
    QVERIFY(!ds.Refresh());
    QCOMPARE(ds.recordset().RecordCount(), 0);
    QVERIFY(ds.recordset().Field(u"Num"_s).isNull());
    // A good query afterwards works again and clears the error.
    ds.SetRecordSource(Query{u"SELECT Num FROM Card"_s, {}});
    QVERIFY(ds.Refresh());
    QVERIFY(ds.LastError().isEmpty());
}

void TestDataSource::doesNotWriteTheFile()
{
    // A statement that changes data must be refused by Refresh. The count afterwards shows that
    // the 15 names are still in the table, so it was not carried out before the failure was
    // reported.
    DataSource ds = Source(u"DELETE FROM Name"_s);
    QVERIFY(!ds.Refresh());
    ds.SetRecordSource(Query{u"SELECT COUNT(*) AS n FROM Name"_s, {}});
    QVERIFY(ds.Refresh());
    QCOMPARE(ds.recordset().Field(u"n"_s).toInt(), 15);
}

void TestDataSource::forEachRowAgreesWithRefresh_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::newRow("cards, Null file names among them") << u"SELECT * FROM Card ORDER BY Num"_s << QVariantList();
    QTest::newRow("bound values") << u"SELECT * FROM Name WHERE Type = ? ORDER BY rowid"_s << QVariantList{u"M"_s};
    // One row with Null, a negative integer, a fraction, text with a tab inside, a blob that is
    // not valid UTF-8, an empty blob, an empty text and the largest 64-bit integer. The empty blob
    // and empty text must stay different types, and the integer must not pass through a double,
    // which would round it.
    QTest::newRow("every storage class")
        << u"SELECT NULL, -42, 1.5, 'א\tב', x'61ff', x'', '', 9223372036854775807"_s << QVariantList();
    QTest::newRow("no rows") << u"SELECT * FROM Card WHERE Num < 0"_s << QVariantList();
}

// The values passed on read as the recordset holds them, row for row.
void TestDataSource::forEachRowAgreesWithRefresh()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    DataSource ds = Source(sql, params);
    QVERIFY(ds.Refresh());
    QVector<QVariantList> rows;
    QString error;
    QVERIFY(ForEachRow(m_db, Query{sql, params},
                       [&](const QList<RawValue> &values) {
                           QVariantList row;
                           for (const RawValue &v : values)
                               row.append(v.ToVariant());
                           rows.append(row);
                       },
                       &error));
    QCOMPARE(error, QString());
    // The row counts, and then the column counts, are compared first, so that the indexes used
    // below exist on both sides.
    QCOMPARE(rows.size(), ds.recordset().RecordCount());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QCOMPARE(rows.at(r).size(), ds.recordset().FieldNames().size());
        for (int c = 0; c < int(rows.at(r).size()); ++c) {
            const QVariant expected = ds.recordset().Value(r, c);
            // Types are compared apart from values because two variants of different number types
            // can compare equal, such as an int 1 and a 64-bit 1.
            QCOMPARE(rows.at(r).at(c).metaType(), expected.metaType());
            QCOMPARE(rows.at(r).at(c), expected);
        }
    }
}

// Each storage class keeps its kind, and text and blobs their bytes as stored.
namespace {

// Every row of a reading, its values as the record set would hold them, and the columns.
struct Reading {
    // Arrives through its own callback, apart from the rows, so a result without rows can still be
    // compared by its columns.
    QStringList columns;
    QVector<QVariantList> rows;
    QString error;
    bool ok = false;
};

// Hands a reader its two callbacks and the place for its error, and gathers what comes. The caller
// wraps ForEachRow or ForEachSourceRow in a lambda, so both are gathered by the same code. QVERIFY
// cannot be used here because it returns without a value, so success travels back in ok. The
// callbacks refer to the local r and are good only during the call.
Reading ReadAll(const std::function<bool(const std::function<void(const QStringList &)> &,
                                         const std::function<void(const QList<RawValue> &)> &, QString *)> &read)
{
    Reading r;
    r.ok = read([&r](const QStringList &names) { r.columns = names; },
                [&r](const QList<RawValue> &values) {
                    QVariantList row;
                    for (const RawValue &v : values)
                        row.append(v.ToVariant());
                    r.rows.append(row);
                },
                &r.error);
    return r;
}

} // namespace

// The sources read by their keys are the query's own rows in its own order, on the
// fixture and where the keys cannot show the order (ties, an order that is text, a book
// number that is no rowid, a table without rowids): the reading then is the query.
void TestDataSource::sourcesByKeysAsTheQuery_data()
{
    // SQL run after the fixture's own, so each case changes the finished tables before anything is
    // read.
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QStringList>("names");
    // The filter handed on to SourcesQuery and SourcesKeysQuery; a null string in the rows without
    // one.
    QTest::addColumn<QString>("kind");
    QTest::newRow("fixture, one spelling") << QByteArray() << QStringList{u"אברהם"_s} << QString();
    QTest::newRow("fixture, spellings and a filter")
        << QByteArray() << QStringList{u"אברהם"_s, u"אברם"_s, u"משה"_s} << u"שו\"ת"_s;
    QTest::newRow("nothing found") << QByteArray() << QStringList{u"אין"_s} << QString();
    // Gives all books one IndexCounter, so that column cannot say which book comes first.
    QTest::newRow("books that tie in the order")
        << QByteArrayLiteral("UPDATE Book SET IndexCounter = 7;") << QStringList{u"אברהם"_s, u"אברם"_s} << QString();
    // Joining 'b' to the number gives text, b20 for book 20, where the keys would otherwise hold a
    // number.
    QTest::newRow("order that is text")
        << QByteArrayLiteral("UPDATE Book SET IndexCounter = 'b' || Num;") << QStringList{u"אברהם"_s} << QString();
    QTest::newRow("null order")
        << QByteArrayLiteral("UPDATE Book SET IndexCounter = NULL;") << QStringList{u"אברהם"_s, u"אברם"_s}
        << QString();
    // CREATE TABLE AS copies rows without their primary key. The new Book has a plain Num, which
    // is no alias of the rowid and may repeat, and is filled twice, so each book number occurs at
    // least two times.
    QTest::newRow("two books of one number")
        << QByteArrayLiteral("CREATE TABLE B2 AS SELECT * FROM Book; DROP TABLE Book;"
                             "CREATE TABLE Book (Num INTEGER, Name TEXT NOT NULL, Author TEXT, SugSefer TEXT,"
                             " EzorSefer TEXT, Bibliographic TEXT, IndexCounter INTEGER);"
                             "INSERT INTO Book SELECT * FROM B2; INSERT INTO Book SELECT * FROM B2; DROP TABLE B2;")
        << QStringList{u"אברהם"_s, u"אברם"_s} << QString();
    // Cards whose numbers fall in every slice of the keys, some of them negative, in books
    // whose order interleaves them.
    QTest::newRow("many cards across books")
        << QByteArrayLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
                             " INSERT INTO Card SELECT 1000 + i * 7, CASE i % 3 WHEN 0 THEN 10 WHEN 1 THEN 20"
                             " ELSE 30 END, 'מקום ' || i, NULL, 'אברהם ' || i FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
                             " INSERT INTO NameCard SELECT 'אברהם', 'M', 1000 + i * 7 FROM n;"
                             "UPDATE Card SET Num = -Num WHERE Num % 5 = 0;"
                             "UPDATE NameCard SET Card_Num = -Card_Num WHERE Card_Num % 5 = 0;")
        << QStringList{u"אברהם"_s, u"אברם"_s} << QString();
    // Cards 2001 to 2040 go round the books: 2001 to 20, 2002 to 30, 2003 to 10. Books 10 and 30
    // then share IndexCounter 5, so their cards tie by book while their numbers interleave.
    QTest::newRow("many cards, a filter and ties")
        << QByteArrayLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                             " INSERT INTO Card SELECT 2000 + i, 10 + 10 * (i % 3), NULL, NULL, 'אברם' FROM n;"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)"
                             " INSERT INTO NameCard SELECT 'אברם', 'M', 2000 + i FROM n;"
                             "UPDATE Book SET IndexCounter = 5 WHERE Num IN (10, 30);")
        << QStringList{u"אברם"_s} << u"R"_s;
    // In a WITHOUT ROWID table SQLite has no rowid column to name, so a query that asks for it
    // fails. The rows wait in C2 while the table is made again.
    QTest::newRow("cards without rowids")
        << QByteArrayLiteral("CREATE TABLE C2 AS SELECT * FROM Card; DROP TABLE Card;"
                             "CREATE TABLE Card (Num INTEGER PRIMARY KEY, Book_Num INTEGER NOT NULL,"
                             " Point_To_Place TEXT, File_Name TEXT, Text TEXT NOT NULL) WITHOUT ROWID;"
                             "INSERT INTO Card SELECT * FROM C2; DROP TABLE C2;")
        << QStringList{u"אברהם"_s} << QString();
}

void TestDataSource::sourcesByKeysAsTheQuery()
{
    QFETCH(QByteArray, extra);
    QFETCH(QStringList, names);
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(u"keys.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, testing::FixtureSql() + extra, &error), qPrintable(error));
    // The query and the plan come from the same four arguments; with different ones the comparison
    // would mean nothing.
    const Query query = SourcesQuery(u"M"_s, names, kind, QString());
    const SourcesByKeys plan = SourcesKeysQuery(u"M"_s, names, kind, QString());
    const Reading whole = ReadAll([&](const auto &columns, const auto &row, QString *e) {
        return ForEachRow(path, query, columns, row, e);
    });
    // Takes the whole query beside the plan, so that it can still give the query's rows where the
    // keys will not do.
    const Reading byKeys = ReadAll([&](const auto &columns, const auto &row, QString *e) {
        return ForEachSourceRow(path, query, plan, columns, row, e);
    });
    // The plain query must succeed on its own account. Otherwise two readings that failed alike
    // would pass the comparisons below.
    QVERIFY2(whole.ok, qPrintable(whole.error));
    QCOMPARE(byKeys.ok, whole.ok);
    QCOMPARE(byKeys.error, whole.error);
    QCOMPARE(byKeys.columns, whole.columns);
    QCOMPARE(byKeys.rows, whole.rows);
}

// The slices the keys are read in hold every key of the query once, whatever the sign
// of a card's number.
void TestDataSource::keySlicesPartitionTheKeys()
{
    QFETCH(QByteArray, extra);
    QFETCH(QStringList, names);
    QFETCH(QString, kind);
    const QString path = m_dir.filePath(u"slices.db"_s);
    // The path is the same for each row of the table, so the previous database is removed first.
    // On the first row there is nothing to remove, and the result is ignored.
    QFile::remove(path);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, testing::FixtureSql() + extra, &error), qPrintable(error));
    const SourcesByKeys plan = SourcesKeysQuery(u"M"_s, names, kind, QString());
    // Sorts by the first column as a number, because slices put one after another do not arrive in
    // the order of the whole reading.
    const auto read = [&](const Query &q) {
        Reading r = ReadAll([&](const auto &columns, const auto &row, QString *e) {
            return ForEachRow(path, q, columns, row, e);
        });
        std::sort(r.rows.begin(), r.rows.end(), [](const QVariantList &a, const QVariantList &b) {
            return a.at(0).toLongLong() < b.at(0).toLongLong();
        });
        return r;
    };
    // Not required to succeed: where the keys cannot be read, each slice must fail too, and both
    // sides end up without rows.
    const Reading whole = read(plan.keys);
    QVector<QVariantList> sliced;
    // One slice must be the whole; 4 and 7 divide the numbers in ways that share no factor.
    for (const int slices : {1, 4, 7}) {
        sliced.clear();
        for (int k = 0; k < slices; ++k) {
            Query q = plan.sliceKeys;
            // The count goes in first and the slice number right behind it, so values that stood
            // from sliceAt on move two places. With sliceAt 1, values a, b become a, 4, 0, b for
            // the first of four slices. The query is copied anew for each slice, or the inserted
            // values would pile up.
            q.params.insert(plan.sliceAt, slices);
            q.params.insert(plan.sliceAt + 1, k);
            const Reading part = read(q);
            // Keys that cannot be read (no rowids) cannot be read in slices either.
            QCOMPARE(part.ok, whole.ok);
            sliced += part.rows;
        }
        std::sort(sliced.begin(), sliced.end(), [](const QVariantList &a, const QVariantList &b) {
            return a.at(0).toLongLong() < b.at(0).toLongLong();
        });
        // A key missing from all slices makes the list shorter and a key in two slices makes it
        // longer, so equal lists show that each key fell in exactly one.
        QCOMPARE(sliced, whole.rows);
    }
}

void TestDataSource::forEachRowKinds()
{
    QList<RawValue> seen;
    // The bytes are copied inside the callback, and the checks on text and blobs use these copies
    // instead of the values kept in seen.
    QList<QByteArray> bytes;
    QString error;
    // The cast makes text of the bytes 61 ff 00 62, which is not valid UTF-8 and has a zero in the
    // middle. It comes through whole only if nothing decodes it or stops at the zero.
    QVERIFY(ForEachRow(m_db, Query{u"SELECT NULL, -42, 1.5, CAST(x'61ff0062' AS TEXT), x'0001'"_s, {}},
                       [&](const QList<RawValue> &values) {
                           seen = values;
                           for (const RawValue &v : values)
                               bytes.append(v.bytes.toByteArray());
                       },
                       &error));
    QCOMPARE(seen.size(), 5);
    QCOMPARE(seen.at(0).kind, RawValue::Kind::Null);
    QCOMPARE(seen.at(1).kind, RawValue::Kind::Integer);
    QCOMPARE(seen.at(1).integer, -42);
    QCOMPARE(seen.at(2).kind, RawValue::Kind::Float);
    QCOMPARE(seen.at(2).real, 1.5);
    QCOMPARE(seen.at(3).kind, RawValue::Kind::Text);
    // The length is given because the literal holds a zero byte, where a constructor without it
    // would stop after two bytes.
    QCOMPARE(bytes.at(3), QByteArray("a\xff\0b", 4));
    QCOMPARE(seen.at(4).kind, RawValue::Kind::Blob);
    QCOMPARE(bytes.at(4), QByteArray("\0\1", 2));
}

// Runs with a core application only, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataSource)
#include "test_datasource.moc"
