/*
 * Converts between a font style and its comma-separated settings text; blanks after the commas are
 * left to ParseLong, so only the face keeps them.
 */
#include "FontStyle.h"

#include "core/TextUtils.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mavrelon::settings {

FontStyle ParseFontStyle(const QString &text)
{
    const QStringList pieces = text.split(u',');
    // A short text such as "Arial, 10, 1" leaves the later fields off or 0.
    const auto piece = [&pieces](qsizetype i) { return i < pieces.size() ? pieces.at(i) : QString(); };

    FontStyle style;
    style.face = piece(0);
    // Only the upper end is limited: 801 becomes 800, but -5 stays -5.
    style.size = qMin(core::ParseLong(piece(1)), MaxFontSize);
    style.bold = core::ParseLong(piece(2)) > 0;
    style.italic = core::ParseLong(piece(3)) > 0;
    style.underline = core::ParseLong(piece(4)) > 0;
    style.charset = core::ParseLong(piece(5));
    return style;
}

QString FormatFontStyle(const FontStyle &style)
{
    const auto flag = [](bool on) { return on ? u"1"_s : u"0"_s; };
    return style.face + u", "_s + QString::number(style.size) + u", "_s + flag(style.bold) + u", "_s
        + flag(style.italic) + u", "_s + flag(style.underline) + u", "_s + QString::number(style.charset);
}

} // namespace mavrelon::settings
