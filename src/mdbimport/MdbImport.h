#pragma once

#include <QString>

#include <functional>

// Reading a legacy Access file (Jet 3, Jet 4, ACE) into a new SQLite file.
namespace mavrelon::mdbimport {

enum class TableSet {
    Velmora,   // the five tables, all required, in the spelling the queries use, with indexes
    All,       // every user table of the file, as it is
};

struct ImportOptions {
    TableSet tables = TableSet::Velmora;
    // The code page of Jet 3 text (Jet 4 and ACE hold Unicode). "CP1255" is decoded
    // through the program's own table; any other name goes to libmdb's converter.
    QString jet3Charset = QStringLiteral("CP1255");
    // Called when a table starts and ends, and every few thousand rows in between.
    std::function<void(const QString &table, qint64 done, qint64 total)> progress;
};

enum class ImportResult {
    Done,
    Unreadable,    // not an Access file libmdb can read, or damaged
    NotVelmora,    // readable, but without the five tables and their fields
    OutputFailed,  // the SQLite file could not be written
};

// Reads `in` (opened read-only, never written) into a new SQLite file `out`: written
// under a temporary name beside it and renamed into place only when complete, so that
// on any failure nothing is left at `out`. `error` says what went wrong.
ImportResult ImportAccessFile(const QString &in, const QString &out, const ImportOptions &options,
                              QString *error);

// An Access date (days since 1899-12-30; before it, the whole days count back and the
// fraction is still the time of day) as ISO 8601 text "yyyy-MM-ddTHH:mm:ss", rounded
// to the second. Empty for values outside the years 100 to 9999.
QString IsoDateTime(double accessDate);

} // namespace mavrelon::mdbimport
