#include "Utf8.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cstring>

namespace mavrelon::data {
namespace {

// Decodes valid UTF-8 into `out`, which has room for a unit a byte; the end written, or
// nullptr at the first byte that is not part of a valid sequence.
char16_t *DecodeValid(char16_t *out, const unsigned char *p, const unsigned char *end)
{
    while (p < end) {
#ifdef __SSE2__
        // Sixteen ASCII bytes at a time: Latin text and runs of codes.
        if (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(v) == 0) {
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(v, zero));
                p += 16;
                out += 16;
                continue;
            }
        }
#endif
        // Hebrew words and the spaces between them: two-byte sequences and ASCII, up to
        // anything else.
        while (p < end) {
            const unsigned char c = p[0];
            if (c < 0x80) {
                *out++ = c;
                ++p;
                continue;
            }
            // 110xxxxx 10xxxxxx, not C0 or C1.
            if (c < 0xC2 || c >= 0xE0 || end - p < 2 || (p[1] & 0xC0) != 0x80)
                break;
            *out++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        }
        if (p == end)
            break;
        const unsigned char c = p[0];
        if (c >= 0xE0 && c < 0xF0) {
            // Not overlong, not a surrogate.
            const unsigned char low = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = c == 0xED ? 0x9F : 0xBF;
            if (end - p < 3 || p[1] < low || p[1] > high || (p[2] & 0xC0) != 0x80)
                return nullptr;
            *out++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
            continue;
        }
        if (c >= 0xF0 && c < 0xF5) {
            const unsigned char low = c == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = c == 0xF4 ? 0x8F : 0xBF;
            if (end - p < 4 || p[1] < low || p[1] > high || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
                return nullptr;
            const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12)
                | (char32_t(p[2] & 0x3F) << 6) | char32_t(p[3] & 0x3F);
            *out++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
            *out++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            p += 4;
            continue;
        }
        return nullptr;   // a stray continuation byte, C0, C1 or F5 to FF, or a cut sequence
    }
    return out;
}

} // namespace

void DecodeUtf8(QString &out, QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    // Decoding drops a byte order mark at the start, and only there.
    if (bytes.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;
    // A unit a byte is enough (a four-byte sequence is two units); the vector store
    // writes up to sixteen units past what it keeps.
    out.resize(bytes.size() + 16);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    // An empty text is Qt's, null or not as it makes it.
    if (char16_t *written = DecodeValid(begin, p, end); written && written != begin) {
        out.truncate(written - begin);
        return;
    }
    out = QString::fromUtf8(bytes);
}

QString DecodeUtf8(QByteArrayView bytes)
{
    QString out;
    DecodeUtf8(out, bytes);
    return out;
}

void AppendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + 3 * text.size());
    auto *o = reinterpret_cast<unsigned char *>(out.data() + start);
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        // Up to where the units are taken one at a time.
        const char16_t *block = end;
#ifdef __SSE2__
        // Sixteen ASCII units at a time: an RTF is nothing else. A block that is not all
        // ASCII (a Hebrew text's) goes a unit at a time.
        if (end - p >= 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
            const __m128i high = _mm_set1_epi16(short(0xFF80));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), high), _mm_setzero_si128()))
                == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(a, b));
                p += 16;
                o += 16;
                continue;
            }
            block = p + 16;
        }
#endif
        // One byte or two, chosen without a branch: a Hebrew text's words and the blanks
        // between them take turns. The second byte is written either way (there is room
        // for three a unit).
        while (p < block && *p < 0x800) {
            const unsigned c = *p++;
            const unsigned two = (c + 0xFF80u) >> 16;  // c >= 0x80
            const unsigned lead = 0xC0u | (c >> 6);
            o[0] = static_cast<unsigned char>(c ^ ((c ^ lead) & (0u - two)));
            o[1] = static_cast<unsigned char>(0x80u | (c & 0x3Fu));
            o += 1 + two;
        }
        if (p == block)
            continue;
        const char16_t c = *p;
        if (c >= 0xD800 && c < 0xE000)
            break;   // surrogates, paired or not, as the general converter writes them
        *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        ++p;
    }
    out.truncate(reinterpret_cast<char *>(o) - out.constData());
    if (p < end)
        out += QStringView(p, end - p).toUtf8();
}

} // namespace mavrelon::data
