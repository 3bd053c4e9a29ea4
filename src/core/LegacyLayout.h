#pragma once

#include <QString>

namespace mavrelon::core {

// Turns characters of the legacy 8-bit pointed-font layout (U+F000 + byte, as
// ToMultimodeCodes and ToLowHebrewCodes make them) back into Unicode letters and
// points, so that a Unicode face draws them; the marks of a letter come in the canonical
// order. Other characters pass unchanged.
// Example: U+F0C0 (alef with dagesh) gives U+05D0 U+05BC; U+F0B7 gives a patah.
QString LegacyToUnicode(const QString &text);

// True when the text holds at least one legacy-layout character.
bool HasLegacyCharacters(const QString &text);

} // namespace mavrelon::core
