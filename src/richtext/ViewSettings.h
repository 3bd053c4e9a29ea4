#pragma once

#include "Markup.h"
#include "settings/FontStyle.h"

#include <QColor>
#include <QString>

#include <array>

// The settings the view reads: font styles of the document's font set, colour pairs of
// the view's colour section, and the print styles with the print engine's fall-backs.
namespace mavrelon::richtext {

enum class ColorSection { Results, Bibliography };

struct ColorPair final {
    QColor fore;
    QColor back;  // invalid: no background of its own
};

struct ViewStyles final {
    std::array<settings::FontStyle, StyleCount> fonts;  // index 7 unused
    std::array<ColorPair, ColorCount> colors;           // 5..7 unused
};

// "r, g, b" with each part read as a whole number; invalid when not three numbers 0..255.
QColor ParseColor(const QString &text);

// Screen styles from the store at `root`: "N0".."N6" under the product prefix +
// `styleKey` (defaults as start-up writes them), N8 = N0 in bold; colours from
// "<section>\ForeColors" and "<section>\BackColors".
ViewStyles ReadViewStyles(const QString &root, const QString &styleKey, ColorSection section);

// The print engine's full style set: index k = "N"k for 0..6, 7 "Topics", 8 "Numbers",
// each with the engine's fall-back when missing.
std::array<settings::FontStyle, StyleCount> ReadPrintStyles(const QString &root, const QString &styleKey);

} // namespace mavrelon::richtext
