/*
 * Runs the built program's lookup, sources, names and books commands and checks exit codes,
 * messages and tab-separated rows against the sample database. Most tests go through the local
 * RunCli, which decodes the output to text, and Lines, which cuts it into rows. The test of stored
 * values works on raw bytes instead, after writing a value into a copy of the database, and the
 * permission test starts its own process. initTestCase has to run first, because it writes the
 * damaged file that some failure rows open.
 */
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The exit code starts at -1, a value that no row here expects, so an unfilled result cannot pass
// for a success.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The built program on the sample database of the build (or on --db as given).
Run RunCli(const QStringList &args, const QString &home)
{
    // The full qualification matters: a plain RunCli would find this function itself and recurse
    // without end.
    const auto run = mavrelon::cli::testing::RunCli(args, home);
    return {run.exitCode, run.outText(), run.errText()};
}

// Splits output into rows without the empty piece after the final line break: "a\nb\n" gives a and
// b, and empty output gives an empty list. Only one such piece goes, so a blank row at the end
// still shows up as an extra entry.
QStringList Lines(const QString &out)
{
    QStringList lines = out.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Qt Test calls the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestCliData final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lookup_data();
    void lookup();
    void sourcesRows();
    void sourcesRowsStoredValues_data();
    void sourcesRowsStoredValues();
    void sourcesFilters_data();
    void sourcesFilters();
    void names();
    void books();
    void failures_data();
    void failures();
    void unreadableDatabase();

private:
    // Serves as home for the runs and holds text.mdb and stored.mdb; the directory is deleted
    // together with the test object.
    QTemporaryDir m_home;
};

void TestCliData::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QFile::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")));
    // Used by the damaged database rows of failures_data. The file is closed, and its text written
    // out, when this object goes out of scope at the end of the function.
    QFile text(m_home.filePath(u"text.mdb"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("just some text\n");
}

void TestCliData::lookup_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("output");
    // The title line comes first, then the spellings of the family. Three rows share this text
    // because any spelling of a family must give the same answer, in the same order.
    const QString avraham = u"קבוצה: אברהם\nאברהם\nאברם\nאברמל\nאברמקה\nאברמצי\n"_s;
    QTest::newRow("demonstration") << u"M"_s << u"אברהם"_s << avraham;
    QTest::newRow("another spelling of the family") << u"M"_s << u"אברמצי"_s << avraham;
    QTest::newRow("blanks, double quotes and points removed") << u"M"_s << u"  \"אַבְרָם\" "_s << avraham;
    QTest::newRow("no family title: empty first line") << u"M"_s << u"מכלוף"_s << u"\nמכלוף\nמאכלוף\n"_s;
    QTest::newRow("woman's name") << u"F"_s << u"שמחה"_s << u"קבוצה: שמחה\nשמחה\nשמחלה\n"_s;
}

void TestCliData::lookup()
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, output);
    const Run run = RunCli({u"lookup"_s, u"--type"_s, type, typed}, m_home.path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, output);
}

