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

const QString Alone = u"mavrelon-cli: mavrelon-cli-core, which runs the commands, is not installed\n"_s;

// A value to store: text (valid or not), a blob, a real number, an integer or Null.
struct Value {
    enum Kind { Text, Blob, Real, Int, Null } kind;
    QByteArray bytes;
    double real = 0;
    qint64 integer = 0;
};
Value T(const char *utf8) { return {Value::Text, QByteArray(utf8), 0, 0}; }
Value B(const char *utf8) { return {Value::Blob, QByteArray(utf8), 0, 0}; }
Value R(double d) { return {Value::Real, {}, d, 0}; }
Value I(qint64 n) { return {Value::Int, {}, 0, n}; }
const Value N{Value::Null, {}, 0, 0};

bool Insert(sqlite3 *db, const char *sql, const QList<Value> &values)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    for (int i = 0; i < int(values.size()); ++i) {
        const Value &v = values.at(i);
        switch (v.kind) {
        case Value::Text:
            sqlite3_bind_text(stmt, i + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Value::Blob:
            sqlite3_bind_blob(stmt, i + 1, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Value::Real: sqlite3_bind_double(stmt, i + 1, v.real); break;
        case Value::Int: sqlite3_bind_int64(stmt, i + 1, v.integer); break;
        case Value::Null: sqlite3_bind_null(stmt, i + 1); break;
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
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
    const char *schema =
        "CREATE TABLE Name (Name TEXT, Type TEXT, Family_Num TEXT, Name_E TEXT);"
        "CREATE TABLE Family (Type TEXT, Family_Num TEXT, Description);"
        "CREATE TABLE NameCard (Name TEXT, Type TEXT, Card_Num INTEGER);"
        "CREATE TABLE Card (Num INTEGER, Book_Num INTEGER, Point_To_Place, File_Name, Text);"
        "CREATE TABLE Book (Num INTEGER, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter);";
    bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (wal)
        ok = ok && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
    const char *name = "INSERT INTO Name VALUES (?, ?, ?, ?)";
    const char *family = "INSERT INTO Family VALUES (?, ?, ?)";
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
    const QList<QList<Value>> books = {
        {I(1), T("ספר א"), N, T("R"), T("A"), T("שורה\nשנייה\tטאב\\ו\r"), I(2)},
        {I(2), T("Book B"), T(""), T("S"), T("S"), T(""), I(1)},
        {I(3), T("ספר ג"), T("מחבר"), T("r"), T("s"), T("ג"), I(3)},
    };
    for (const auto &row : books)
        ok = ok && Insert(db, "INSERT INTO Book VALUES (?, ?, ?, ?, ?, ?, ?)", row);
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
    const QList<QList<Value>> links = {
        {T("אברהם"), T("M"), I(1)}, {T("אברהם"), T("M"), I(2)}, {T("אברהם"), T("M"), I(3)},
        {T("אברם"), T("M"), I(1)}, {T("ABE"), T("M"), I(2)}, {T("ממשי"), T("M"), I(4)},
        {T("פגום"), T("M"), I(5)}, {T("בום"), T("M"), I(6)}, {T("בלוב"), T("M"), I(7)},
        {T("בלובי"), T("M"), I(8)}, {T("שרה"), T("F"), I(1)},
    };
    for (const auto &row : links)
        ok = ok && Insert(db, "INSERT INTO NameCard VALUES (?, ?, ?)", row);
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
    CliRun Run(const QString &program, const QStringList &args, const QString &stdoutFile = {});

    QTemporaryDir m_home;
    QString m_alone;     // a copy of the front with nothing beside it
    QString m_db;
};

void TestCliFront::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QDir home(m_home.path());
    m_db = home.filePath(u"fixture.sqlite"_s);
    QVERIFY(MakeFixture(m_db, false));
    QVERIFY(MakeFixture(home.filePath(u"wal.sqlite"_s), true));
    QVERIFY(MakeFixture(home.filePath(u"walbusy.sqlite"_s), true));
    QFile busy(home.filePath(u"walbusy.sqlite-wal"_s));
    QVERIFY(busy.open(QIODevice::WriteOnly));
    busy.close();
    QFile text(home.filePath(u"text.mdb"_s));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a database\n");
    text.close();
    QFile shortHeader(home.filePath(u"short.sqlite"_s));
    QVERIFY(shortHeader.open(QIODevice::WriteOnly));
    shortHeader.write(QByteArray("SQLite format 3\0", 16) + QByteArray(40, '\1'));
    shortHeader.close();
    QVERIFY(QFile::copy(m_db, home.filePath(u"locked.sqlite"_s)));
    QVERIFY(QFile::setPermissions(home.filePath(u"locked.sqlite"_s), {}));
    QVERIFY(home.mkdir(u"alone"_s));
    m_alone = home.filePath(u"alone/mavrelon-cli"_s);
    QVERIFY(QFile::copy(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli"), m_alone));
}

// Runs `program`; an argument "<FF>" stands for the byte 0xFF, which a QString cannot
// carry, and is passed through the shell.
CliRun TestCliFront::Run(const QString &program, const QStringList &args, const QString &stdoutFile)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.path() + u"/config"_s);
    env.insert(u"XDG_CACHE_HOME"_s, m_home.path() + u"/cache"_s);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_home.path());
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    QStringList argv = args;
    QString script = u"exec \"$0\""_s;
    for (qsizetype i = 0; i < argv.size(); ++i) {
        if (argv.at(i) == u"<FF>")
            script += u" \"$(printf 'x\\377')\""_s;
        else
            script += u" \"${%1}\""_s.arg(i + 1);
    }
    process.start(u"/bin/sh"_s, QStringList{u"-c"_s, script, program} + argv);
    CliRun run;
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestCliFront::sameAnswer_data()
{
    QTest::addColumn<QStringList>("args");   // "$DB" is the fixture, "$HOME" the test's folder
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("fullDisk");      // standard output on /dev/full

    const auto lookup = [](const QString &name) { return QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"M"_s, name}; };
    const auto rows = [](const QStringList &rest) { return QStringList{u"--db"_s, u"$DB"_s, u"sources"_s} + rest; };
    const QStringList abraham = {u"--type"_s, u"M"_s, u"--name"_s, u"אברהם"_s};

    QTest::newRow("found") << lookup(u"אברהם"_s) << int(Front) << false;
    QTest::newRow("not found") << lookup(u"אין"_s) << int(Front) << false;
    QTest::newRow("two families") << lookup(u"משה"_s) << int(Front) << false;
    QTest::newRow("no family row") << lookup(u"יצחק"_s) << int(Front) << false;
    QTest::newRow("woman's name") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"F"_s, u"שרה"_s}
                                  << int(Front) << false;
    QTest::newRow("man's type for a woman") << lookup(u"שרה"_s) << int(Front) << false;
    QTest::newRow("name with a space") << lookup(u"בן ציון"_s) << int(Front) << false;
    QTest::newRow("apostrophes") << lookup(u"ג'ורג'"_s) << int(Front) << false;
    QTest::newRow("geresh") << lookup(u"ז׳אק"_s) << int(Front) << false;
    QTest::newRow("hyphen") << lookup(u"יוסף-חיים"_s) << int(Front) << false;
    QTest::newRow("vowel points") << lookup(u"אַבְרָהָם"_s) << int(Front) << false;
    QTest::newRow("legacy points") << lookup(u"אב\uF0C8רהם"_s) << int(Front) << false;
    QTest::newRow("quotes and blanks") << lookup(u" \t\"אברהם\" \n"_s) << int(Front) << false;
    QTest::newRow("blank inside quotes") << lookup(u"\" אברהם\""_s) << int(Front) << false;
    QTest::newRow("Latin, other case") << lookup(u"aBE"_s) << int(Front) << false;
    QTest::newRow("dash name") << lookup(u"-x"_s) << int(Front) << false;
    QTest::newRow("text family number") << lookup(u"טקסט"_s) << int(Front) << false;
    QTest::newRow("no family number") << lookup(u"ריק"_s) << int(Front) << false;
    QTest::newRow("blob spelling") << lookup(u"בלוב"_s) << int(Core) << false;
    QTest::newRow("null spelling, null title") << lookup(u"אפס"_s) << int(Front) << false;
    QTest::newRow("real number title") << lookup(u"ממשי"_s) << int(Core) << false;
    QTest::newRow("invalid stored spelling") << lookup(u"פגום"_s) << int(Core) << false;
    QTest::newRow("byte order mark stored") << lookup(u"בום"_s) << int(Core) << false;
    QTest::newRow("no-break space") << lookup(u"\u00A0אברהם"_s) << int(Core) << false;
    QTest::newRow("empty name") << lookup(QString()) << int(Core) << false;
    QTest::newRow("blank name") << lookup(u"  "_s) << int(Core) << false;
    QTest::newRow("points only") << lookup(u"\u05B8"_s) << int(Core) << false;
    QTest::newRow("invalid UTF-8 name") << lookup(u"<FF>"_s) << int(Core) << false;
    QTest::newRow("--db=FILE") << QStringList{u"--db=$DB"_s, u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s}
                               << int(Front) << false;
    QTest::newRow("name first") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"אברהם"_s, u"--type"_s, u"M"_s}
                                << int(Front) << false;
    QTest::newRow("--type=M") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type=M"_s, u"אברהם"_s}
                              << int(Front) << false;
    QTest::newRow("suggest, found") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--suggest"_s, u"--type"_s,
                                                   u"M"_s, u"אברהם"_s} << int(Front) << false;
    QTest::newRow("suggest, not found") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"M"_s,
                                                       u"אברה"_s, u"--suggest"_s} << int(Core) << false;
    QTest::newRow("type twice") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"M"_s, u"--type"_s,
                                               u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("bad type") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"m"_s, u"אברהם"_s}
                              << int(Core) << false;
    QTest::newRow("two names") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s,
                                              u"אברם"_s} << int(Core) << false;
    QTest::newRow("unknown option") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--kind"_s, u"R"_s, u"--type"_s,
                                                   u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("help") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--help"_s} << int(Core) << false;
    QTest::newRow("version") << QStringList{u"--db"_s, u"$DB"_s, u"lookup"_s, u"--version=1"_s} << int(Core) << false;
    QTest::newRow("no --db") << QStringList{u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("--db twice") << QStringList{u"--db"_s, u"$DB"_s, u"--db"_s, u"$DB"_s, u"lookup"_s, u"--type"_s,
                                               u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("--db empty") << QStringList{u"--db="_s, u"lookup"_s, u"--type"_s, u"M"_s, u"אברהם"_s}
                                << int(Core) << false;
    QTest::newRow("relative path") << QStringList{u"--db"_s, u"fixture.sqlite"_s, u"lookup"_s, u"--type"_s, u"M"_s,
                                                  u"אברהם"_s} << int(Front) << false;
    QTest::newRow("path with ..") << QStringList{u"--db"_s, u"alone/../fixture.sqlite"_s, u"lookup"_s, u"--type"_s,
                                                 u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("missing database") << QStringList{u"--db"_s, u"$HOME/none/Velmora.mdb"_s, u"lookup"_s,
                                                     u"--type"_s, u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("not SQLite") << QStringList{u"--db"_s, u"$HOME/text.mdb"_s, u"lookup"_s, u"--type"_s, u"M"_s,
                                               u"אברהם"_s} << int(Core) << false;
    QTest::newRow("short header") << QStringList{u"--db"_s, u"$HOME/short.sqlite"_s, u"lookup"_s, u"--type"_s,
                                                 u"M"_s, u"אברהם"_s} << int(Core) << false;
    // Root reads a file without permissions.
    QTest::newRow("unreadable") << QStringList{u"--db"_s, u"$HOME/locked.sqlite"_s, u"lookup"_s, u"--type"_s, u"M"_s,
                                               u"אברהם"_s} << int(Either) << false;
    QTest::newRow("WAL") << QStringList{u"--db"_s, u"$HOME/wal.sqlite"_s, u"lookup"_s, u"--type"_s, u"M"_s,
                                        u"אברהם"_s} << int(Front) << false;
    QTest::newRow("WAL in use") << QStringList{u"--db"_s, u"$HOME/walbusy.sqlite"_s, u"lookup"_s, u"--type"_s,
                                               u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("Access file") << QStringList{u"--db"_s, QStringLiteral(MAVRELON_JET4_FIXTURE), u"lookup"_s,
                                                u"--type"_s, u"M"_s, u"אברהם"_s} << int(Core) << false;
    QTest::newRow("lookup, disk full") << lookup(u"אברהם"_s) << int(Front) << true;

    QTest::newRow("rows") << rows(abraham) << int(Front) << false;
    QTest::newRow("rows, two names") << rows(abraham + QStringList{u"--name"_s, u"אברם"_s}) << int(Front) << false;
    QTest::newRow("rows, --format rows") << rows(abraham + QStringList{u"--format"_s, u"rows"_s}) << int(Front) << false;
    QTest::newRow("rows, --format=rows first") << rows(QStringList{u"--format=rows"_s} + abraham) << int(Front) << false;
    QTest::newRow("rows, --kind R") << rows(abraham + QStringList{u"--kind"_s, u"R"_s}) << int(Front) << false;
    QTest::newRow("rows, --kind S --community S")
        << rows(abraham + QStringList{u"--kind"_s, u"S"_s, u"--community"_s, u"S"_s}) << int(Front) << false;
    QTest::newRow("rows, --community A") << rows(abraham + QStringList{u"--community"_s, u"A"_s}) << int(Front) << false;
    QTest::newRow("rows, empty kind") << rows(abraham + QStringList{u"--kind"_s, QString()}) << int(Front) << false;
    QTest::newRow("rows, bad kind") << rows(abraham + QStringList{u"--kind"_s, u"X"_s}) << int(Core) << false;
    QTest::newRow("rows, Latin, other case") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"abe"_s}) << int(Front)
                                             << false;
    QTest::newRow("rows, woman") << rows({u"--type"_s, u"F"_s, u"--name"_s, u"שרה"_s}) << int(Front) << false;
    QTest::newRow("rows, not found") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"אין"_s}) << int(Front) << false;
    QTest::newRow("rows, byte order mark") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"בום"_s}) << int(Front) << false;
    QTest::newRow("rows, blob") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"בלוב"_s}) << int(Front) << false;
    QTest::newRow("rows, invalid blob") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"בלובי"_s}) << int(Core) << false;
    QTest::newRow("rows, real number") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"ממשי"_s}) << int(Core) << false;
    QTest::newRow("rows, invalid text") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"פגום"_s}) << int(Core) << false;
    QTest::newRow("rows, empty name") << rows({u"--type"_s, u"M"_s, u"--name"_s, QString()}) << int(Core) << false;
    QTest::newRow("rows, no name") << rows({u"--type"_s, u"M"_s}) << int(Core) << false;
    QTest::newRow("rows, --lines") << rows(abraham + QStringList{u"--lines"_s, u"3"_s}) << int(Core) << false;
    QTest::newRow("rows, --width") << rows(abraham + QStringList{u"--width=300"_s}) << int(Core) << false;
    QTest::newRow("rows, --marked") << rows(abraham + QStringList{u"--marked"_s, u"1"_s}) << int(Core) << false;
    QTest::newRow("rows, --output") << rows(abraham + QStringList{u"--output"_s, u"$HOME/out.txt"_s}) << int(Core)
                                    << false;
    QTest::newRow("rows, positional") << rows(abraham + QStringList{u"extra"_s}) << int(Core) << false;
    QTest::newRow("markup") << rows(abraham + QStringList{u"--format"_s, u"markup"_s}) << int(Core) << false;
    QTest::newRow("rows, help") << rows(abraham + QStringList{u"--help"_s}) << int(Core) << false;
    QTest::newRow("rows, invalid UTF-8 name") << rows({u"--type"_s, u"M"_s, u"--name"_s, u"<FF>"_s}) << int(Core)
                                              << false;
    QTest::newRow("rows, sample database")
        << QStringList{u"--db"_s, QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb"), u"sources"_s, u"--type"_s,
                       u"M"_s, u"--name"_s, u"אברהם"_s, u"--name"_s, u"אברם"_s} << int(Front) << false;
    QTest::newRow("rows, WAL") << QStringList{u"--db"_s, u"$HOME/wal.sqlite"_s, u"sources"_s} + abraham << int(Front)
                               << false;
    QTest::newRow("rows, not SQLite") << QStringList{u"--db"_s, u"$HOME/text.mdb"_s, u"sources"_s} + abraham
                                      << int(Core) << false;
    QTest::newRow("rows, disk full") << rows(abraham) << int(Front) << true;
    QTest::newRow("names") << QStringList{u"--db"_s, u"$DB"_s, u"names"_s, u"--type"_s, u"M"_s} << int(Core) << false;
}

