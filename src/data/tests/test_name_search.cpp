/*
 * Checks the two ways of finding a name from what was typed: completion by prefix, and the nearest
 * spellings by a weighted distance. The parts are tested first and alone, namely the upper end of
 * a prefix range, the distance between two spellings and the index that ranks them, and then the
 * search object that uses them. Some tests expect exact lists from the sample database; others
 * make small databases in a temporary folder, where order, type and family can be set at will. Two
 * tests read SQLite's query plan, since a completion by table scan would give the same names.
 */
#include "Fixture.h"

#include "data/NameSearch.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mavrelon::data;

namespace {

QString SampleDatabase()
{
    // The macro has to be a string literal from the build, because it is joined to the file name
    // at compile time. The lists expected in complete_data and nearest_data depend on the contents
    // of this database.
    return QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb");
}

// (Name, Family_Num) rows of type M for the nearness rules, with a family title each.
QByteArray NamesSql(const QList<std::pair<QString, QString>> &names)
{
    QByteArray sql = testing::SchemaSql();
    // Numbers the rows from 1000 in the order given. With four digits the values sort the same as
    // text and as numbers, so the order of the list becomes the order of the names list.
    int row = 0;
    for (const auto &[name, family] : names) {
        // The strings go between the SQL quotes as they are, so names given to this helper must
        // hold no apostrophe.
        sql += "INSERT INTO Name VALUES ('" + name.toUtf8() + "','M','" + family.toUtf8() + "','"
               + QByteArray::number(1000 + row++) + "');\n";
    }
    // Only families 4 and 5 get a title. Their titles differ, so a test can tell from the
    // description which family a spelling was given.
    sql += "INSERT INTO Family VALUES ('M','4','משה'),('M','5','מוזס');\n";
    return sql;
}

// Keeps the order of the results, so comparing with a list checks the ranking too.
QStringList Names(const QList<NearSpelling> &found)
{
    QStringList names;
    for (const NearSpelling &s : found)
        names.append(s.name);
    return names;
}

} // namespace

class TestNameSearch final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prefixSuccessor_data();
    void prefixSuccessor();
    void complete_data();
    void complete();
    void completionKeepsTypeLimitAndText();
    void completionSearchesTheIndex();
    void completionFollowsTheIndexCollation_data();
    void completionFollowsTheIndexCollation();
    void distance_data();
    void distance();
    void rules_data();
    void rules();
    void nearest_data();
    void nearest();
    void nearestLimitOrderAndFamily();
    void failingDatabase();

private:
    // Shared by the tests that make databases; each test uses a file name of its own there.
    QTemporaryDir m_dir;
};

void TestNameSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Stops the run at once when the sample is not there, where otherwise the tests that read it
    // would fail one after another.
    QVERIFY(QFile::exists(SampleDatabase()));
}

void TestNameSearch::prefixSuccessor_data()
{
    // The successor is the first string after all those that begin with the prefix, and serves as
    // the open upper end of a range search. It comes from raising the last character by one: the
    // letter after ר is ש, so אבר gives אבש.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("noCase");
    QTest::addColumn<QString>("successor");
    QTest::newRow("Hebrew") << u"אבר"_s << false << u"אבש"_s;
    QTest::newRow("Latin") << u"Mo"_s << false << u"Mp"_s;
    // The code point after U+D7FF is a surrogate, which is no character by itself, so the step
    // goes on to U+E000.
    QTest::newRow("before the surrogates") << u"a\uD7FF"_s << false << u"a\uE000"_s;
    // This character takes two UTF-16 units and has to be raised as one code point.
    QTest::newRow("a letter beyond the first plane") << u"a\U0001F600"_s << false << u"a\U0001F601"_s;
    // U+10FFFF has nothing above it, so it is dropped and the a before it is raised to b.
    QTest::newRow("the last code point carries") << u"a\U0010FFFF"_s << false << u"b"_s;
    // All strings begin with the empty prefix, so there is no upper end and the successor is empty
    // too.
    QTest::newRow("empty") << QString() << false << QString();
    QTest::newRow("Z by code point") << u"MoZ"_s << false << u"Mo["_s;
    // NOCASE compares ASCII capitals as small letters, so the prefix is first read as moz; after z
    // comes {.
    QTest::newRow("capitals read as small") << u"MoZ"_s << true << u"mo{"_s;
    QTest::newRow("Hebrew has no capitals") << u"אבר"_s << true << u"אבש"_s;
    // The next code point after @ is A, but without case that reads as a, far beyond. The first
    // character after @ that stands for itself is [, so that is the successor.
    QTest::newRow("nothing between @ and [") << u"a@"_s << true << u"a["_s;
}