void TestCliData::sourcesRows()
{
    const Run run = RunCli({u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s,
                            u"--format"_s, u"rows"_s},
                           m_home.path());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = Lines(run.out);
    QStringList nums;
    for (const QString &line : lines) {
        // Eight tabs make nine fields. A tab inside a stored value must come out escaped, or the
        // count would be higher.
        QCOMPARE(line.count(u'\t'), 8);
        nums.append(line.section(u'\t', 0, 0));
    }
    // Each card once, in the books' order and then by number.
    QCOMPARE(nums.mid(0, 4), (QStringList{u"1110"_s, u"1515"_s, u"1520"_s, u"1516"_s}));
    QCOMPARE(nums.count(u"1515"_s), 1);
    // removeDuplicates returns how many entries it took out, so 0 means that no card is listed
    // twice although two names were asked for.
    QCOMPARE(nums.removeDuplicates(), 0);
    QVERIFY(lines.contains(u"1521\tסעיף ג\tavraham3.txt\tכותבין אברהם דמתקרי אברמצי,\\r\\nואם נקרא אברם בלבד, "
                           "כותבין אברם.\tסדר הגט המבואר\tR\tר' דב בער סג\"ל\tA\tסדר כתיבת הגט עם רשימת שמות "
                           "וכינויים, ובה ציוני מקורות."_s));
    // Null author and bibliography, empty citation and file name read as empty.
    QVERIFY(lines.contains(u"1519\tסימן לא\t\tאברמקה לשון חיבה הוא, וכותבין אברהם דמתקרי אברמקה.\t"
                           "שו\"ת בית יעקב החדש\tS\t\tA\t"_s));
    // The double backslashes are C++ escapes: the program prints a backslash and a t where the
    // card's text has a real tab, which keeps the row at nine fields.
    QVERIFY(lines.contains(u"1522\tסימן קכ\t\tאברהם\\tאברם\\tאברמל: שלושתם שם אחד.\tשו\"ת עטרת זקנים\tS\t"
                           "ר' ישראל איסר\tA\tשאלות ותשובות, שני חלקים. החלק השני נדפס אחרי פטירת המחבר."_s));
}

