#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace mavrelon::data {
class Recordset;
}

// The documents of the extract and bibliography windows, built from the current record
// of a record set.
namespace mavrelon::results {

// How much of a full-text file is shown: its first 16 MB, then FullTextCutNote(). The
// extract window holds its whole text in one view; at this size that stays within a few
// hundred megabytes.
inline constexpr qint64 MaxFullTextBytes = 16 * 1024 * 1024;

// The note that ends the text of a full-text file cut at MaxFullTextBytes.
QString FullTextCutNote(bool hebrewInterface);

// A full-text file name from the database names a file inside the program folder and
// nothing else: no separator, no "." or "..", no drive or absolute path, no control
// character.
bool IsSafeFullTextName(const QString &fileName);

// The text part of a full-text file (Windows-1255): for every line a blank and the line,
// a line of blanks only becoming "#" and tabs becoming blanks. Lines end at CR, CR LF or
// LF; a line end at the very end of the file does not start another line.
QString FullTextFromBytes(const QByteArray &bytes);

// The full-text file's text part, or an empty text when the name is unsafe or the file is
// missing, not a regular file or unreadable. A file larger than MaxFullTextBytes gives
// its first MaxFullTextBytes, then a paragraph with FullTextCutNote() in the language of
// the application state.
QString ReadFullText(const QString &programFolder, const QString &fileName);

// The extract window's document for the current record. In full-text mode the text is
// the file's; with no file name there, nothing (the view keeps what it shows).
std::optional<QString> BuildExtractDocument(const data::Recordset &source, bool showFullText,
                                            const QString &programFolder, const QStringList &selectedNames,
                                            bool hebrewDisplay);

// The bibliography window's document: the header, the "N0" block, the entry as stored.
QString BuildBibliographyDocument(const data::Recordset &book);

// The words shown for a book's kind ("R", "S") and community ("A", "S"); empty for
// any other code.
QString KindWord(const QString &code);
QString CommunityWord(const QString &code);

} // namespace mavrelon::results
