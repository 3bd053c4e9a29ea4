#pragma once

#include <QString>

namespace mavrelon::data {

enum class DatabaseFormat { Missing, SQLite, Access, Unknown };

// The format of the file from its first bytes.
DatabaseFormat DetectFormat(const QString &path);

// The database check of start-up. Empty when the file can be used; otherwise the
// message to show (in English whatever the interface, like the missing-file message:
// the language is set only after the check). Checks that the file exists, can be read,
// is an SQLite file that opens read-only and is not held by another program, and holds
// the five tables with every field the queries read. An Access file is checked through
// its cache.
QString CheckDatabase(const QString &path);

// How the messages name a database file: "Velmora.mdb" for the program's own, otherwise
// the path as given (a database chosen with the companion's --db).
QString DatabaseDisplayName(const QString &path);

// "File Velmora.mdb is damaged or is not a Velmora database!"
QString DatabaseDamagedMessage(const QString &name = QStringLiteral("Velmora.mdb"));
// "Velmora.mdb is in use by another program", and its Hebrew twin.
QString DatabaseBusyMessage(const QString &name = QStringLiteral("Velmora.mdb"), bool hebrewInterface = false);
// "Velmora.mdb cannot be read (permission denied)", and its Hebrew twin.
QString DatabaseUnreadableMessage(const QString &name = QStringLiteral("Velmora.mdb"), bool hebrewInterface = false);

} // namespace mavrelon::data