void TestCliData::sourcesRowsStoredValues_data()
{
    // What a card's File_Name holds (bound as text, a blob, a number or Null) and how the
    // row shows it: as the recordset's text of it, invalid UTF-8 with replacement characters.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("asText");   // a byte array bound as text, not as a blob
    QTest::addColumn<QByteArray>("shown");
    // The UTF-8 bytes of U+FFFD, the replacement character. The rows below expect one for each
    // invalid byte, not one for each broken sequence.
    const QByteArray bad = "\xEF\xBF\xBD";
    QTest::newRow("escapes") << QVariant(u"a\\b\tc\r\nd\\\\"_s) << false << QByteArray(R"(a\\b\tc\r\nd\\\\)");
    QTest::newRow("points and a character past the BMP") << QVariant(u"אַבְרָהָם 😀"_s) << false
                                                          << u"אַבְרָהָם 😀"_s.toUtf8();
    QTest::newRow("noncharacters") << QVariant(u"a\uFFFE\uFFFFb"_s) << false << u"a\uFFFE\uFFFFb"_s.toUtf8();
    // Only the first mark goes; the second one and the one after the letter stay. The literals are
    // split before "a" because a hex escape would otherwise take that letter as another digit.
    QTest::newRow("a byte order mark at the start is dropped")
        << QVariant(QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a\xEF\xBB\xBF")) << true
        << QByteArray("\xEF\xBB\xBF" "a\xEF\xBB\xBF");
    // The length is given because a byte array built from a plain C string would end at the NUL.
    QTest::newRow("a NUL character") << QVariant(QByteArray("a\0b", 3)) << true << QByteArray("a\0b", 3);
    QTest::newRow("empty") << QVariant(u""_s) << false << QByteArray();
    QTest::newRow("Null") << QVariant() << false << QByteArray();
    QTest::newRow("whole number") << QVariant(qlonglong(-9223372036854775807LL)) << false
                                  << QByteArray("-9223372036854775807");
    QTest::newRow("fraction") << QVariant(0.1) << false << QByteArray("0.1");
    QTest::newRow("large real") << QVariant(1e20) << false << QByteArray("1.0e+20");
    // The expected text has 15 significant digits, so the last digits of the stored number are
    // rounded away: .123456789 becomes .123457.
    QTest::newRow("many digits") << QVariant(123456789.123456789) << false << QByteArray("123456789.123457");
    // A blob is treated like text: its tab is escaped, and the two bytes after it are a valid
    // Hebrew letter and pass unchanged.
    QTest::newRow("blob of UTF-8") << QVariant(QByteArray("b\t\xD7\x90")) << false << QByteArray("b\\t\xD7\x90");
    QTest::newRow("blob, not UTF-8") << QVariant(QByteArray("a\xFF" "b")) << false << "a" + bad + "b";
    QTest::newRow("a lone byte past ASCII") << QVariant(QByteArray("a\xFF\t")) << true << "a" + bad + "\\t";
    QTest::newRow("a sequence cut short at the end") << QVariant(QByteArray("x\xD7")) << true << "x" + bad;
    // E2 82 needs a third byte, but a tab follows. Both bytes are replaced, and the tab must not
    // be swallowed with them: it is still escaped.
    QTest::newRow("a sequence cut short by a tab") << QVariant(QByteArray("\xE2\x82\t")) << true << bad + bad + "\\t";
    // C0 AF would be a two-byte form of the slash, which UTF-8 allows only as one byte.
    QTest::newRow("overlong") << QVariant(QByteArray("\xC0\xAF")) << true << bad + bad;
    QTest::newRow("overlong of three") << QVariant(QByteArray("\xE0\x80\x80")) << true << bad + bad + bad;
    QTest::newRow("surrogate") << QVariant(QByteArray("\xED\xA0\x80")) << true << bad + bad + bad;
    // ED 9F BF is U+D7FF, the highest code before the surrogates, and must pass; ED A0 80 in the
    // row above is U+D800 and must not.
    QTest::newRow("last before the surrogates") << QVariant(QByteArray("\xED\x9F\xBF")) << true
                                                << QByteArray("\xED\x9F\xBF");
    // These four bytes would be U+110000, one past the last Unicode character.
    QTest::newRow("past U+10FFFF") << QVariant(QByteArray("\xF4\x90\x80\x80")) << true << bad + bad + bad + bad;
    QTest::newRow("a continuation byte first") << QVariant(QByteArray("\x80" "abc")) << true << bad + "abc";
    // Longer values, read eight bytes at a time, with the odd byte at different places.
    QTest::newRow("long, a tab and a backslash among Hebrew") << QVariant(u"אברהם ואברם שם\tאחד הם\\ סוף"_s) << false
                                                             << u"אברהם ואברם שם\\tאחד הם\\\\ סוף"_s.toUtf8();
    QTest::newRow("long, other control characters kept")
        << QVariant(u"abc€defgh😀ijklmnopq\u0001rstuvwxyz"_s) << false
        << u"abc€defgh😀ijklmnopq\u0001rstuvwxyz"_s.toUtf8();
    // The odd byte has offset 12, as four Hebrew letters take 8 bytes and the space and abc take
    // 4. It thus falls inside the second group of eight.
    QTest::newRow("long, a lone byte among Hebrew")
        << QVariant(u"אבגד abc"_s.toUtf8() + "\xFF" + u"הו "_s.toUtf8()) << true
        << u"אבגד abc"_s.toUtf8() + bad + u"הו "_s.toUtf8();
    QTest::newRow("long, an overlong lead") << QVariant(QByteArray("abcdefgh\xC1\x81ijklmnop")) << true
                                            << "abcdefgh" + bad + bad + "ijklmnop";
    // Offset 7, the last byte of the first group of eight; the row before has its bad pair at
    // offset 8, the start of the second group.
    QTest::newRow("long, a continuation byte alone") << QVariant(QByteArray("abcdefg\x80hijklmn")) << true
                                                     << "abcdefg" + bad + "hijklmn";
    QTest::newRow("long, a lead byte alone") << QVariant(QByteArray("abcd\xD7" "efghijkl")) << true
                                             << "abcd" + bad + "efghijkl";
    QTest::newRow("long, a lead byte last") << QVariant(QByteArray("abcdefghijklmn\xD7")) << true
                                            << "abcdefghijklmn" + bad;
    // The value ends exactly with its first eight bytes, so the lead byte has nothing after it to
    // be checked against. The next row does the same at sixteen.
    QTest::newRow("a lead byte eighth and last") << QVariant(QByteArray("abcdefg\xD7")) << true << "abcdefg" + bad;
    QTest::newRow("a lead byte sixteenth and last") << QVariant(QByteArray("abcdefghijklmno\xD7")) << true
                                                    << "abcdefghijklmno" + bad;
    QTest::newRow("longer, a continuation byte alone")
        << QVariant(QByteArray("abcdefghijk\x80lmnopqrstuvw")) << true << "abcdefghijk" + bad + "lmnopqrstuvw";
    QTest::newRow("longer, a lead byte before a space")
        << QVariant(u"אבגדה"_s.toUtf8() + "\xD7 " + u"וזחטי"_s.toUtf8()) << true
        << u"אבגדה"_s.toUtf8() + bad + " " + u"וזחטי"_s.toUtf8();
    // Fifteen Hebrew letters take 30 bytes, so the two line break characters are the last two
    // bytes of the fourth group of eight.
    QTest::newRow("longer, a line break and a carriage return late")
        << QVariant(u"אבגדהוזחטיכלמנס\r\nעפצ"_s) << false << u"אבגדהוזחטיכלמנס\\r\\nעפצ"_s.toUtf8();
    QTest::newRow("invalid after a byte order mark") << QVariant(QByteArray("\xEF\xBB\xBF\xFF")) << true << bad;
}

// The rows command writes the stored bytes itself; whatever the column holds, the line
// reads as the recordset's text of it would.
void TestCliData::sourcesRowsStoredValues()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, asText);
    QFETCH(QByteArray, shown);
    const QString path = m_home.filePath(u"stored.mdb"_s);
    // QFile::copy does not overwrite, so the copy of the previous row has to go first. Each row
    // starts from the unchanged sample.
    QFile::remove(path);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb"), path));
    // The copy takes over the permissions of the sample, which may be read-only, and the UPDATE
    // needs to write.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db, "UPDATE Card SET File_Name = ? WHERE Num = 1515", -1, &stmt, nullptr), SQLITE_OK);
    // Text becomes UTF-8 and a byte array stays as it is, invalid bytes included. For numbers and
    // Null the result is not used.
    const QByteArray bytes = stored.typeId() == QMetaType::QString ? stored.toString().toUtf8() : stored.toByteArray();
    // The order of the branches decides the storage type: Null, whole number and real first, then
    // text, and what remains is a blob. asText is what sends a byte array to the text branch. The
    // length is passed, so a NUL does not end the value, and SQLITE_TRANSIENT makes SQLite take
    // its own copy.
    if (stored.isNull())
        sqlite3_bind_null(stmt, 1);
    else if (stored.typeId() == QMetaType::LongLong)
        sqlite3_bind_int64(stmt, 1, stored.toLongLong());
    else if (stored.typeId() == QMetaType::Double)
        sqlite3_bind_double(stmt, 1, stored.toDouble());
    else if (asText || stored.typeId() == QMetaType::QString)
        sqlite3_bind_text(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_blob(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    // Without an open transaction the UPDATE is committed when this step is done, so the program
    // started below sees it.
    QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);

    // Calls the shared runner directly to get the bytes. Decoding them to a QString would itself
    // put in replacement characters and hide invalid output.
    const auto run = mavrelon::cli::testing::RunCli(
        {u"--db"_s, path, u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s}, m_home.path());
    QCOMPARE(run.exitCode, 0);
    QByteArray line;
    for (const QByteArray &l : run.out.split('\n')) {
        // The tab belongs to the test, so that only the whole number 1515 matches and not a longer
        // one that begins with it.
        if (l.startsWith("1515\t"))
            line = l;
    }
    // Checked before at(2), which needs that field to exist. If card 1515 is not in the output,
    // line stays empty and the test fails here.
    QCOMPARE(line.split('\t').size(), 9);
    QCOMPARE(line.split('\t').at(2), shown);
    // The card after it is untouched.
    QVERIFY(run.out.contains("\n1520\t"));
}

