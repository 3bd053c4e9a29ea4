#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

// A small database for the query window's tests:
// - family M/1 (אברהם, אברם, אברמל) has a title; אברם is the one linked to a second book;
// - רבקה exists only as a woman's name; family M/3 (דוד, דודל) has no Family row and no cards;
// - family M/7 (ישעיהו) has a title longer than its panel;
// - card 100 is linked to both אברהם and אברם; book 10 is a list of Ashkenaz, book 20
//   responsa of Sepharad.
namespace mavrelon::query::testing {

inline bool MakeQueryDatabase(const QString &path)
{
    static const char sql[] =
        "CREATE TABLE Name (Name TEXT, Type TEXT, Family_Num TEXT, Name_E TEXT);"
        "CREATE TABLE Family (Type TEXT, Family_Num TEXT, Description TEXT);"
        "CREATE TABLE NameCard (Name TEXT, Type TEXT, Card_Num INTEGER);"
        "CREATE TABLE Card (Num INTEGER PRIMARY KEY, Book_Num INTEGER, Point_To_Place TEXT, File_Name TEXT, Text TEXT);"
        "CREATE TABLE Book (Num INTEGER PRIMARY KEY, Name TEXT, Author TEXT, SugSefer TEXT, EzorSefer TEXT,"
        "                   Bibliographic TEXT, IndexCounter INTEGER);"
        "INSERT INTO Name VALUES ('אברהם','M','1','Avraham'),('אברם','M','1','Avram'),('אברמל','M','1','Avreml'),"
        "  ('רבקה','F','2','Rivka'),('דוד','M','3','David'),('דודל','M','3','Dovidl'),('ישעיהו','M','7','Yeshayahu');"
        "INSERT INTO Family VALUES ('M','1','אברהם אבינו'),('F','2','רבקה אמנו'),('M','7','ישעיהו בן אמוץ הנביא');"
        "INSERT INTO Book VALUES (10,'ספר הרשימות','מחבר','R','A',NULL,1),(20,'שו\"ת הספרדי',NULL,'S','S',NULL,2);"
        "INSERT INTO Card VALUES (100,10,'פרק א',NULL,'אברהם ואברם'),(101,20,'סימן ב',NULL,'אברם לבדו');"
        "INSERT INTO NameCard VALUES ('אברהם','M',100),('אברם','M',100),('אברם','M',101),('רבקה','F',101);";
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace mavrelon::query::testing