void TestNameSearch::prefixSuccessor()
{
    QFETCH(QString, prefix);
    QFETCH(bool, noCase);
    QFETCH(QString, successor);
    QCOMPARE(PrefixSuccessor(prefix, noCase ? NameCollation::NoCase : NameCollation::Binary), successor);
}

// The completion compares as the database's index on (Type, Name) does, and still
// searches that index: with capitals read as small letters, "mo" and "MO" are one prefix.
void TestNameSearch::completionFollowsTheIndexCollation_data()
{
    QTest::addColumn<bool>("noCase");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("spellings");
    QTest::newRow("by code point") << false << u"Mo"_s << QStringList{u"Moshe"_s};
    QTest::newRow("by code point, small") << false << u"mo"_s << QStringList{u"mordechai"_s};
    // The two spellings of the prefix, here and in the next row, must find the same three names
    // although each name is stored with different capitals.
    QTest::newRow("without case") << true << u"mo"_s << QStringList{u"mordechai"_s, u"Moshe"_s, u"MOTL"_s};
    QTest::newRow("without case, capitals") << true << u"MO"_s << QStringList{u"mordechai"_s, u"Moshe"_s, u"MOTL"_s};
    QTest::newRow("without case, the last capital") << true << u"z"_s << QStringList{u"Zalman"_s, u"zelig"_s};
    // The database also holds [y and `z, which lie between @ and a. If the upper end were A,
    // compared as a, both would wrongly be found here.
    QTest::newRow("without case, after @") << true << u"@"_s << QStringList{u"@x"_s};
}

