#pragma once

#include <QFont>
#include <QString>

namespace mavrelon::settings {
struct FontStyle;
}

// The faces that the settings and the windows name are not installed here; drawing maps
// them to installed faces with good Hebrew and vowel points. The settings keep the
// original names: only drawing is mapped.
namespace mavrelon::richtext {

inline constexpr auto PointedFontFace = u"JQ Hebrew Multimode";

// Installs the substitutions once per process (QFont::insertSubstitutions). Needs a
// QGuiApplication.
void InstallFontSubstitutions();

// The installed face that draws `face`.
QString ResolvedFamily(const QString &face);

// A font for a settings style; the face is resolved. The pointed-text
// face is drawn with a Unicode face, so text in it must go through LegacyToUnicode.
QFont FontForStyle(const settings::FontStyle &style);

// A window font: face, points, bold.
QFont WindowFont(const QString &face, qreal pointSize, bool bold = false);

// Text as it is drawn in a font of `face`: legacy-layout characters decoded to Unicode.
QString DrawableText(const QString &text);

} // namespace mavrelon::richtext
