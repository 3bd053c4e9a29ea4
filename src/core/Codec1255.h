#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1255 <-> Unicode, from the program's own table (see the .cpp for why).
// A character's "code" throughout the program is its Windows-1255 byte; a character of
// the legacy pointed-font layout (U+F000 + byte) has that byte as its code.
namespace mavrelon::core::cp1255 {

inline constexpr char16_t LegacyBase = 0xF000;

// The Windows-1255 byte of c, the byte of a legacy-layout character, or -1.
int CodeOf(QChar c);
// The character of code `code` (0..255); U+FFFD for the five unassigned bytes.
QChar CharOf(int code);
// A legacy-layout character for `code`.
inline QChar LegacyChar(int code) { return QChar(char16_t(LegacyBase + (code & 0xFF))); }
inline bool IsLegacy(QChar c) { return c.unicode() >= LegacyBase && c.unicode() <= LegacyBase + 0xFF; }

// Text to bytes; a character without a Windows-1255 form becomes '?' and is counted.
// Legacy-layout characters are written as their byte.
QByteArray Encode(const QString &text, qsizetype *replaced = nullptr);
QString Decode(const QByteArray &bytes);

} // namespace mavrelon::core::cp1255