void TestCliData::sourcesFilters_data()
{
    // column is the zero-based field of a row that holds the code: 5 for the kind and 7 for the
    // community.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("code");
    QTest::newRow("list") << QStringList{u"--kind"_s, u"R"_s} << 5 << u"R"_s;
    QTest::newRow("responsa") << QStringList{u"--kind"_s, u"S"_s} << 5 << u"S"_s;
    QTest::newRow("Ashkenaz") << QStringList{u"--community"_s, u"A"_s} << 7 << u"A"_s;
    QTest::newRow("Sepharad") << QStringList{u"--community"_s, u"S"_s} << 7 << u"S"_s;
}

void TestCliData::sourcesFilters()
{
    QFETCH(QStringList, options);
    QFETCH(int, column);
    QFETCH(QString, code);
    // The unfiltered run supplies the expected rows: those whose code matches are picked here and
    // must equal what the program's own filter prints, in the same order.
    const Run all = RunCli({u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s},
                           m_home.path());
    const Run run = RunCli(QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s,
                                       u"אברם"_s} + options,
                           m_home.path());
    QCOMPARE(run.exitCode, 0);
    QStringList expected;
    for (const QString &line : Lines(all.out)) {
        if (line.section(u'\t', column, column) == code)
            expected.append(line);
    }
    // Guards against a comparison that proves nothing, should the sample have no card with this
    // code.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(Lines(run.out), expected);
}

