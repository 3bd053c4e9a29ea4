/*
 * Writes the default colours and font styles into a settings store through one RegKeysBatch, so
 * that they reach the file together. Colours come from two fixed tables used for both the Results
 * and the Bibliography keys, while most font styles are put together from the face and size in the
 * application state. The batch skips values already stored in the same form, so a store that holds
 * all the defaults is left unwritten.
 */
#include "DefaultSettings.h"

#include "RegKeys.h"

#include "core/AppState.h"

#include <array>

using namespace Qt::StringLiterals;

namespace mavrelon::settings {
namespace {

struct ColourDefault {
    const char16_t *name;
    const char16_t *value;
};

constexpr std::array<ColourDefault, 5> ForeColours = {{
    {u"C0", u"0, 0, 0"},
    {u"C1", u"255, 0, 0"},
    {u"C2", u"0, 0, 0"},
    {u"C3", u"255, 0, 255"},
    {u"C4", u"255, 255, 0"},
}};

constexpr std::array<ColourDefault, 5> BackColours = {{
    {u"C0", u"255, 255, 255"},
    {u"C1", u"110, 220, 185"},
    {u"C2", u"192, 192, 192"},
    {u"C3", u"192, 192, 192"},
    {u"C4", u"255, 0, 0"},
}};

void WriteColours(RegKeysBatch &batch, const QString &key, const std::array<ColourDefault, 5> &colours)
{
    for (const ColourDefault &c : colours)
        batch.SetStringValue(key, QString::fromUtf16(c.name), QString::fromUtf16(c.value));
}

} // namespace

void WriteDefaultSettings(const QString &root, core::AppState &state)
{
    const QString prefix = QString::fromUtf16(ProductPrefix);
    // Filled before the store is touched, so it is set even when writing fails.
    state.DefaultFontSizeText = QString::number(state.DefaultFontSize);
    const QString face = state.DefaultFontName;
    const QString size = state.DefaultFontSizeText;
    // Two above the plain size: 12 gives 14, and 9 gives 11.
    const QString pointedSize = QString::number(state.DefaultFontSize + 2);
    // The flags are bold, italic, underline and charset, in the order ParseFontStyle reads them.
    const auto style = [](const QString &f, const QString &s, QStringView flags) -> QString {
        return f + u", "_s + s + u", "_s + flags;
    };
    const QString plain = style(face, size, u"0, 0, 0, 177");
    const QString bold = style(face, size, u"1, 0, 0, 177");
    const QString italic = style(face, size, u"0, 1, 0, 177");
    // This face is fixed; only its size follows the state.
    const QString pointed = style(u"JQ Hebrew Multimode"_s, pointedSize, u"0, 0, 0, 0");

    RegKeysBatch batch(root);
    WriteColours(batch, prefix + u"Results\\ForeColors"_s, ForeColours);
    WriteColours(batch, prefix + u"Results\\BackColors"_s, BackColours);
    batch.SetStringValue(prefix + u"Results\\BackColors"_s, u"TaktzirText"_s, u"192, 192, 192"_s);
    WriteColours(batch, prefix + u"Bibliography\\ForeColors"_s, ForeColours);
    WriteColours(batch, prefix + u"Bibliography\\BackColors"_s, BackColours);

    const QString fonts = prefix + u"DataBases\\Velmora"_s;
    batch.SetStringValue(fonts, u"N0"_s, plain);
    batch.SetStringValue(fonts, u"N1"_s, plain);
    batch.SetStringValue(fonts, u"N2"_s, bold);
    batch.SetStringValue(fonts, u"N3"_s, bold);
    batch.SetStringValue(fonts, u"N4"_s, italic);
    batch.SetStringValue(fonts, u"N5"_s, pointed);
    batch.SetStringValue(fonts, u"N6"_s, pointed);
    batch.SetStringValue(fonts, u"Topics"_s, plain);
    batch.SetStringValue(fonts, u"Numbers"_s, plain);

    // Stored as a number: a text "12" found in its place has another type and is replaced.
    batch.SetNumberValue(prefix + u"DataBases\\General"_s, u"TaktzirFontSize"_s, state.DefaultFontSize);
    // Start-up passes over a failed write.
    batch.Commit();
}

} // namespace mavrelon::settings
