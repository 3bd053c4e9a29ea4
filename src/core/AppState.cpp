#include "AppState.h"

#include "ProgramFolder.h"

#include <QLocale>

namespace mavrelon::core {

AppState &State()
{
    static AppState state;
    return state;
}

void InitialiseAfterStartup(AppState &state, const QString &programFolder, qint32 systemLcid)
{
    state.ProgramFolder = programFolder;
    state.HebrewInterface = true;
    state.HebrewDisplay = true;
    state.SystemLCID = systemLcid;
    state.PrintMargin = 200;
    state.DefaultFontName = QStringLiteral("Narkisim");
    state.DefaultFontSize = 12;
}

QString DatabaseFile(const AppState &state)
{
    if (!state.DatabasePath.isEmpty())
        return state.DatabasePath;
    return state.ProgramFolder + QString::fromUtf16(DatabaseFileName);
}

qint32 SystemLocaleId()
{
    // Only the distinction Hebrew / not Hebrew matters to the program; a few common
    // identifiers are given so that the value reads sensibly in a trace.
    switch (QLocale::system().language()) {
    case QLocale::Hebrew: return 1037;
    case QLocale::German: return 1031;
    case QLocale::French: return 1036;
    case QLocale::Russian: return 1049;
    case QLocale::Arabic: return 1025;
    default: return 1033;
    }
}

} // namespace mavrelon::core