void TestNameSearch::completionFollowsTheIndexCollation()
{
    QFETCH(bool, noCase);
    QFETCH(QString, typed);
    QFETCH(QStringList, spellings);
    // Goes behind both indexed columns; the empty text leaves SQLite's default, comparison by
    // bytes.
    const QByteArray collate = noCase ? " COLLATE NOCASE" : "";
    // The third column makes the index cover the query: with Name_E in it, SQLite can answer from
    // the index without going to the table, which the plan check below asks for.
    const QByteArray sql = testing::SchemaSql() + "CREATE INDEX Name_Type_Name ON Name (Type" + collate + ", Name"
                           + collate + ", Name_E);\n"
                             "INSERT INTO Name VALUES ('Moshe','M','1','moshe'),('mordechai','M','2','Mordechai'),"
                             "('MOTL','M','3','motl'),('Mazal','M','4','mazal'),('Zalman','M','5','Zalman'),"
                             "('zelig','M','6','zelig'),('@x','M','7','a'),('[y','M','7','b'),('`z','M','7','c');\n";
    const QString path = m_dir.filePath(u"collation.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, sql, &error), qPrintable(error));

    DataSource source;
    source.SetDatabaseName(path);
    // Starts as Binary, so for an index without case the function has to set it and not merely
    // return true.
    NameCollation collation = NameCollation::Binary;
    QVERIFY(ReadNameCollation(source, collation));
    QCOMPARE(collation == NameCollation::NoCase, noCase);

    // Gets only the path and is not told the collation, so the right names show that the search
    // found it out for itself.
    NameSearch search(path);
    QStringList found;
    QVERIFY(search.Complete(u"M"_s, typed, found));
    QCOMPARE(found, spellings);

    const Query q = CompletionQuery(u"M"_s, typed, CompletionLimit, collation);
    // EXPLAIN QUERY PLAN describes how SQLite would run the statement instead of running it. The
    // placeholders are still in the text, so the values go along.
    source.SetRecordSource({u"EXPLAIN QUERY PLAN "_s + q.sql, q.params});
    QVERIFY(source.Refresh());
    QVERIFY(GetFieldText(source.recordset(), u"detail"_s).contains(u"USING COVERING INDEX Name_Type_Name"));
}

void TestNameSearch::complete_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("spellings");
    // The order is that of the names list and not the alphabet: אהרן stands before אברהם. Both the
    // order and the cut after 15 are checked.
    QTest::newRow("one letter: the first 15 in the names list's order")
        << u"M"_s << u"א"_s
        << QStringList{u"אהרן"_s, u"אהרון"_s, u"ארקה"_s, u"אהרל"_s, u"אריה"_s, u"אברהם"_s, u"אברם"_s, u"אברמקה"_s,
                       u"אברמל"_s, u"אברמצי"_s, u"אפרים"_s, u"אליא"_s, u"אליעזר"_s, u"אליה"_s, u"אליהו"_s};
    QTest::newRow("a prefix of several spellings")
        << u"M"_s << u"אבר"_s << QStringList{u"אברהם"_s, u"אברם"_s, u"אברמקה"_s, u"אברמל"_s, u"אברמצי"_s};
    // Blanks, the quote and the vowel points go, which leaves אברמ. The final letter is not folded
    // in completion, so אברם is not among the results although nearness would treat the two
    // letters as one.
    QTest::newRow("pointed and quoted, blanks around")
        << u"M"_s << u" \"אַבְרָמ "_s << QStringList{u"אברמקה"_s, u"אברמל"_s, u"אברמצי"_s};
    QTest::newRow("a whole spelling begins itself") << u"M"_s << u"דוד"_s << QStringList{u"דוד"_s, u"דודל"_s};
    QTest::newRow("a spelling stored twice shows once")
        << u"M"_s << u"הי"_s << QStringList{u"הירש"_s, u"הירץ"_s, u"היימן"_s};
    // The same letters are typed for men here and for women in the next row, and each finds a
    // spelling that the other does not.
    QTest::newRow("men's names only") << u"M"_s << u"שמח"_s << QStringList{u"שמחה"_s, u"שמחל"_s};
    QTest::newRow("women's names only") << u"F"_s << u"שמח"_s << QStringList{u"שמחה"_s, u"שמחלה"_s};
    QTest::newRow("nothing begins so") << u"M"_s << u"צק"_s << QStringList();
    // Nothing is left after cleaning. The answer must then be an empty list and not all names, as
    // an empty prefix would give.
    QTest::newRow("only quotes and points") << u"M"_s << u"\"\u05B8\""_s << QStringList();
}

void TestNameSearch::complete()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QStringList, spellings);
    NameSearch search(SampleDatabase());
    QStringList found;
    // An empty list is still a success; false is kept for a database that cannot be read.
    QVERIFY(search.Complete(type, typed, found));
    QCOMPARE(found, spellings);
}

