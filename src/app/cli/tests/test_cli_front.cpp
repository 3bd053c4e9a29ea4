/*
 * Checks a command-line front end from outside, as child processes working on SQLite files made
 * for the occasion. initTestCase fills one temporary folder with databases, damaged files, a lone
 * copy of the program and a settings file. The data table then gives each case as words with
 * placeholders, which sameAnswer expands before it starts the programs through Run. The folder and
 * the m_settings flag are shared by these steps, and the flag must be set before a case's first
 * run. The last test reads the program's dynamic section instead of running it.
 */
#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using mavrelon::cli::testing::CliRun;

// mavrelon-cli answers a look-up and the rows of a sources query itself, and hands the
// rest to mavrelon-cli-core: both are run on the same arguments and must agree byte for
// byte. A copy of the front alone in a folder shows which of the two answered: without
// mavrelon-cli-core beside it, a hand-over fails.
namespace {

// Which program must have answered: the front, the core program, or either (a case whose
// answer depends on the user, such as a file without permissions, which root reads).
enum Path { Front, Core, Either };

// The whole error text of a hand-over that fails. sameAnswer compares it exactly, final newline
// included, so a change of wording in the front must be made here too.
const QString Alone = u"mavrelon-cli: mavrelon-cli-core, which runs the commands, is not installed\n"_s;

// A value to store: text (valid or not), a blob, a real number, an integer or Null.
struct Value {
    // Decides which of the fields below Insert reads; the others keep their empty or zero values.
    enum Kind { Text, Blob, Real, Int, Null } kind;
    // Serves both Text and Blob. It holds raw bytes, not a QString, so that invalid UTF-8 such as
    // "פג\xFF" reaches the database unchanged.
    QByteArray bytes;
    double real = 0;
    qint64 integer = 0;
};
// The length is taken up to the first zero byte, so neither T nor B can store a value with a zero
// byte inside.
Value T(const char *utf8) { return {Value::Text, QByteArray(utf8), 0, 0}; }
Value B(const char *utf8) { return {Value::Blob, QByteArray(utf8), 0, 0}; }
Value R(double d) { return {Value::Real, {}, d, 0}; }
Value I(qint64 n) { return {Value::Int, {}, 0, n}; }
// An SQL NULL, which is not the same as T(""): book 1 below has a null author, book 2 an empty
// one.
const Value N{Value::Null, {}, 0, 0};

// Stores one row; the values stand in the order of the question marks in `sql`. True means that
// SQLite carried the statement out to its end.
bool Insert(sqlite3 *db, const char *sql, const QList<Value> &values)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    // The list counts from 0 and SQLite's parameters from 1, hence i + 1 in the calls below.
    for (int i = 0; i < int(values.size()); ++i) {
        const Value &v = values.at(i);
        switch (v.kind) {
        case Value::Text:
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The text isn't checked
            // for valid UTF-8 here, which is what lets the fixture hold broken spellings.
            sqlite3_bind_text(stmt, i + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        // A blob stays a blob even in a TEXT column, so the same letters can be stored in two
        // storage classes.
        case Value::Blob:
            sqlite3_bind_blob(stmt, i + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Value::Real: sqlite3_bind_double(stmt, i + 1, v.real); break;
        case Value::Int: sqlite3_bind_int64(stmt, i + 1, v.integer); break;
        case Value::Null: sqlite3_bind_null(stmt, i + 1); break;
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    // Must come on failure as well: a statement left open would keep sqlite3_close from closing
    // the database.
    sqlite3_finalize(stmt);
    return ok;
}

// A small database in the sample's schema with the values the front must either write
// as the core program does or leave to it.
bool MakeFixture(const QString &path, bool wal)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // The column types matter. Family_Num is TEXT in both tables, so I(1) is stored as the text
    // "1" on either side and the two still match. Description, Point_To_Place and the card's Text
    // have no type, so 1.5 stays a real number, -12 an integer and a blob a blob.
    const char *schema =
        "CREATE TABLE Name (Name TEXT, Type TEXT, Family_Num TEXT, Name_E TEXT);"
        "CREATE TABLE Family (Type TEXT, Family_Num TEXT, Description);"
        "CREATE TABLE NameCard (Name TEXT, Type TEXT, Card_Num INTEGER);"
        "CREATE TABLE Card (Num INTEGER, Book_Num INTEGER, Point_To_Place, File_Name, Text);"
        "CREATE TABLE Book (Num INTEGER, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter);";
    // From here on `ok` gathers the results: after a first failure && skips the remaining inserts,
    // but the close at the end is still reached.
    bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (wal)
        ok = ok && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char *name = "INSERT INTO Name VALUES (?, ?, ?, ?)";
    const char *family = "INSERT INTO Family VALUES (?, ?, ?)";
    // Rows with the same type and family number are spellings of one family. An odd value mostly
    // sits in a second spelling: looking up the valid "פגום" leads through family 7 to "פג\xFF",
    // so the trouble comes from the stored data and not from the argument.
    const QList<QList<Value>> names = {
        {T("אברהם"), T("M"), I(1), T("avraham")}, {T("אברם"), T("M"), I(1), T("avram")},
        {T("בן ציון"), T("M"), I(1), T("ben tsiyon")}, {T("ג'ורג'"), T("M"), I(1), T("george")},
        {T("ז׳אק"), T("M"), I(1), T("jacques")}, {T("יוסף-חיים"), T("M"), I(1), T("yosef-haim")},
        {T("Abe"), T("M"), I(1), T("abe")},
        // Two families: the first row's is listed.
        {T("משה"), T("M"), I(2), T("moshe")}, {T("מושה"), T("M"), I(2), T("moshe2")},
        {T("משה"), T("M"), I(3), T("moshe")},
        {T("יצחק"), T("M"), I(4), T("yitshak")},   // no family row
        {T("שרה"), T("F"), I(5), T("sara")}, {T("שרי"), T("F"), I(5), T("sarai")},
        {T("ממשי"), T("M"), I(6), T("real")},       // a real number as the family title
        {T("פגום"), T("M"), I(7), T("bad")}, {T("פג\xFF"), T("M"), I(7), T("bad2")},   // invalid UTF-8
        {T("בום"), T("M"), I(8), T("bom")}, {T("\xEF\xBB\xBF" "בום"), T("M"), I(8), T("bom2")},
        {T("טקסט"), T("M"), T("x7"), T("text")}, {T("טקסטי"), T("M"), T("X7"), T("text2")},   // a text family
        {T("ריק"), T("M"), N, T("null")},          // no family number
        {T("בלוב"), T("M"), I(9), T("blob")}, {B("בלובי"), T("M"), I(9), T("blob2")},
        {N, T("M"), I(10), T("nullname")}, {T("אפס"), T("M"), I(10), T("zero")},
    };
    // Family 4 is left out on purpose for "no family row". The title of x7 is the integer 70, that
    // of 9 holds a tab and a backslash, and that of 10 is null. The x7 row also has a small m as
    // its type, where its names have M.
    const QList<QList<Value>> families = {
        {T("M"), I(1), T("אברהם")}, {T("M"), I(2), T("משה")}, {T("M"), I(3), T("משה השני")},
        {T("F"), I(5), T("שרה")}, {T("M"), I(6), R(1.5)}, {T("M"), I(7), T("פגום")},
        {T("M"), I(8), T("\xEF\xBB\xBF" "בום")}, {T("m"), T("x7"), I(70)}, {T("M"), I(9), T("תיאור\tעם\\תו")},
        {T("M"), I(10), N},
    };
    for (const auto &row : names)
        ok = ok && Insert(db, name, row);
    for (const auto &row : families)
        ok = ok && Insert(db, family, row);
    // Book 1 carries a newline, a tab, a backslash and a carriage return in one field, to compare
    // how both programs write them. The last column runs 2, 1, 3 against the numbers 1, 2, 3, so
    // sorting by the one or the other gives different orders. Book 3 has small r and s where the
    // others have capitals.
    const QList<QList<Value>> books = {
        {I(1), T("ספר א"), N, T("R"), T("A"), T("שורה\nשנייה\tטאב\\ו\r"), I(2)},
        {I(2), T("Book B"), T(""), T("S"), T("S"), T(""), I(1)},
        {I(3), T("ספר ג"), T("מחבר"), T("r"), T("s"), T("ג"), I(3)},
    };
    for (const auto &row : books)
        ok = ok && Insert(db, "INSERT INTO Book VALUES (?, ?, ?, ?, ?, ?, ?)", row);
    // Cards 4 to 8 hold one oddity each: a real number as the place, invalid UTF-8 (C3 28), a byte
    // order mark, a blob that is valid UTF-8, and a blob that isn't (FE FF). Card 1 has vowel
    // points and a CR LF line end.
    const QList<QList<Value>> cards = {
        {I(1), I(1), T("דף ב"), T("avraham1.txt"), T("אַבְרָהָם אבינו\r\nשורה")},
        {I(2), I(2), N, T(""), T("Abraham, ABE and abe")},
        {I(3), I(3), I(-12), N, T("שלישי")},
        {I(4), I(1), R(1.25), N, T("ממשי")},
        {I(5), I(1), N, N, T("פגום \xC3\x28 כאן")},
        {I(6), I(2), N, N, T("\xEF\xBB\xBF" "עם סימן")},
        {I(7), I(2), N, N, B("בלוב\\כאן")},
        {I(8), I(1), N, N, B("\xFE\xFF")},
    };
    for (const auto &row : cards)
        ok = ok && Insert(db, "INSERT INTO Card VALUES (?, ?, ?, ?, ?)", row);
    // Each of cards 4 to 8 is linked to a single name, so a query for that name meets just that
    // oddity. Card 1 hangs on both "אברהם" and "אברם", so a query for the two names reaches it
    // twice. "ABE" is found by a query for "abe" only if case is ignored.
    const QList<QList<Value>> links = {
        {T("אברהם"), T("M"), I(1)}, {T("אברהם"), T("M"), I(2)}, {T("אברהם"), T("M"), I(3)},
        {T("אברם"), T("M"), I(1)}, {T("ABE"), T("M"), I(2)}, {T("ממשי"), T("M"), I(4)},
        {T("פגום"), T("M"), I(5)}, {T("בום"), T("M"), I(6)}, {T("בלוב"), T("M"), I(7)},
        {T("בלובי"), T("M"), I(8)}, {T("שרה"), T("F"), I(1)},
    };
    for (const auto &row : links)
        ok = ok && Insert(db, "INSERT INTO NameCard VALUES (?, ?, ?)", row);
    // Closing the last connection folds the write-ahead log into the database and removes the -wal
    // file, so wal.sqlite is left as a single file still marked as WAL.
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestCliFront final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAnswer_data();
    void sameAnswer();
    void frontLinksNoQt();

private:
    // With `stdoutFile` set, the program's standard output goes to that file and the result's
    // `out` has nothing to read.
    CliRun Run(const QString &program, const QStringList &args, const QString &stdoutFile = {});

    // Home folder, working folder and root of the settings and cache paths for the programs
    // started; it is removed with the test object.
    QTemporaryDir m_home;
    QString m_alone;     // a copy of the front with nothing beside it
    QString m_db;
    // Set by sameAnswer for each case and read by Run, which picks the settings folder by it.
    bool m_settings = false;
};

// Qt Test calls this once before the other tests, and a failed check here keeps them from running,
// so they can rely on every file made below.
void TestCliFront::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QDir home(m_home.path());
    m_db = home.filePath(u"fixture.sqlite"_s);
    QVERIFY(MakeFixture(m_db, false));
    QVERIFY(MakeFixture(home.filePath(u"wal.sqlite"_s), true));
    QVERIFY(MakeFixture(home.filePath(u"walbusy.sqlite"_s), true));
    // An empty -wal file beside a WAL database is what sets "WAL in use" apart from "WAL": with it
    // the front must hand over, without it the front answers.
    QFile busy(home.filePath(u"walbusy.sqlite-wal"_s));
    QVERIFY(busy.open(QIODevice::WriteOnly));
    busy.close();
    QFile text(home.filePath(u"text.mdb"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a database\n");
    text.close();
    QFile shortHeader(home.filePath(u"short.sqlite"_s));
    QVERIFY(shortHeader.open(QIODevice::WriteOnly));
    // The length 16 is given so that the zero byte ending SQLite's magic string is written too.
    // With 40 more bytes the file has 56, short of the 100 of a full SQLite header: the start
    // looks right but the rest can't be read.
    shortHeader.write(QByteArray("SQLite format 3\0", 16) + QByteArray(40, '\1'));
    shortHeader.close();
    // A copy is locked, not the fixture itself, which the other cases still need to read.
    QVERIFY(QFile::copy(m_db, home.filePath(u"locked.sqlite"_s)));
    QVERIFY(QFile::setPermissions(home.filePath(u"locked.sqlite"_s), {}));
    QVERIFY(home.mkdir(u"alone"_s));
    m_alone = home.filePath(u"alone/mavrelon-cli"_s);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli"), m_alone));
    // Without --db, the copy reads the sample database beside it, as the programs of the
    // build read theirs.
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb"), home.filePath(u"alone/Velmora.mdb"_s)));
    // Settings that name a folder holding a copy of the fixture.
    QVERIFY(home.mkpath(u"named"_s) && home.mkpath(u"settings/Mavrelon"_s));
    QVERIFY(QFile::copy(m_db, home.filePath(u"named/Velmora.mdb"_s)));
    // The path has to fit the XDG_CONFIG_HOME that Run sets when m_settings is true. Otherwise Run
    // points to "config", where this setup puts no settings.
    QFile ini(home.filePath(u"settings/Mavrelon/settings.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Database]\nFolder=" + QFile::encodeName(home.filePath(u"named"_s)) + "\n");
    ini.close();
}

// Runs `program`; an argument "<FF>" stands for the byte 0xFF, which a QString cannot
// carry, and is passed through the shell.
CliRun TestCliFront::Run(const QString &program, const QStringList &args, const QString &stdoutFile)
{
    QProcess process;
    // The caller's environment is kept, but home, settings and cache are moved into the test's
    // folder, so that the user's own settings can't change an answer.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.path() + (m_settings ? u"/settings"_s : u"/config"_s));
    env.insert(u"XDG_CONFIG_DIRS"_s, m_home.path() + u"/etc"_s);
    env.insert(u"XDG_CACHE_HOME"_s, m_home.path() + u"/cache"_s);
    process.setProcessEnvironment(env);
    // Lets relative paths such as "fixture.sqlite" and "alone/../fixture.sqlite" find the fixture.
    process.setWorkingDirectory(m_home.path());
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    QStringList argv = args;
    // After `sh -c script`, the next argument is $0, here the program. exec replaces the shell by
    // it, so the exit code or crash seen below is the program's own.
    QString script = u"exec \"$0\""_s;
    // Arguments go by position, not as text in the script, so quotes and blanks in them need no
    // escaping. The braces are needed from the tenth on, since $10 would mean $1 followed by 0.
    // For {"lookup", "<FF>", "M"} the script ends in "${1}" "$(printf 'x\377')" "${3}": the second
    // position is passed but not used, which keeps the numbering.
    for (qsizetype i = 0; i < argv.size(); ++i) {
        // The argument that arrives is the letter x followed by the byte 0xFF.
        if (argv.at(i) == u"<FF>")
            script += u" \"$(printf 'x\\377')\""_s;
        else
            script += u" \"${%1}\""_s.arg(i + 1);
    }
    process.start(u"/bin/sh"_s, QStringList{u"-c"_s, script, program} + argv);
    CliRun run;
    // A program that doesn't start, or takes more than 60 seconds, gives back the result as
    // constructed, with nothing read.
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return run;
    // A crash becomes -1, which no normal exit gives; sameAnswer refuses it.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestCliFront::sameAnswer_data()
{
    // The arguments one a word, "|" standing for a space inside one; "$DB" is the fixture,
    // "$HOME" the test's folder, "''" an empty argument.
    QTest::addColumn<QStringList>("args");
    // Path travels as an int, which Qt's test data can carry without registering the enum.
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("fullDisk");   // standard output on /dev/full
    QTest::addColumn<bool>("settings");   // with settings that name the fixture's folder

    const auto add = [](const char *name, const QString &words, Path path, bool fullDisk = false,
                        bool settings = false) {
        // The split is at every single space, so two in a row would make an extra empty argument.
        // "בן|ציון" becomes one argument with a space in it, and "||" one of two spaces.
        QStringList args = words.split(u' ');
        for (QString &a : args)
            a = a == u"''" ? QString() : a.replace(u'|', u' ');
        QTest::newRow(name) << args << int(path) << fullDisk << settings;
    };
    // The `lookup` and `sources` strings end in a space, ready for a name; `rows` ends in its
    // name, so what is added to it must begin with a space.
    const QString lookup = u"--db $DB lookup --type M "_s;
    const QString rows = u"--db $DB sources --type M --name אברהם"_s;
    const QString sources = u"--db $DB sources --type M --name "_s;

    add("found", lookup + u"אברהם", Front);
    add("not found", lookup + u"אין", Front);
    // "משה" belongs to families 2 and 3, and "מושה" only to 2.
    add("two families", lookup + u"משה", Front);
    add("no family row", lookup + u"יצחק", Front);
    add("woman's name", u"--db $DB lookup --type F שרה"_s, Front);
    add("man's type for a woman", lookup + u"שרה", Front);
    add("name with a space", lookup + u"בן|ציון", Front);
    add("apostrophes", lookup + u"ג'ורג'", Front);
    add("geresh", lookup + u"ז׳אק", Front);
    add("hyphen", lookup + u"יוסף-חיים", Front);
    add("vowel points", lookup + u"אַבְרָהָם", Front);
    add("legacy points", lookup + u"אב\uF0C8רהם", Front);
    add("quotes and blanks", lookup + u"|\t\"אברהם\"|\n", Front);
    add("blank inside quotes", lookup + u"\"|אברהם\"", Front);
    add("Latin, other case", lookup + u"aBE", Front);
    add("dash name", lookup + u"-x", Front);
    add("text family number", lookup + u"טקסט", Front);
    add("no family number", lookup + u"ריק", Front);
    add("null spelling, null title", lookup + u"אפס", Front);
    // From here on the argument is plain and the stored values decide: a spelling or title that
    // isn't ordinary text sends the look-up to the core program, although a null one, as above,
    // doesn't.
    add("blob spelling", lookup + u"בלוב", Core);
    add("real number title", lookup + u"ממשי", Core);
    add("invalid stored spelling", lookup + u"פגום", Core);
    add("byte order mark stored", lookup + u"בום", Core);
    add("no-break space", lookup + u"\u00A0אברהם", Core);
    add("empty name", lookup + u"''", Core);
    add("blank name", lookup + u"||", Core);
    add("points only", lookup + u"\u05B8", Core);
    add("invalid UTF-8 name", lookup + u"<FF>", Core);
    add("--db=FILE", u"--db=$DB lookup --type M אברהם"_s, Front);
    add("name first", u"--db $DB lookup אברהם --type M"_s, Front);
    add("--type=M", u"--db $DB lookup --type=M אברהם"_s, Front);
    add("suggest, found", u"--db $DB lookup --suggest --type M אברהם"_s, Front);
    // The option alone doesn't cause a hand-over: a name that is found is answered by the front,
    // and only a miss, where suggestions are wanted, goes to the core program.
    add("suggest, not found", u"--db $DB lookup --type M אברה --suggest"_s, Core);
    add("type twice", u"--db $DB lookup --type M --type M אברהם"_s, Core);
    add("bad type", u"--db $DB lookup --type m אברהם"_s, Core);
    add("two names", lookup + u"אברהם אברם", Core);
    add("unknown option", u"--db $DB lookup --kind R --type M אברהם"_s, Core);
    add("help", u"--db $DB lookup --help"_s, Core);
    add("version", u"--db $DB lookup --version=1"_s, Core);
    add("no --db", u"lookup --type M אברהם"_s, Front);
    add("no --db, rows", u"sources --type M --name אברהם --name אברם"_s, Front);
    // Settings that name a folder matter only without --db; the next case gives --db under the
    // same settings and stays with the front.
    add("no --db, settings", u"lookup --type M יצחק"_s, Core, false, true);
    add("--db, settings", u"--db $DB lookup --type M יצחק"_s, Front, false, true);
    add("option before the command", u"--version lookup --type M אברהם"_s, Core);
    add("--db twice", u"--db $DB --db $DB lookup --type M אברהם"_s, Core);
    add("--db empty", u"--db= lookup --type M אברהם"_s, Core);
    add("relative path", u"--db fixture.sqlite lookup --type M אברהם"_s, Front);
    // The same file as in the case before, yet the ".." in its path is enough for a hand-over.
    add("path with ..", u"--db alone/../fixture.sqlite lookup --type M אברהם"_s, Core);
    add("missing database", u"--db $HOME/none/Velmora.mdb lookup --type M אברהם"_s, Core);
    add("not SQLite", u"--db $HOME/text.mdb lookup --type M אברהם"_s, Core);
    add("short header", u"--db $HOME/short.sqlite lookup --type M אברהם"_s, Core);
    add("unreadable", u"--db $HOME/locked.sqlite lookup --type M אברהם"_s, Either);   // root reads it
    add("WAL", u"--db $HOME/wal.sqlite lookup --type M אברהם"_s, Front);
    add("WAL in use", u"--db $HOME/walbusy.sqlite lookup --type M אברהם"_s, Core);
    // The macro's path becomes part of the words before they are split, so it must hold no space
    // and no "|". "$DB" is filled in after the split and has no such limit.
    add("Access file", u"--db " MAVRELON_JET4_FIXTURE " lookup --type M אברהם"_s, Core);
    // Here the front itself must report the failed write, with the core program's message and exit
    // code.
    add("lookup, disk full", lookup + u"אברהם", Front, true);

    add("rows", rows, Front);
    add("rows, two names", rows + u" --name אברם", Front);
    add("rows, --format rows", rows + u" --format rows", Front);
    add("rows, --format=rows first", u"--db $DB sources --format=rows --type M --name אברהם"_s, Front);
    add("rows, --kind R", rows + u" --kind R", Front);
    add("rows, --kind S --community S", rows + u" --kind S --community S", Front);
    add("rows, --community A", rows + u" --community A", Front);
    add("rows, empty kind", rows + u" --kind ''", Front);
    add("rows, bad kind", rows + u" --kind X", Core);
    add("rows, Latin, other case", sources + u"abe", Front);
    add("rows, woman", u"--db $DB sources --type F --name שרה"_s, Front);
    add("rows, not found", sources + u"אין", Front);
    // Here the cards count, not the spellings, so these names fall otherwise than in the look-ups:
    // "בום" and "בלוב" lead to cards 6 and 7, which the front writes, while "בלובי" leads to the
    // invalid bytes of card 8.
    add("rows, byte order mark", sources + u"בום", Front);
    add("rows, blob", sources + u"בלוב", Front);
    add("rows, invalid blob", sources + u"בלובי", Core);
    add("rows, real number", sources + u"ממשי", Core);
    add("rows, invalid text", sources + u"פגום", Core);
    add("rows, empty name", sources + u"''", Core);
    add("rows, no name", u"--db $DB sources --type M"_s, Core);
    add("rows, --lines", rows + u" --lines 3", Core);
    add("rows, --width", rows + u" --width=300", Core);
    add("rows, --marked", rows + u" --marked 1", Core);
    add("rows, --output", rows + u" --output $HOME/out.txt", Core);
    add("rows, positional", rows + u" extra", Core);
    add("markup", rows + u" --format markup", Core);
    add("rows, help", rows + u" --help", Core);
    add("rows, invalid UTF-8 name", sources + u"<FF>", Core);
    add("rows, sample database",
        u"--db " MAVRELON_PROGRAM_DIR "/Velmora.mdb sources --type M --name אברהם --name אברם"_s, Front);
    add("rows, WAL", u"--db $HOME/wal.sqlite sources --type M --name אברהם"_s, Front);
    add("rows, not SQLite", u"--db $HOME/text.mdb sources --type M --name אברהם"_s, Core);
    add("rows, disk full", rows, Front, true);
    add("names", u"--db $DB names --type M"_s, Core);

    // Drawn by the program that lays text out, however it is reached.
    add("text", rows + u" --format text", Core);
    add("rtf, two names", rows + u" --name אברם --format=rtf", Core);
    add("print, lines", rows + u" --format print --lines 2", Core);
    add("text, not found", sources + u"אין --format text", Core);
    add("text, format twice", rows + u" --format text --format rtf", Core);
    add("text, no format value", rows + u" --format", Core);
    add("pdf without an output", rows + u" --format pdf", Core);
    add("text, help", rows + u" --format text --help", Core);
    add("text, disk full", rows + u" --format text", Core, true);
    add("text, Access file", u"--db " MAVRELON_JET4_FIXTURE " sources --type M --name אברהם --format text"_s, Core);
}

void TestCliFront::sameAnswer()
{
    QFETCH(QStringList, args);
    QFETCH(int, path);
    QFETCH(bool, fullDisk);
    QFETCH(bool, settings);
    // Must come before the runs below, which take their settings folder from it.
    m_settings = settings;
    for (QString &a : args)
        a.replace(u"$DB"_s, m_db).replace(u"$HOME"_s, m_home.path());
    const QString full = fullDisk ? u"/dev/full"_s : QString();

    const CliRun core = Run(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli-core"), args, full);
    const CliRun front = Run(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli"), args, full);
    // Without this, two programs that crash alike would count as agreeing.
    QVERIFY(core.exitCode >= 0);
    QCOMPARE(front.out, core.out);
    QCOMPARE(front.err, core.err);
    QCOMPARE(front.exitCode, core.exitCode);

    if (path == Either)
        return;
    // Agreement alone doesn't tell who answered, since a needless hand-over gives the same bytes.
    // The lone copy shows it, and a case fails if the front answers more or fewer cases than the
    // table says.
    const CliRun alone = Run(m_alone, args, full);
    if (path == Front) {
        QCOMPARE(alone.err, core.err);
        QCOMPARE(alone.out, core.out);
        QCOMPARE(alone.exitCode, core.exitCode);
    } else {
        // Standard output must be empty: the front has to decide before it writes anything, or a
        // hand-over would add the core program's answer to a half-written one.
        QCOMPARE(alone.err, Alone.toUtf8());
        QCOMPARE(alone.out, QByteArray());
        QCOMPARE(alone.exitCode, 2);
    }
}

// The front must start without Qt: its ELF file names no Qt library.
void TestCliFront::frontLinksNoQt()
{
    QProcess readelf;
    readelf.start(u"readelf"_s, {u"-d"_s, QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli")});
    if (!readelf.waitForStarted())
        QSKIP("readelf is not installed");
    QVERIFY(readelf.waitForFinished());
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    // Proves that readelf really listed the libraries; empty output would pass the check for Qt as
    // well.
    QVERIFY(dynamic.contains(u"libsqlite3"_s));
    // Searches the whole dynamic section, so a library search path with "qt" in it fails too; the
    // message then shows the section.
    QVERIFY2(!dynamic.contains(u"Qt"_s, Qt::CaseInsensitive), qPrintable(dynamic));
}

// Needs no display: only a core application is made, which is enough for QProcess.
QTEST_GUILESS_MAIN(TestCliFront)
#include "test_cli_front.moc"
