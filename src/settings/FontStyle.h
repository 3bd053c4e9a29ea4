#pragma once

#include <QString>

namespace mavrelon::settings {

// The largest size a style is drawn and measured in, larger than a page. The settings may
// hold any number, but the printer's fonts are sized in twips (20 to the point), and the
// font engine gives negative heights from about 16,384 pixels on.
inline constexpr qint32 MaxFontSize = 800;

// A font style value: "face, size, bold, italic, underline, charset".
struct FontStyle final {
    QString face;        // not trimmed
    qint32 size = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint32 charset = 0;

    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

// Split at ","; the first six pieces are the fields, missing ones empty; numbers read
// with ParseLong, a size above MaxFontSize reading as MaxFontSize; a flag is on when its
// piece reads as a number above 0.
FontStyle ParseFontStyle(const QString &text);
QString FormatFontStyle(const FontStyle &style);

} // namespace mavrelon::settings