void TestCliData::names()
{
    const Run run = RunCli({u"names"_s, u"--type"_s, u"F"_s}, m_home.path());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = Lines(run.out);
    // Ordered by the sort key: Ana, Basha, Bashke, Batya, Chana, ...
    QCOMPARE(lines.mid(0, 5), (QStringList{u"אנה"_s, u"באשה"_s, u"באשקה"_s, u"בתיה"_s, u"חנה"_s}));
    QVERIFY(lines.contains(u"רבקה"_s));
    // A man's name must not appear in the list for type F.
    QVERIFY(!lines.contains(u"אברהם"_s));
}

void TestCliData::books()
{
    const Run run = RunCli({u"books"_s}, m_home.path());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = Lines(run.out);
    // Checked before first(), which must not be called on an empty list; a failed QCOMPARE leaves
    // the function.
    QCOMPARE(lines.size(), 18);
    // The fields are community, kind, author and title. A missing value leaves its field empty but
    // keeps the tab, as the rows below show.
    QCOMPARE(lines.first(), u"אשכנז\tרשימה\tר' יונה בן אליקים\tקונטרס שמות הגיטין"_s);
    QVERIFY(lines.contains(u"ספרד\tשו\"ת\tר' רפאל בירדוגו\tשו\"ת שערי ורד"_s));
    QVERIFY(lines.contains(u"אשכנז\tשו\"ת\t\tשו\"ת בית יעקב החדש"_s));           // Null author
    QVERIFY(lines.contains(u"אשכנז\t\tר' אפרים פישל\tאגרות וזכרונות בעניין שמות"_s)); // kind "X"
    QVERIFY(lines.contains(u"\tרשימה\tחברה קדישא\tפנקס חברה קדישא"_s));               // community ""
}

