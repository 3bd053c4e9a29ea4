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
    NameType = nameType;
    LookupResult result;
    datName.SetRecordSource(NameLookupQuery(nameType, name));
    if (!datName.Refresh() || datName.recordset().Eof())
        return result;
    result.found = true;
    // Of several rows with this spelling, the first one's family is the one listed.
    const QString familyNum = GetFieldText(datName.recordset(), u"Family_Num"_s);

    datName.SetRecordSource(FamilyMembersQuery(nameType, familyNum));
    datName.Refresh();
    for (Recordset &rs = datName.recordset(); !rs.Eof(); rs.MoveNext())
        result.names.append(GetFieldText(rs, u"Name"_s));
    datName.recordset().MoveFirst();

    datFamily.SetRecordSource(FamilyTitleQuery(nameType, familyNum));
    if (datFamily.Refresh() && !datFamily.recordset().Eof()) {
        result.hasFamilyRow = true;
        result.description = GetFieldText(datFamily.recordset(), u"Description"_s);
    }
    return result;
}

bool QuerySession::RunSources(const QStringList &names, const QString &bookKindFilter,
                              const QString &communityFilter)
{
    const Query query = SourcesQuery(NameType, names, bookKindFilter, communityFilter);
    if (query.isEmpty())
        return false;
    datNameCard.SetRecordSource(query);
    return datNameCard.Refresh();
}

QString CleanTypedName(const QString &text)
{
    QString name = text.trimmed();
    name.remove(u'"');
    // Names are stored unpointed, and users paste pointed names.
    return core::StripPoints(name);
}

} // namespace mavrelon::data
