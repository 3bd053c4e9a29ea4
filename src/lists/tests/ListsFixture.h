#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

// Small databases for the lists' tests.
// Books: the book order (IndexCounter) differs from Num and from the order of insertion;
// book 3 has kind "X" and a Null author, book 4 an empty community and an empty author,
// book 5 a Null community and a name with a letter that Windows-1255 lacks ("ś").
// Names: 34 women's names whose sort order (Name_E) is not the Hebrew order (רחל sorts
// before רבקה and רות); five men's names; שמחה is both.
namespace mavrelon::lists::testing {

struct NameRow {
    const char16_t *name;
    const char *nameE;
};

inline const std::vector<NameRow> &WomensNames()
{
    static const std::vector<NameRow> names = {
        {u"אביגיל", "Avigail"}, {u"אביטל", "Avital"}, {u"אדל", "Adel"},     {u"אודליה", "Odelia"},
        {u"אורית", "Orit"},     {u"אילנה", "Ilana"},  {u"אסתר", "Ester"},   {u"בלה", "Bella"},
        {u"בתיה", "Batya"},     {u"גאולה", "Geula"},  {u"גילה", "Gila"},    {u"דבורה", "Dvora"},
        {u"דינה", "Dina"},      {u"הדסה", "Hadasa"},  {u"חנה", "Chana"},    {u"חוה", "Chava"},
        {u"טובה", "Tova"},      {u"יהודית", "Yehudit"}, {u"יוכבד", "Yocheved"}, {u"יעל", "Yael"},
        {u"לאה", "Lea"},        {u"מרים", "Miriam"},  {u"נחמה", "Nechama"}, {u"נעמי", "Naomi"},
        {u"פנינה", "Pnina"},    {u"צפורה", "Tzipora"}, {u"רבקה", "Rivka"},  {u"רחל", "Rachel"},
        {u"רות", "Rut"},        {u"ריזל", "Reizl"},   {u"שולמית", "Shulamit"}, {u"שרה", "Sara"},
        {u"שמחה", "Simcha"},    {u"תמר", "Tamar"},
    };
    return names;
}

inline const std::vector<NameRow> &MensNames()
{
    static const std::vector<NameRow> names = {
        {u"אברהם", "Avraham"}, {u"אברם", "Avram"}, {u"משה", "Moshe"}, {u"שמחה", "Simcha"}, {u"יצחק", "Yitzchak"},
    };
    return names;
}

// The spellings in the order the names list must show them, worked out here from the
// rows rather than by the query under test.
inline QStringList SortedNames(const std::vector<NameRow> &rows)
{
    std::vector<NameRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const NameRow &a, const NameRow &b) { return QByteArray(a.nameE) < QByteArray(b.nameE); });
    QStringList names;
    for (const NameRow &row : sorted)
        names.append(QString::fromUtf16(row.name));
    return names;
}

struct Contents {
    bool books = true;
    bool women = true;
};

inline bool MakeListsDatabase(const QString &path, Contents contents = {})
{
    QString sql = QStringLiteral(
        "CREATE TABLE Name (Name TEXT, Type TEXT, Family_Num TEXT, Name_E TEXT);"
        "CREATE TABLE Family (Type TEXT, Family_Num TEXT, Description TEXT);"
        "CREATE TABLE NameCard (Name TEXT, Type TEXT, Card_Num INTEGER);"
        "CREATE TABLE Card (Num INTEGER PRIMARY KEY, Book_Num INTEGER, Point_To_Place TEXT, File_Name TEXT, Text TEXT);"
        "CREATE TABLE Book (Num INTEGER PRIMARY KEY, Name TEXT, Author TEXT, SugSefer TEXT, EzorSefer TEXT,"
        "                   Bibliographic TEXT, IndexCounter INTEGER);"
        "INSERT INTO Family VALUES ('M','1','אברהם אבינו');");
    if (contents.books) {
        sql += QStringLiteral(
            "INSERT INTO Book VALUES (1,'ספר השמות','ר'' משה','R','A','נדפס בוילנא',3);"
            "INSERT INTO Book VALUES (2,'שו\"ת בית אהרן','אהרן הכהן','S','S','נדפס בליוורנו',1);"
            "INSERT INTO Book VALUES (3,'קונטרס הכינויים',NULL,'X','A',NULL,5);"
            "INSERT INTO Book VALUES (4,'ספר הגיטין','','R','',NULL,2);"
            "INSERT INTO Book VALUES (5,'מגילת ś','ר'' שמואל','S',NULL,NULL,4);");
    }
    int family = 1;
    auto addNames = [&](const std::vector<NameRow> &rows, const char *type) {
        for (const NameRow &row : rows) {
            const QString name = QString::fromUtf16(row.name);
            const bool firstFamily = name == u"אברהם" || name == u"אברם";
            sql += QStringLiteral("INSERT INTO Name VALUES ('%1','%2','%3','%4');")
                       .arg(name, QString::fromLatin1(type), QString::number(firstFamily ? 1 : ++family),
                            QString::fromLatin1(row.nameE));
        }
    };
    addNames(MensNames(), "M");
    if (contents.women)
        addNames(WomensNames(), "F");

    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace mavrelon::lists::testing
