/*
 * Reads the view's and the printer's font styles and colours out of a settings store, with
 * built-in tables filling in for what is absent. Each lookup goes through one helper that puts the
 * product prefix before the key and hands over the fall-back text, so stored and default values
 * are parsed by the same code. The screen styles and colours get a further check after parsing,
 * while the print styles are taken as parsed.
 */
#include "ViewSettings.h"

#include "core/TextUtils.h"
#include "settings/RegKeys.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

QString Value(const QString &root, const QString &key, const QString &name, const QString &fallback)
{
    return settings::RegKeys::GetValue(root, QString::fromUtf16(settings::ProductPrefix) + key, name, fallback);
}

const char16_t *const ScreenFontDefaults[7] = {
    u"Narkisim, 12, 0, 0, 0, 177", u"Narkisim, 12, 0, 0, 0, 177", u"Narkisim, 12, 1, 0, 0, 177",
    u"Narkisim, 12, 1, 0, 0, 177", u"Narkisim, 12, 0, 1, 0, 177", u"JQ Hebrew Multimode, 14, 0, 0, 0, 0",
    u"JQ Hebrew Multimode, 14, 0, 0, 0, 0",
};
const char16_t *const ForeDefaults[5] = {u"0, 0, 0", u"255, 0, 0", u"0, 0, 0", u"255, 0, 255", u"255, 255, 0"};
const char16_t *const BackDefaults[5] = {u"255, 255, 255", u"110, 220, 185", u"192, 192, 192",
                                         u"192, 192, 192", u"255, 0, 0"};

} // namespace

// Blanks around a part are dropped, so "110, 220, 185" gives 110, 220 and 185. A fourth part or an
// empty one makes the whole colour invalid, which callers test with isValid().
QColor ParseColor(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 3)
        return {};
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString p = parts.at(i).trimmed();
        if (p.isEmpty())
            return {};
        rgb[i] = core::ParseLong(p);
        // A part that reads as 0 counts only when it is written exactly "0"; any other text that
        // comes out as 0 is refused instead of passing for black.
        if (rgb[i] < 0 || rgb[i] > 255 || (rgb[i] == 0 && p != u"0"))
            return {};
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

ViewStyles ReadViewStyles(const QString &root, const QString &styleKey, ColorSection section)
{
    ViewStyles s;
    for (int k = 0; k < 7; ++k) {
        const QString fallback = QString::fromUtf16(ScreenFontDefaults[k]);
        settings::FontStyle f = settings::ParseFontStyle(Value(root, styleKey, u"N"_s + QString::number(k), fallback));
        // Only the size is replaced; the face and the flags of the stored style stay.
        if (f.size <= 0)
            f.size = settings::ParseFontStyle(fallback).size;
        s.fonts[k] = f;
    }
    // Both copies are taken after the size check on N0, so they inherit a usable size.
    s.fonts[7] = s.fonts[0];
    s.fonts[NumberStyle] = s.fonts[0];
    s.fonts[NumberStyle].bold = true;
    s.fonts[NumberStyle].italic = false;
    s.fonts[NumberStyle].underline = false;

    const QString name = section == ColorSection::Results ? u"Results"_s : u"Bibliography"_s;
    for (int k = 0; k < 5; ++k) {
        const QString value = u"C"_s + QString::number(k);
        const QColor foreDefault = ParseColor(QString::fromUtf16(ForeDefaults[k]));
        const QColor backDefault = ParseColor(QString::fromUtf16(BackDefaults[k]));
        // The two halves fall back separately: a stored background survives an unreadable
        // foreground.
        QColor fore = ParseColor(Value(root, name + u"\\ForeColors"_s, value, QString::fromUtf16(ForeDefaults[k])));
        QColor back = ParseColor(Value(root, name + u"\\BackColors"_s, value, QString::fromUtf16(BackDefaults[k])));
        s.colors[k] = ColorPair{fore.isValid() ? fore : foreDefault, back.isValid() ? back : backDefault};
    }
    // Runs before the number's colour is set, as it would otherwise overwrite it with pair 0.
    for (int k = 5; k < ColorCount; ++k)
        s.colors[k] = s.colors[0];
    // The source number: a deep blue of its own, on the page's background.
    s.colors[NumberColor] = ColorPair{QColor(0x1f, 0x3a, 0x93), QColor()};
    return s;
}

std::array<settings::FontStyle, StyleCount> ReadPrintStyles(const QString &root, const QString &styleKey)
{
    // The row's position is the style index it fills, so rows must keep their order.
    static const std::pair<const char16_t *, const char16_t *> table[StyleCount] = {
        {u"N0", u"Narkisim, 18, 0, 0, 0, 177"},          {u"N1", u"Narkisim, 18, 0, 0, 1, 177"},
        {u"N2", u"Narkisim, 18, 1, 0, 0, 177"},          {u"N3", u"Narkisim, 18, 0, 0, 0, 177"},
        {u"N4", u"Narkisim, 18, 0, 1, 0, 177"},          {u"N5", u"JQ Hebrew Multimode, 20, 0, 0, 0, 0"},
        {u"N6", u"JQ Hebrew Multimode, 20, 0, 0, 0, 0"}, {u"Topics", u"Narkisim, 14, 0, 0, 0, 177"},
        {u"Numbers", u"Narkisim, 14, 0, 0, 0, 177"},
    };
    std::array<settings::FontStyle, StyleCount> out;
    for (int k = 0; k < StyleCount; ++k) {
        out[k] = settings::ParseFontStyle(
            Value(root, styleKey, QString::fromUtf16(table[k].first), QString::fromUtf16(table[k].second)));
    }
    return out;
}

} // namespace mavrelon::richtext
