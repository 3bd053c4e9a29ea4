/*
 * Turns a typed spelling into its family's spellings and title, then chosen spellings into source
 * rows. Lookup stores the name type that RunSources later filters by, so it comes first. Both take
 * the database path from the member sources, which SetDatabase must have set.
 */
#include "QuerySession.h"

#include "core/TextUtils.h"

using namespace Qt::StringLiterals;

namespace mavrelon::data {

void QuerySession::SetDatabase(const QString &path)
{
    datName.SetDatabaseName(path);
    datNameCard.SetDatabaseName(path);
    datFamily.SetDatabaseName(path);
    datName.SetRecordSource(TableQuery(u"Name"_s));
    datFamily.SetRecordSource(TableQuery(u"Family"_s));
    datNameCard.SetRecordSource(Query());
}

QuerySession::LookupResult QuerySession::Lookup(const QString &nameType, const QString &name)
{
    // Set before any query runs, so it stays changed even when the look-up fails or finds nothing.
    NameType = nameType;
    m_lastError.clear();
    LookupResult result;
    const auto fail = [&](const DataSource &source) {
        m_lastError = source.LastError();
        // Drops spellings already gathered when the title query is the one that fails.
        result = LookupResult();
        result.failed = true;
        return result;
    };
    datName.SetRecordSource(NameLookupQuery(nameType, name));
    if (!datName.Refresh())
        return fail(datName);
    if (datName.recordset().Eof())
        return result;
    // Of several rows with this spelling, the first one's family is the one listed.
    const QString familyNum = GetFieldText(datName.recordset(), u"Family_Num"_s);

    // Reuses datName, which is why familyNum was copied out of the first result beforehand.
    datName.SetRecordSource(FamilyMembersQuery(nameType, familyNum));
    if (!datName.Refresh())
        return fail(datName);
    for (Recordset &rs = datName.recordset(); !rs.Eof(); rs.MoveNext())
        result.names.append(GetFieldText(rs, u"Name"_s));
    datName.recordset().MoveFirst();

    DataSource family;
    family.SetDatabaseName(datFamily.DatabaseName());
    family.SetRecordSource(FamilyTitleQuery(nameType, familyNum));
    if (!family.Refresh())
        return fail(family);
    // Replaced even when the title query gives no row; the result is then found without
    // hasFamilyRow.
    datFamily = std::move(family);
    result.found = true;
    if (!datFamily.recordset().Eof()) {
        result.hasFamilyRow = true;
        result.description = GetFieldText(datFamily.recordset(), u"Description"_s);
    }
    return result;
}

bool QuerySession::RunSources(const QStringList &names, const QString &bookKindFilter,
                              const QString &communityFilter)
{
    m_lastError.clear();
    const Query query = SourcesQuery(NameType, names, bookKindFilter, communityFilter);
    // LastError() is empty here, which tells this false from a failed query.
    if (query.isEmpty())
        return false;
    DataSource sources;
    sources.SetDatabaseName(datNameCard.DatabaseName());
    sources.SetRecordSource(query);
    if (!sources.Refresh()) {
        m_lastError = sources.LastError();
        return false;
    }
    // Moved in only after success, so a failure leaves the former rows in place.
    datNameCard = std::move(sources);
    return true;
}

QString CleanTypedName(const QString &text)
{
    QString name = text.trimmed();
    // Inner quotes go too: a"b becomes ab.
    name.remove(u'"');
    // Names are stored unpointed, and users paste pointed names.
    return core::StripPoints(name);
}

} // namespace mavrelon::data
