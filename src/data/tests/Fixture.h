#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

// Small databases written by the tests themselves.
namespace mavrelon::data::testing {

// Writes a new SQLite file at `path` from `sql`; false (and the error in `error`) on failure.
inline bool MakeDatabase(const QString &path, const QByteArray &sql, QString *error = nullptr)
{
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char *message = nullptr;
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    return ok;
}

inline QByteArray SchemaSql()
{
    return QByteArrayLiteral(
        "CREATE TABLE Name (Name TEXT NOT NULL, Type TEXT NOT NULL, Family_Num TEXT NOT NULL, Name_E TEXT);\n"
        "CREATE TABLE Family (Type TEXT NOT NULL, Family_Num TEXT NOT NULL, Description TEXT NOT NULL);\n"
        "CREATE TABLE NameCard (Name TEXT NOT NULL, Type TEXT NOT NULL, Card_Num INTEGER NOT NULL);\n"
        "CREATE TABLE Card (Num INTEGER PRIMARY KEY, Book_Num INTEGER NOT NULL, Point_To_Place TEXT,\n"
        "                   File_Name TEXT, Text TEXT NOT NULL);\n"
        "CREATE TABLE Book (Num INTEGER PRIMARY KEY, Name TEXT NOT NULL, Author TEXT, SugSefer TEXT,\n"
        "                   EzorSefer TEXT, Bibliographic TEXT, IndexCounter INTEGER);\n");
}

// Rows chosen for the edge cases of the queries:
// - family M/1 has three spellings and a title; F/1 is another family with the same key;
// - רבקה exists only as a woman's name; family M/3 (דוד, דודל) has no Family row;
// - משה is in families M/4 (first row) and M/5 (later row);
// - card 100 is linked to both אברהם and אברם; card 102 is linked to אברהם only as F;
// - card 99 belongs to the same book as 100 but was stored after it;
// - card 101 has a Null File_Name and an empty Point_To_Place, its book a Null Author;
// - names with an apostrophe, a double quote and a percent sign are stored as such.
inline QByteArray FixtureSql()
{
    return SchemaSql()
        + QByteArrayLiteral(
            "INSERT INTO Name VALUES ('אברהם','M','1','Avraham'),('אברם','M','1','Avram'),"
            "('אברמל','M','1','Avreml'),('שרה','F','1','Sara'),('שרי','F','1','Sarai'),"
            "('רבקה','F','2','Rivka'),('דוד','M','3','David'),('דודל','M','3','Dovidl'),"
            "('משה','M','4','Moshe'),('משה','M','5','Moshe2'),('מוישה','M','4','Moishe'),"
            "('מוזס','M','5','Mozes'),('ג''ורג''','M','6','George'),('אב\"ד','M','6','Avad'),"
            "('100%','M','6','Percent');\n"
            "INSERT INTO Family VALUES ('M','1','אברהם אבינו'),('F','1','שרה אמנו'),('F','2','רבקה'),"
            "('M','4','משה'),('M','5','מוזס'),('M','6','שמות לועזיים');\n"
            "INSERT INTO Book VALUES (10,'ספר ב','מחבר ב','R','A','ביבליוגרפיה ב',2),"
            "(20,'ספר א',NULL,'S','S',NULL,1),(30,'ספר ג','מחבר ג','R','S','ג',3);\n"
            "INSERT INTO Card VALUES (100,10,'פרק א','a.txt','אברהם ואברם'),"
            "(101,20,'',NULL,'אברם לבדו'),(102,10,'פרק ב','b.txt','אברהם אשה'),"
            "(103,30,'סימן ג','','ג''ורג'' ואב\"ד'),(99,10,'פרק ז','c.txt','אברהם שוב');\n"
            "INSERT INTO NameCard VALUES ('אברהם','M',100),('אברם','M',100),('אברם','M',101),"
            "('אברהם','F',102),('אברהם','M',99),('אברמל','M',103),('ג''ורג''','M',103),"
            "('אב\"ד','M',103);\n");
}

} // namespace mavrelon::data::testing
