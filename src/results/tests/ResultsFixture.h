#pragma once

#include "core/AppState.h"
#include "data/QuerySession.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The sources of the sample database's demonstration family, as the query window leaves
// them after a look-up of "אברהם" and a sources query for "אברהם" and "אברם".
namespace mavrelon::results::testing {

inline QString SampleDatabase()
{
    return QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb");
}

inline bool PrepareDemonstration(data::QuerySession &session)
{
    if (!QFileInfo::exists(SampleDatabase()))
        return false;
    core::AppState &state = core::State();
    core::InitialiseAfterStartup(state, QDir::toNativeSeparators(QStringLiteral(MAVRELON_PROGRAM_DIR "/")), 1037);
    session.SetDatabase(SampleDatabase());
    if (!session.Lookup(QStringLiteral("M"), QStringLiteral("אברהם")).found)
        return false;
    state.SelectedNames = {QStringLiteral("אברהם"), QStringLiteral("אברם")};
    state.BookKindFilter.clear();
    state.CommunityFilter.clear();
    return session.RunSources(state.SelectedNames, {}, {});
}

} // namespace mavrelon::results::testing
