#pragma once

#include <QString>
#include <QStringList>

namespace mavrelon::core {

// The one shared application state, read and written on the user-interface thread.
// Members carry the names the rest of the program knows them by.
struct AppState final {
    QString ProgramFolder;          // ends with the platform's separator
    bool HebrewInterface = true;
    bool HebrewDisplay = true;
    qint32 SystemLCID = 1037;       // 1037 is Hebrew
    QString DefaultFontName;
    qint32 DefaultFontSize = 0;
    QString DefaultFontSizeText;    // filled when the defaults are written
    qint16 PrintMargin = 0;         // twips
    QStringList SelectedNames;      // index 0 upwards, in list order
    QString BookKindFilter;         // "", "R" or "S"
    QString CommunityFilter;        // "", "A" or "S"
    bool ShowFullText = false;      // the extract window shows the full-text file
    // The SQLite file that the queries read when Velmora.mdb is an Access file: its
    // cache. Empty: Velmora.mdb in ProgramFolder itself.
    QString DatabasePath;
};

// The file that every data source is given: DatabasePath, else Velmora.mdb in ProgramFolder.
QString DatabaseFile(const AppState &state);

// The program's instance.
AppState &State();

// Steps 3 and 5 to 8 of start-up: the values every window reads afterwards.
// The interface flags end up True whatever the platform reports.
void InitialiseAfterStartup(AppState &state, const QString &programFolder, qint32 systemLcid);

// The system's default locale as a Windows locale identifier (1037 Hebrew, 1033 English, ...).
qint32 SystemLocaleId();

} // namespace mavrelon::core
