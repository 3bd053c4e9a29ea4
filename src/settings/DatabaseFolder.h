#pragma once

#include <QString>
#include <QStringList>

// Where the database is: the program folder, unless a settings store names another
// folder for it (an office's database on a shared disk). The folder holds Velmora.mdb
// and its full-text files, exactly as the program folder would.
//
// The setting is the value "Folder" of the key "Database":
//
//     [Database]
//     Folder=/srv/mavrelon
//
// in the user's store, else in the system-wide store of the same name in each folder of
// $XDG_CONFIG_DIRS (/etc/xdg/Mavrelon/settings.ini by default), the first that has it.
// A relative folder is taken from the folder of the store that names it.
namespace mavrelon::settings {

inline constexpr auto DatabaseKey = u"Database";
inline constexpr auto DatabaseFolderValue = u"Folder";

// The user's store, then the system-wide stores, in the order they are consulted.
QStringList DatabaseSettingRoots();

// The folder the first of `roots` names, ending with the platform's separator; empty
// when none names one.
QString ConfiguredDatabaseFolder(const QStringList &roots);

// The configured folder, else the program folder found from `executableDir`.
QString DatabaseFolder(const QString &executableDir, const QStringList &roots = DatabaseSettingRoots());

} // namespace mavrelon::settings