void TestCliData::failures_data()
{
    // Exit code 1 stands for a proper request that found nothing, 2 for a wrong call or a database
    // that cannot be used.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");   // the whole of standard error, or null to skip

    const QString home = m_home.path();
    // The name does exist, but as a woman's name, so type M must not find it.
    QTest::newRow("not found") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"רבקה"_s} << 1 << u"לא נמצא\n"_s;
    QTest::newRow("quotes are no SQL") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"x' OR '1'='1"_s} << 1
                                       << u"לא נמצא\n"_s;
    QTest::newRow("no sources") << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"זלמן"_s} << 1
                                << u"לא נמצאו מקורות\n"_s;
    QTest::newRow("no sources after the filters")
        << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"ז'אק"_s, u"--kind"_s, u"S"_s} << 1
        << u"לא נמצאו מקורות\n"_s;
    QTest::newRow("sources of the other type")
        << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"שמחלה"_s} << 1 << u"לא נמצאו מקורות\n"_s;
    // Quotes are removed from a typed name, so nothing is left to look up; that is a wrong call
    // and not a name that was not found.
    QTest::newRow("only double quotes") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"\"\""_s} << 2 << QString();
    QTest::newRow("no type") << QStringList{u"lookup"_s, u"אברהם"_s} << 2 << QString();
    QTest::newRow("bad type") << QStringList{u"names"_s, u"--type"_s, u"X"_s} << 2 << QString();
    QTest::newRow("no name") << QStringList{u"sources"_s, u"--type"_s, u"M"_s} << 2 << QString();
    QTest::newRow("bad kind") << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s,
                                             u"--kind"_s, u"Q"_s}
                              << 2 << QString();
    QTest::newRow("unknown format") << QStringList{u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s,
                                                   u"--format"_s, u"nothing"_s}
                                    << 2 << u"unknown format: nothing\n"_s;
    // This message gives only the file name, whereas the damaged database messages below give the
    // whole path.
    QTest::newRow("missing database")
        << QStringList{u"--db"_s, home + u"/none/Velmora.mdb"_s, u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s} << 2
        << u"File Velmora.mdb not found!\n"_s;
    QTest::newRow("damaged database")
        << QStringList{u"--db"_s, home + u"/text.mdb"_s, u"books"_s} << 2
        << u"File "_s + home + u"/text.mdb is damaged or is not a Velmora database!\n"_s;
    QTest::newRow("damaged database, sources")
        << QStringList{u"--db"_s, home + u"/text.mdb"_s, u"sources"_s, u"--type"_s, u"M"_s, u"--name"_s, u"א"_s}
        << 2 << u"File "_s + home + u"/text.mdb is damaged or is not a Velmora database!\n"_s;
}

void TestCliData::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    const Run run = RunCli(args, m_home.path());
    QCOMPARE(run.exitCode, exitCode);
    // A failed command must print nothing on standard output, so that its message cannot be taken
    // for data.
    QCOMPARE(run.out, QString());
    // For a null err the wording is left open, but some message is still required.
    if (!err.isNull())
        QCOMPARE(run.err, err);
    else
        QVERIFY(!run.err.isEmpty());
}

// A database the user may not read is not called damaged. Root reads every file, so as
// root the companion runs as the unprivileged user "nobody" (through setpriv).
void TestCliData::unreadableDatabase()
{
    QTemporaryDir dir;
    // A temporary directory is open to its owner alone. The other user needs to enter it to reach
    // the file, or the refusal would come from the directory and not from the database.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  | QFile::ReadOther | QFile::ExeOther));
    const QString path = dir.filePath(u"Velmora.mdb"_s);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb"), path));
    // An empty set of permissions: not even the owner may read the file, so the test also works
    // without root.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    const QString cli = QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli");
    const QStringList args{u"--db"_s, path, u"books"_s};
    QProcess process;
    // Both branches start the program directly instead of through the shared runner, because as
    // root the process to start is setpriv, with the program as its argument.
    if (geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv to run as another user");
        // The group and the supplementary groups are dropped along with the user, so that no right
        // of root's groups remains.
        process.start(setpriv, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, cli} + args);
    } else {
        process.start(cli, args);
    }
    // False if the process could not start or takes more than 60 seconds, so the output and exit
    // code below belong to a finished run.
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The build tree must be open to that user (it is not under a private home).
    if (geteuid() == 0 && !err.contains(u"Velmora.mdb"_s))
        QSKIP(qPrintable(u"cannot run as another user here: "_s + err.trimmed()));
    QCOMPARE(err, u"Velmora.mdb cannot be read (permission denied)\n"_s);
    QCOMPARE(process.exitCode(), 2);
}

// Creates a QCoreApplication, so no display is needed. The .moc file is included after it because
// the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestCliData)
#include "test_cli_data.moc"
