#include "Query.h"

#include "QueryText.h"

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
    return {QString::fromLatin1(sql::NameLookup), {nameType, name}};
}

Query FamilyMembersQuery(const QString &nameType, const QString &familyNum)
{
    return {QString::fromLatin1(sql::FamilyMembers), {nameType, familyNum}};
}

Query FamilyTitleQuery(const QString &nameType, const QString &familyNum)
{
    return {QString::fromLatin1(sql::FamilyTitle), {nameType, familyNum}};
}

namespace {

// The sources query; with `sliceAt`, narrowed to a slice of the cards whose two values go
// at *sliceAt.
Query Sources(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
              const QString &communityFilter, qsizetype *sliceAt = nullptr)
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
    q.sql = QString::fromLatin1(sql::SourcesHead) + placeholders;
    if (sliceAt) {
        *sliceAt = q.params.size();
        q.sql += QString::fromLatin1(sql::SourcesSlice) + u')';
    } else {
        q.sql += QString::fromLatin1(sql::SourcesClose);
    }
    if (!bookKindFilter.isEmpty()) {
        q.sql += QString::fromLatin1(sql::SourcesKindFilter);
        q.params.append(bookKindFilter);
    }
    if (!communityFilter.isEmpty()) {
        q.sql += QString::fromLatin1(sql::SourcesCommunityFilter);
        q.params.append(communityFilter);
    }
    q.sql += QString::fromLatin1(sql::SourcesOrder);
    return q;
}

// The query's keys: the rowids and the order in place of its fields.
QString KeysOf(const QString &sources)
{
    const QString head = QString::fromLatin1(sql::SourcesHead);
    return u"SELECT Card.rowid, Book.rowid, Book.IndexCounter, Card.Num "_s + sources.mid(head.indexOf(u"FROM "_s));
}

} // namespace

Query SourcesQuery(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
                   const QString &communityFilter)
{
    return Sources(nameType, names, bookKindFilter, communityFilter);
}

SourcesByKeys SourcesKeysQuery(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
                               const QString &communityFilter)
{
    SourcesByKeys plan;
    const Query whole = SourcesQuery(nameType, names, bookKindFilter, communityFilter);
    if (whole.isEmpty())
        return plan;
    // The fields, the join and the rest of the query as the whole query has them.
    const QString head = QString::fromLatin1(sql::SourcesHead);
    plan.keys = {KeysOf(whole.sql), whole.params};
    plan.row = head.left(head.indexOf(u"WHERE "_s, head.indexOf(u"FROM "_s))) + u"WHERE Card.rowid = ? AND Book.rowid = ?"_s;
    plan.sliceKeys = Sources(nameType, names, bookKindFilter, communityFilter, &plan.sliceAt);
    plan.sliceKeys.sql = KeysOf(plan.sliceKeys.sql);
    return plan;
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
