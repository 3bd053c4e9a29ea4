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
        bool failed = false;        // a query could not run (the database could not be read)
        bool found = false;         // the queries ran and the name is there
        QStringList names;          // the family's spellings, in the order the rows came back
        bool hasFamilyRow = false;
        QString description;        // the family's title when hasFamilyRow
    };
    // Queries 1 to 3 for `name` (already trimmed, without double quotes) of `nameType`.
    // Sets NameType; datFamily stays on the family row. When a query fails, datFamily
    // keeps its former row, since the open results window and the print heading read it.
    LookupResult Lookup(const QString &nameType, const QString &name);

    // Query 4 through datNameCard; false when `names` is empty (no query sent) or the
    // query failed (LastError() then says why, and datNameCard keeps its former rows and
    // current row, which an open results window still reads). Otherwise the new rows
    // stand in datNameCard with the first current.
    bool RunSources(const QStringList &names, const QString &bookKindFilter, const QString &communityFilter);

    // Why the last Lookup or RunSources failed; empty when its queries ran.
    const QString &LastError() const { return m_lastError; }

private:
    QString m_lastError;
};

// The text of the name box as the lookup uses it: blanks around removed, then every
// double quote removed, then the vowel points (names are stored unpointed).
QString CleanTypedName(const QString &text);

} // namespace mavrelon::data
