#pragma once

#include "data/DataSource.h"

#include <QString>
#include <QStringList>

namespace mavrelon::data {

// The query window's three data sources and lookup state. The results, extract and
// bibliography windows and the print heading read it, so it lives here and not in a window.
class QuerySession final
{
public:
    QuerySession() = default;
    Q_DISABLE_COPY_MOVE(QuerySession)

    DataSource datName;
    DataSource datFamily;
    DataSource datNameCard;
    QString NameType = QStringLiteral("M");
    // The record set, positioned on one book, that the bibliography window shows.
    Recordset *BibliographyRecordset = nullptr;

    // Sets the database path on the three sources (datName, datNameCard, datFamily) and
    // binds datName and datFamily to their whole tables.
    void SetDatabase(const QString &path);

    struct LookupResult {
        bool found = false;
        QStringList names;          // the family's spellings, in the order the rows came back
        bool hasFamilyRow = false;
        QString description;        // the family's title when hasFamilyRow
    };
    // Queries 1 to 3 for `name` (already trimmed, without double quotes) of `nameType`.
    // Sets NameType; datFamily stays on the family row.
    LookupResult Lookup(const QString &nameType, const QString &name);

    // Query 4 through datNameCard; false when `names` is empty (no query sent).
    // The rows stay in datNameCard with the first current.
    bool RunSources(const QStringList &names, const QString &bookKindFilter, const QString &communityFilter);
};

// The text of the name box as the lookup uses it: blanks around removed, then every
// double quote removed, then the vowel points (names are stored unpointed).
QString CleanTypedName(const QString &text);

} // namespace mavrelon::data
