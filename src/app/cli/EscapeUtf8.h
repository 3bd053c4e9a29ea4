#pragma once

// The field escapes of the tab-separated outputs on UTF-8 bytes, without Qt: the Qt
// program and mavrelon-cli's front both write rows through this one function.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mavrelon::cli::utf8 {

#ifdef __SSE2__
// How many of the sixteen bytes at `p` can be copied as they are: ASCII other than the
// four escaped characters, and whole two-byte sequences. 0 when the bytes need a closer
// look; 15 when the last byte starts a sequence.
inline int PlainBytes(const unsigned char *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Bit i of each mask is about byte i: its top bit, and bits 6 and 5 moved up to it.
    const unsigned top = unsigned(_mm_movemask_epi8(v));
    const unsigned bit6 = unsigned(_mm_movemask_epi8(_mm_slli_epi16(v, 1)));
    const unsigned bit5 = unsigned(_mm_movemask_epi8(_mm_slli_epi16(v, 2)));
    const unsigned continuation = top & ~bit6;
    const unsigned lead = top & bit6 & ~bit5;
    // C0 and C1 would start an overlong form.
    const __m128i overlong = _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0)));
    // A byte up to 0x0D (tab, LF, CR among them) or a backslash.
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x0D)), v);
    const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    if ((top & bit6 & bit5) != 0 || continuation != ((lead << 1) & 0xFFFF)
        || _mm_movemask_epi8(_mm_or_si128(overlong, _mm_or_si128(control, backslash))) != 0)
        return 0;
    return (lead & 0x8000) != 0 ? 15 : 16;
}
inline constexpr std::ptrdiff_t PlainWindow = 16;
#else
// How many of the eight bytes at `p` can be copied as they are: ASCII other than the
// four escaped characters, and whole two-byte sequences. 0 when the bytes need a closer
// look; 7 when the last byte starts a sequence.
inline int PlainBytes(const unsigned char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t High = 0x8080808080808080ULL;
    const std::uint64_t top = w & High;
    const std::uint64_t bit6 = (w << 1) & High;
    const std::uint64_t bit5 = (w << 2) & High;
    const std::uint64_t continuation = top & ~bit6;
    const std::uint64_t lead = top & bit6 & ~bit5;
    // C0 and C1 would start an overlong form.
    const std::uint64_t notOverlong = ((w & (Ones * 0x1E)) + Ones * 0x7F) & High;
    if ((top & bit6 & bit5) != 0 || (lead & ~notOverlong) != 0 || continuation != (lead << 8))
        return 0;
    // A byte below 0x0E (tab, LF, CR among them) or a backslash: exact as to whether
    // there is one, which is all that is asked.
    const std::uint64_t backslash = w ^ (Ones * '\\');
    if ((((w - Ones * 0x0E) & ~w) | ((backslash - Ones) & ~backslash)) & High)
        return 0;
    return (lead >> 56) != 0 ? 7 : 8;
}
inline constexpr std::ptrdiff_t PlainWindow = 8;
#endif

// Appends the `n` bytes at `data` to `out` (a QByteArray or a std::string) with
// backslash, tab, CR and LF escaped, as the text they decode to would be escaped, and a
// leading byte order mark dropped, as decoding drops it. False, with `out` as it was,
// when the bytes are not valid UTF-8.
template <class Buffer>
bool AppendEscaped(Buffer &out, const char *data, std::ptrdiff_t n)
{
    // One pass that checks the sequences as it copies: the four escaped characters are
    // ASCII, never part of a longer sequence. Overlong forms, surrogates and code points
    // past U+10FFFF are not valid.
    const auto start = out.size();
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    // Decoding drops a byte order mark at the start, and only there.
    const std::ptrdiff_t bom = n >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    std::ptrdiff_t copied = bom;
    std::ptrdiff_t i = bom;
    while (i < n) {
        if (i + PlainWindow <= n) {
            if (const int plain = PlainBytes(p + i)) {
                i += plain;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            if (c <= '\\' && (c == '\\' || c == '\t' || c == '\r' || c == '\n')) {
                out.append(data + copied, i - copied);
                out.push_back('\\');
                out.push_back(c == '\\' ? '\\' : c == '\t' ? 't' : c == '\r' ? 'r' : 'n');
                copied = i + 1;
            }
            ++i;
            continue;
        }
        // Two bytes first: the Hebrew block and its points.
        if (c >= 0xC2 && c < 0xE0) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                break;
            i += 2;
            continue;
        }
        std::ptrdiff_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xE0 && c < 0xF0) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c < 0xF5) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length > 0 && i + length <= n && p[i + 1] >= low && p[i + 1] <= high;
        for (std::ptrdiff_t k = 2; valid && k < length; ++k)
            valid = (p[i + k] & 0xC0) == 0x80;
        if (!valid)
            break;
        i += length;
    }
    if (i < n) {
        out.resize(start);
        return false;
    }
    out.append(data + copied, n - copied);
    return true;
}

} // namespace mavrelon::cli::utf8
