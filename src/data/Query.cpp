#include "Query.h"

#include <QStringList>

using namespace Qt::StringLiterals;

// Every query filters on the name type, and every value is a bound parameter: a name
// with a quote, a percent sign or SQL text in it is only ever compared, never read as SQL.
// Text compares and sorts without regard to the case of Latin letters, as the original
// engine did: NOCASE folds A to Z only, which is what these texts need, and the sample database's
// indexes carry the same collation so that the look-ups still use them.
// Where the original left the order open, rowid order (the order the rows were stored
// in) and Card.Num make it deterministic.
namespace mavrelon::data {

Query TableQuery(const QString &table)
{
    // Only the tables a data source is bound to before its first query; a table name
    // cannot be a parameter, so it is never taken from outside this list.
    static const QStringList tables = {u"Name"_s, u"Family"_s, u"Book"_s, u"Card"_s, u"NameCard"_s};
    if (!tables.contains(table))
        return {};
    return {u"SELECT * FROM "_s + table + u" ORDER BY rowid"_s, {}};
}

Query NameLookupQuery(const QString &nameType, const QString &name)
{
    return {u"SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Name = ? COLLATE NOCASE ORDER BY rowid"_s,
            {nameType, name}};
}

Query FamilyMembersQuery(const QString &nameType, const QString &familyNum)
{
    return {u"SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE "
             "ORDER BY rowid"_s,
            {nameType, familyNum}};
}

Query FamilyTitleQuery(const QString &nameType, const QString &familyNum)
{
    return {u"SELECT * FROM Family WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE "
             "ORDER BY rowid"_s, {nameType, familyNum}};
}

Query SourcesQuery(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
                   const QString &communityFilter)
{
    if (names.isEmpty())
        return {};
    Query q;
    q.params.append(nameType);
    QString placeholders;
    for (const QString &name : names) {
        placeholders += placeholders.isEmpty() ? u"?"_s : u", ?"_s;
        q.params.append(name);
    }
    // The IN subquery lists a card once however many chosen spellings point to it.
    q.sql = u"SELECT Card.Num AS Num, Card.Point_To_Place AS Point_To_Place, Card.File_Name AS File_Name, "
            "Card.Text AS Text, Book.Name AS Name, Book.SugSefer AS SugSefer, Book.Author AS Author, "
            "Book.EzorSefer AS EzorSefer, Book.Bibliographic AS Bibliographic "
            "FROM Card INNER JOIN Book ON Card.Book_Num = Book.Num "
            "WHERE Card.Num IN (SELECT Card_Num FROM NameCard WHERE Type = ? COLLATE NOCASE "
            "AND Name COLLATE NOCASE IN ("_s
        + placeholders + u"))"_s;
    if (!bookKindFilter.isEmpty()) {
        q.sql += u" AND Book.SugSefer = ? COLLATE NOCASE"_s;
        q.params.append(bookKindFilter);
    }
    if (!communityFilter.isEmpty()) {
        q.sql += u" AND Book.EzorSefer = ? COLLATE NOCASE"_s;
        q.params.append(communityFilter);
    }
    q.sql += u" ORDER BY Book.IndexCounter, Card.Num"_s;
    return q;
}

Query BooksListQuery()
{
    return {u"SELECT * FROM Book ORDER BY IndexCounter, Num"_s, {}};
}

// The spelling is selected twice, as the grid of the names list expects two columns;
// the second is named Name1 so that both can be read by name.
Query NamesListQuery(const QString &nameType)
{
    return {u"SELECT Name AS Name, Name AS Name1 FROM Name WHERE Type = ? COLLATE NOCASE "
             "ORDER BY Name_E COLLATE NOCASE, rowid"_s, {nameType}};
}

} // namespace mavrelon::data