// On a fixture: more than 15 spellings with one prefix and a duplicate among the first,
// a percent sign and an underscore that a LIKE would take as wildcards.
void TestNameSearch::completionKeepsTypeLimitAndText()
{
    QByteArray sql = testing::SchemaSql();
    // Makes אב10 to אב29 with sort keys k10 to k29, five more than the limit lets through.
    for (int i = 0; i < 20; ++i) {
        sql += "INSERT INTO Name VALUES ('אב" + QByteArray::number(10 + i) + "','M','1','k"
               + QByteArray::number(10 + i) + "');\n";
    }
    // The second אב10 has key k10b, so it sorts between אב10 and אב11, inside the first fifteen
    // rows. The F row has the lowest key and would come first if the type were ignored.
    sql += "INSERT INTO Name VALUES ('אב10','M','2','k10b'),('אב%','M','3','z1'),('אב_','M','3','z2'),"
           "('אבX','F','4','a');\n";
    const QString path = m_dir.filePath(u"limit.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, sql, &error), qPrintable(error));
    NameSearch search(path);
    QStringList found;
    QVERIFY(search.Complete(u"M"_s, u"אב"_s, found));
    // Fifteen different spellings are אב10 to אב24. If the limit were applied before the duplicate
    // was dropped, the last would be אב23 and the list one short.
    QCOMPARE(found.size(), CompletionLimit);
    QCOMPARE(found.first(), u"אב10"_s);
    QCOMPARE(found.at(1), u"אב11"_s);   // the second row of אב10 takes no place
    QCOMPARE(found.last(), u"אב24"_s);
    // The same list is passed again and must be replaced, not added to. As a wildcard the percent
    // sign would match the numbered names as well.
    QVERIFY(search.Complete(u"M"_s, u"אב%"_s, found));
    QCOMPARE(found, QStringList{u"אב%"_s});
    QVERIFY(search.Complete(u"M"_s, u"אב_"_s, found));
    QCOMPARE(found, QStringList{u"אב_"_s});
}

// The completion runs at every keystroke: it must be a search of the index, never a scan
// of the table.
void TestNameSearch::completionSearchesTheIndex()
{
    DataSource source;
    source.SetDatabaseName(SampleDatabase());
    NameCollation collation = NameCollation::Binary;
    QVERIFY(ReadNameCollation(source, collation));
    const Query q = CompletionQuery(u"M"_s, u"אב"_s, CompletionLimit, collation);
    source.SetRecordSource({u"EXPLAIN QUERY PLAN "_s + q.sql, q.params});
    QVERIFY(source.Refresh());
    QStringList plan;
    for (Recordset &rs = source.recordset(); !rs.Eof(); rs.MoveNext())
        plan.append(GetFieldText(rs, u"detail"_s));
    // Both ends of the Name range must appear. With Type alone the plan would still say SEARCH,
    // yet read all names of that type. The rows of the plan are joined so that a failure prints
    // the whole of it.
    QVERIFY2(plan.join(u'\n').contains(u"SEARCH Name USING COVERING INDEX Name_Type_Name (Type=? AND Name>? AND Name<?)"),
             qPrintable(plan.join(u'\n')));
}

// One row at least for each rule, with the ordinary edits around them.
void TestNameSearch::distance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // Expected costs: an ordinary edit is 4, a yod or vav added or removed 2, an alef or ayin
    // added or removed 3. Ayin for alef, and a final alef for a final he, cost 2.
    QTest::addColumn<int>("distance");
    QTest::newRow("same") << u"אברהם"_s << u"אברהם"_s << 0;
    QTest::newRow("final letters read as ordinary ones") << u"אברהמ"_s << u"אברהם"_s << 0;
    QTest::newRow("all five final letters") << u"ךםןףץ"_s << u"כמנפצ"_s << 0;
    QTest::newRow("doubled yod is one") << u"חיה"_s << u"חייה"_s << 0;
    QTest::newRow("doubled vav is one") << u"וולף"_s << u"ולף"_s << 0;
    // Only yod and vav may be doubled at no cost; a second ב counts as an added letter.
    QTest::newRow("a doubled other letter is not") << u"אברהם"_s << u"אבברהם"_s << 4;
    QTest::newRow("yod added") << u"נסים"_s << u"ניסים"_s << 2;
    QTest::newRow("vav removed") << u"אהרון"_s << u"אהרן"_s << 2;
    QTest::newRow("alef removed") << u"אברהאם"_s << u"אברהם"_s << 3;
    QTest::newRow("ayin added") << u"מנדל"_s << u"מענדל"_s << 3;
    QTest::newRow("ayin for alef") << u"יענקל"_s << u"יאנקל"_s << 2;
    QTest::newRow("final alef for final he") << u"עזרא"_s << u"עזרה"_s << 2;
    // The cheaper exchange of alef and he holds only at the end of a word, so inside it the full 4
    // is due.
    QTest::newRow("alef for he inside is ordinary") << u"מאיר"_s << u"מהיר"_s << 4;
    QTest::newRow("another letter added") << u"דוד"_s << u"דודל"_s << 4;
    QTest::newRow("a letter replaced") << u"סולתנה"_s << u"סולטנה"_s << 4;
    // A swap of neighbours is one edit of 4, where two replacements would make 8.
    QTest::newRow("two neighbours swapped") << u"אבהרם"_s << u"אברהם"_s << 4;
    // Each letter counts by its own rule: ד 4, ו 2 and ד 4 make 10.
    QTest::newRow("from nothing") << QString() << u"דוד"_s << 10;
}

