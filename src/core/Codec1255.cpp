#include "Codec1255.h"

#include <array>

// Our own table: ICU has no mapping for 0xCA (holam haser for vav), which the range of
// vowel points needs, and glibc's iconv composes letters and points into presentation
// forms, so a round trip through either changes the text.
namespace mavrelon::core::cp1255 {
namespace {

constexpr char16_t U = 0xFFFD; // unassigned

constexpr std::array<char16_t, 128> High = {
    // 0x80
    0x20AC, U, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, U, 0x2039, U, U, U, U,
    // 0x90
    U, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, U, 0x203A, U, U, U, U,
    // 0xA0
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    // 0xB0
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    // 0xC0: points and marks
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7,
    0x05B8, 0x05B9, 0x05BA, 0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF,
    // 0xD0
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3,
    0x05F4, U, U, U, U, U, U, U,
    // 0xE0: letters
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,
    // 0xF0
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,
    0x05E8, 0x05E9, 0x05EA, U, U, 0x200E, 0x200F, U,
};

} // namespace

QChar CharOf(int code)
{
    if (code < 0 || code > 255)
        return QChar(U);
    if (code < 0x80)
        return QChar(char16_t(code));
    return QChar(High[code - 0x80]);
}

int CodeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (IsLegacy(c))
        return u - LegacyBase;
    if (u >= 0x05D0 && u <= 0x05EA)
        return 0xE0 + (u - 0x05D0);
    if (u >= 0x05B0 && u <= 0x05C3)
        return 0xC0 + (u - 0x05B0);
    if (u == U)
        return -1;
    for (int i = 0; i < 128; ++i) {
        if (High[i] == u)
            return 0x80 + i;
    }
    return -1;
}

QByteArray Encode(const QString &text, qsizetype *replaced)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype bad = 0;
    for (QChar c : text) {
        const int code = CodeOf(c);
        if (code < 0) {
            out.append('?');
            ++bad;
        } else {
            out.append(char(code));
        }
    }
    if (replaced)
        *replaced = bad;
    return out;
}

QString Decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(CharOf(static_cast<unsigned char>(b)));
    return out;
}

} // namespace mavrelon::core::cp1255
