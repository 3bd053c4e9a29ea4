#pragma once

#include <QString>

namespace mavrelon::data {

enum class DatabaseFormat { Missing, SQLite, Access, Unknown };

// The format of the file from its first bytes.
DatabaseFormat DetectFormat(const QString &path);

// The database check of start-up. Empty when the file can be used; otherwise the
// message to show (in English whatever the interface, like the missing-file message).
// Checks that the file exists, is an SQLite file that opens read-only, and holds the five
// tables with every field the queries read. An Access file is checked through its cache.
QString CheckDatabase(const QString &path);

QString DatabaseDamagedMessage();       // "File Velmora.mdb is damaged or is not a Velmora database!"

} // namespace mavrelon::data