void TestNameSearch::distance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, distance);
    // The distance is taken between forms and not between raw spellings, so both sides must go
    // through SpellingForm first.
    const QString fa = SpellingForm(a);
    const QString fb = SpellingForm(b);
    QCOMPARE(SpellingDistance(fa, fb), distance);
    // Neither order may be cheaper, because a rule such as yod added has to hold the same way as
    // yod removed.
    QCOMPARE(SpellingDistance(fb, fa), distance);
    // Cut short above a limit, never below the true distance.
    if (distance > 0)
        QVERIFY(SpellingDistance(fa, fb, distance - 1) > distance - 1);
}

// Each rule decides which spelling comes first: the rival is one ordinary edit away and
// stands before it in the names list.
void TestNameSearch::rules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rival");
    QTest::addColumn<QString>("expected");
    // For example אברהאם is 3 from אברהם, one alef removed, and 4 from the rival, whose last
    // letter is replaced. With equal costs the rival would win by its place in the list.
    QTest::newRow("alef added") << u"אברהאם"_s << u"אברהאס"_s << u"אברהם"_s;
    QTest::newRow("ayin for alef") << u"יענקל"_s << u"יענקב"_s << u"יאנקל"_s;
    QTest::newRow("doubled yod") << u"חיה"_s << u"חנה"_s << u"חייה"_s;
    QTest::newRow("doubled vav") << u"וולף"_s << u"וולב"_s << u"ולף"_s;
    QTest::newRow("yod removed") << u"ניסים"_s << u"ניסימב"_s << u"נסים"_s;
    QTest::newRow("vav added") << u"שלמה"_s << u"שלמב"_s << u"שלומה"_s;
    QTest::newRow("final letter") << u"מנחמ"_s << u"מנחמה"_s << u"מנחם"_s;
    QTest::newRow("final alef for he") << u"עזרה"_s << u"עזרב"_s << u"עזרא"_s;
}

void TestNameSearch::rules()
{
    QFETCH(QString, typed);
    QFETCH(QString, rival);
    QFETCH(QString, expected);
    const QString path = m_dir.filePath(u"rules.db"_s);
    QString error;
    // The rival goes in first, and with another family, so the title checked at the end shows that
    // the description belongs to the winner.
    QVERIFY2(testing::MakeDatabase(path, NamesSql({{rival, u"5"_s}, {expected, u"4"_s}}), &error),
             qPrintable(error));
    // Built directly for one type, without the search object, so a failure here points to the
    // ranking itself.
    SpellingIndex index;
    QVERIFY(index.Build(path, u"M"_s));
    const QList<NearSpelling> found = index.Nearest(typed);
    QCOMPARE(Names(found), (QStringList{expected, rival}));
    // Strictly less: with equal distances the order would come from the list and say nothing about
    // the rule.
    QVERIFY(found.at(0).distance < found.at(1).distance);
    QCOMPARE(found.at(0).description, u"משה"_s);
}

void TestNameSearch::nearest_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("lines");   // spelling, a tab, the family's title
    QTest::newRow("alef added") << u"M"_s << u"אברהאם"_s
                                << QStringList{u"אברהם\tאברהם"_s, u"אברם\tאברהם"_s};
    QTest::newRow("ayin added, a title with another name")
        << u"M"_s << u"יענקעל"_s << QStringList{u"יענקל\tיעקב (קופל)"_s};
    // Both results are 2 away, one by a yod and a vav kept, the other by the vav removed, so only
    // the names list decides between them.
    QTest::newRow("equal distances in the names list's order")
        << u"M"_s << u"מושה"_s << QStringList{u"מוישה\tמשה"_s, u"משה\tמשה"_s};
    QTest::newRow("a spelling of two families has its first row's")
        << u"M"_s << u"הירשל"_s
        << QStringList{u"הרשל\tצבי (הירש)"_s, u"הערשל\tצבי (הירש)"_s, u"הירש\tנפתלי (הירץ)"_s};
    // Here the distances differ: רבקה is 2 away, and ריבקה needs a yod as well, which makes 4.
    QTest::newRow("final alef for he, a woman's name")
        << u"F"_s << u"רבקא"_s << QStringList{u"רבקה\tרבקה"_s, u"ריבקה\tרבקה"_s};
    QTest::newRow("pointed and quoted") << u"M"_s << u"\"שְׁלֹמָא\""_s << QStringList{u"שלמה\tשלמה (זלמן)"_s};
    QTest::newRow("the other type is not searched") << u"F"_s << u"אברהאם"_s << QStringList();
    QTest::newRow("nothing near") << u"M"_s << u"קקקקק"_s << QStringList();
    QTest::newRow("Latin letters") << u"M"_s << u"Moshe"_s << QStringList();
}