void TestCliFront::sameAnswer()
{
    QFETCH(QStringList, args);
    QFETCH(int, path);
    QFETCH(bool, fullDisk);
    for (QString &a : args)
        a.replace(u"$DB"_s, m_db).replace(u"$HOME"_s, m_home.path());
    const QString full = fullDisk ? u"/dev/full"_s : QString();

    const CliRun core = Run(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli-core"), args, full);
    const CliRun front = Run(QStringLiteral(MAVRELON_PROGRAM_DIR "/mavrelon-cli"), args, full);
    QVERIFY(core.exitCode >= 0);
    QCOMPARE(front.out, core.out);
    QCOMPARE(front.err, core.err);
    QCOMPARE(front.exitCode, core.exitCode);

    if (path == Either)
        return;
    const CliRun alone = Run(m_alone, args, full);
    if (path == Front) {
        QCOMPARE(alone.err, core.err);
        QCOMPARE(alone.out, core.out);
        QCOMPARE(alone.exitCode, core.exitCode);
    } else {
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
    QVERIFY(dynamic.contains(u"libsqlite3"_s));
    QVERIFY2(!dynamic.contains(u"Qt"_s, Qt::CaseInsensitive), qPrintable(dynamic));
}

QTEST_GUILESS_MAIN(TestCliFront)
#include "test_cli_front.moc"
