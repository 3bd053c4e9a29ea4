#pragma once

#include <QString>
#include <QVariantList>

namespace mavrelon::data {

// A record source: SQL text with `?` placeholders and the values bound to them in order.
// Values never become part of the SQL text.
struct Query final {
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The six queries the program sends, written for SQLite with the meaning of the
// original Jet texts.
Query TableQuery(const QString &table);                     // "Name", "Family", "Book"
Query NameLookupQuery(const QString &nameType, const QString &name);
Query FamilyMembersQuery(const QString &nameType, const QString &familyNum);
Query FamilyTitleQuery(const QString &nameType, const QString &familyNum);
// Empty (no SQL) when `names` is empty: no query is sent then.
Query SourcesQuery(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
                   const QString &communityFilter);
// The sources query in two steps, for a reader that takes its rows one at a time: `keys`
// gives, in the query's order, the rowids of each row's card and book and the two values
// it is ordered by; `row` (with those two rowids bound) gives that row as the query
// does. Sorting the keys alone holds no passage while the order is found. Empty when
// `names` is empty.
struct SourcesByKeys final {
    Query keys;
    QString row;
    // The keys of one slice of the cards, for reading the keys on several connections at
    // once: `keys` with the cards narrowed to those whose number leaves remainder k when
    // divided by n (by its absolute value), n and k bound as the values at `sliceAt`.
    Query sliceKeys;
    qsizetype sliceAt = 0;
};
SourcesByKeys SourcesKeysQuery(const QString &nameType, const QStringList &names, const QString &bookKindFilter,
                               const QString &communityFilter);
Query BooksListQuery();
Query NamesListQuery(const QString &nameType);

} // namespace mavrelon::data