void TestNameSearch::nearest()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QStringList, lines);
    NameSearch search(SampleDatabase());
    QList<NearSpelling> found;
    // Rows that expect no spelling still expect true, since finding nothing near is no failure.
    QVERIFY(search.Nearest(type, typed, found));
    QStringList got;
    for (const NearSpelling &s : std::as_const(found))
        got.append(s.name + u'\t' + s.description);
    QCOMPARE(got, lines);
}

void TestNameSearch::nearestLimitOrderAndFamily()
{
    // Twelve spellings near אבגד, at distances 2 (yod added) and 4 (a letter added);
    // משה is stored in two families, 4 first.
    QList<std::pair<QString, QString>> names;
    // These ten cost 4 each and stand first in the list. The two with an added yod cost 2 and are
    // stored after them, so they can lead only by distance.
    for (const QString &letter : {u"ז"_s, u"ח"_s, u"ט"_s, u"כ"_s, u"ל"_s, u"נ"_s, u"ס"_s, u"פ"_s, u"צ"_s, u"ק"_s})
        names.append({u"אבגד"_s + letter, u"5"_s});
    names.append({u"אביגד"_s, u"5"_s});
    names.append({u"אבגדי"_s, u"5"_s});
    names.append({u"משה"_s, u"4"_s});
    names.append({u"משה"_s, u"5"_s});
    const QString path = m_dir.filePath(u"limit-near.db"_s);
    QString error;
    QVERIFY2(testing::MakeDatabase(path, NamesSql(names), &error), qPrintable(error));
    NameSearch search(path);
    QList<NearSpelling> found;
    QVERIFY(search.Nearest(u"M"_s, u"אבגד"_s, found));
    // The two at distance 2 and the first eight at distance 4 fill the ten places, so פ is the
    // last letter shown and צ and ק are cut off.
    QCOMPARE(found.size(), NearestLimit);
    QCOMPARE(found.at(0).name, u"אביגד"_s);
    QCOMPARE(found.at(1).name, u"אבגדי"_s);
    QCOMPARE(found.at(2).name, u"אבגדז"_s);
    QCOMPARE(found.last().name, u"אבגדפ"_s);
    for (qsizetype i = 1; i < found.size(); ++i)
        QVERIFY(found.at(i - 1).distance <= found.at(i).distance);

    // משא is 2 from משה, by the final alef. The two stored rows must come out as one result, with
    // family 4 and its title from the row stored first.
    QVERIFY(search.Nearest(u"M"_s, u"משא"_s, found));
    QCOMPARE(Names(found), QStringList{u"משה"_s});
    QCOMPARE(found.first().familyNum, u"4"_s);
    QVERIFY(found.first().hasFamilyRow);
    QCOMPARE(found.first().description, u"משה"_s);
}

void TestNameSearch::failingDatabase()
{
    // Creating the search on a file that does not exist reports nothing; the failure shows when a
    // search is made.
    NameSearch search(m_dir.filePath(u"missing.db"_s));
    // Starts with an old entry, so the check below shows that a failed search empties the list and
    // leaves no earlier results to be taken for new ones.
    QStringList spellings{u"stale"_s};
    QVERIFY(!search.Complete(u"M"_s, u"אב"_s, spellings));
    QVERIFY(spellings.isEmpty());
    QList<NearSpelling> found;
    QVERIFY(!search.Nearest(u"M"_s, u"אב"_s, found));
    QVERIFY(found.isEmpty());
    QVERIFY(!search.LastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestNameSearch)
#include "test_name_search.moc"
