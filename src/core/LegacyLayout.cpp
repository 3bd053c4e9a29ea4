#include "LegacyLayout.h"

#include "Codec1255.h"

#include <algorithm>

namespace mavrelon::core {
namespace {

constexpr char16_t Alef = 0x05D0;
constexpr char16_t Shin = 0x05E9;
constexpr char16_t Dagesh = 0x05BC;
constexpr char16_t ShinDot = 0x05C1;
constexpr char16_t SinDot = 0x05C2;

// The layout, as the conversions produce it:
//   128..154  letters alef..tav (ToLowHebrewCodes: code - 96)
//   176..187  vowel points sheva..qubuts (code - 16)
//   192..218  letters with dagesh (code - 32)
//   219, 220  shin with dagesh and sin / shin dot
//   251, 252  shin with sin / shin dot
void AppendDecoded(QString &out, int b)
{
    if (b >= 128 && b <= 154) {
        out.append(QChar(char16_t(Alef + (b - 128))));
    } else if (b >= 176 && b <= 187) {
        out.append(cp1255::CharOf(b + 16));
    } else if (b >= 192 && b <= 218) {
        out.append(QChar(char16_t(Alef + (b - 192))));
        out.append(QChar(Dagesh));
    } else if (b == 219 || b == 220) {
        out.append(QChar(Shin));
        out.append(QChar(Dagesh));
        out.append(QChar(b == 219 ? SinDot : ShinDot));
    } else if (b == 251 || b == 252) {
        out.append(QChar(Shin));
        out.append(QChar(b == 251 ? SinDot : ShinDot));
    } else {
        out.append(cp1255::CharOf(b));
    }
}

} // namespace

QString LegacyToUnicode(const QString &text)
{
    if (!HasLegacyCharacters(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (cp1255::IsLegacy(c))
            AppendDecoded(out, c.unicode() - cp1255::LegacyBase);
        else
            out.append(c);
    }
    // The layout keeps a letter with its dagesh or dot as one character, ahead of its
    // vowel; the marks of each letter are put back in the canonical order (by combining
    // class, as typed Unicode text has them), so that a pointed word comes back as it was.
    for (qsizetype i = 0; i < out.size();) {
        if (out.at(i).combiningClass() == 0) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < out.size() && out.at(j).combiningClass() != 0)
            ++j;
        std::stable_sort(out.begin() + i, out.begin() + j,
                         [](QChar a, QChar b) { return a.combiningClass() < b.combiningClass(); });
        i = j;
    }
    return out;
}

bool HasLegacyCharacters(const QString &text)
{
    for (QChar c : text) {
        if (cp1255::IsLegacy(c))
            return true;
    }
    return false;
}

} // namespace mavrelon::core
