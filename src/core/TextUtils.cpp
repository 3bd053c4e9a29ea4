#include "TextUtils.h"

#include "AppState.h"
#include "Codec1255.h"

#include <QVarLengthArray>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace mavrelon::core {
namespace {

constexpr int FirstPoint = 192;   // sheva
constexpr int LastVowel = 203;    // qubuts
constexpr int Dagesh = 204;
constexpr int LastMark = 211;     // sof pasuq
constexpr int ShinDot = 209;
constexpr int SinDot = 210;
constexpr int FirstLetter = 224;  // alef
constexpr int LastLetter = 250;   // tav

constexpr bool IsPointCode(int code)
{
    return code >= FirstPoint && code <= LastMark;
}

constexpr bool IsLetterCode(int code)
{
    return code >= FirstLetter && code <= LastLetter;
}

constexpr bool IsAsciiLetterCode(int code)
{
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// The codec's answer, with ASCII and the Hebrew block answered here.
inline int FastCodeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (u >= 0x05D0 && u <= 0x05EA)
        return 0xE0 + (u - 0x05D0);
    if (u >= 0x05B0 && u <= 0x05C3)
        return 0xC0 + (u - 0x05B0);
    return cp1255::CodeOf(c);
}

constexpr bool IsWordCode(int code)
{
    return IsLetterCode(code) || IsPointCode(code) || IsAsciiLetterCode(code) || (code >= '0' && code <= '9')
        || code == '\'' || code == '"';
}

// Word characters and points by code, for the scan of MarkNames.
enum CharClass : quint8 { Other = 0, Word = 1, Point = 2, Reserved = 4 };
constexpr std::array<quint8, 256> CodeClasses = [] {
    std::array<quint8, 256> classes{};
    for (int code = 0; code < 256; ++code)
        classes[code] = quint8((IsWordCode(code) ? Word : Other) | (IsPointCode(code) ? Point : Other));
    return classes;
}();

// The codes of the first characters of Unicode (ASCII to the Hebrew block), so that a
// pointed word asks the codec only for rarer characters. Made from the codec's
// characters, which is the codec's answer without a search for each character.
const std::array<qint16, 0x600> &LowCodes()
{
    static const std::array<qint16, 0x600> codes = [] {
        std::array<qint16, 0x600> table;
        table.fill(-1);
        for (int code = 0; code < 256; ++code) {
            const char16_t u = cp1255::CharOf(code).unicode();
            if (u < 0x600 && table[u] < 0)
                table[u] = qint16(code);
        }
        return table;
    }();
    return codes;
}

// The classes of the first characters of Unicode (ASCII to the Hebrew block) by
// character, so that the scan of a passage looks each one up once.
const std::array<quint8, 0x600> &LowClasses()
{
    static const std::array<quint8, 0x600> classes = [] {
        const std::array<qint16, 0x600> &codes = LowCodes();
        std::array<quint8, 0x600> table{};
        for (int u = 0; u < 0x600; ++u) {
            const int code = codes[u];
            table[u] = code < 0 ? quint8(Other) : CodeClasses[code];
            if (u == 1 || u == 2 || u == CodeOpen.unicode() || u == CodeClose.unicode())
                table[u] |= Reserved;
        }
        return table;
    }();
    return classes;
}

using ClassTable = std::array<quint8, 0x600>;

// `low` is LowClasses(), fetched once by the caller: the scan asks for every character.
inline quint8 ClassOf(QChar c, const ClassTable &low)
{
    if (c.unicode() < 0x600)
        return low[c.unicode()];
    const int code = FastCodeOf(c);
    return code < 0 ? quint8(Other) : CodeClasses[code];
}

QString FromCodes(std::initializer_list<int> codes)
{
    QString s;
    s.reserve(qsizetype(codes.size()));
    for (int code : codes)
        s += cp1255::CharOf(code);
    return s;
}

// The codes MarkNames writes, each sequence appended at once (16 and 17 are CodeOpen
// and CodeClose).
constexpr char16_t FoundOpen[] = u"\u0010C1\u0011\u0010N1\u0011";
constexpr char16_t FoundClose[] = u"\u0010N0\u0011\u0010C0\u0011";
constexpr char16_t FoundPointedOpen[] = u"\u0010C1\u0011\u0010N5\u0011";
constexpr char16_t PointedOpen[] = u"\u0010N5\u0011";
constexpr char16_t PointedClose[] = u"\u0010N0\u0011";
constexpr auto &FoundPointedClose = FoundClose;

} // namespace

QString ReverseText(const QString &s)
{
    // By UTF-16 unit, except that a surrogate pair stays in its order: reversing its
    // halves would make the text invalid.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = s.size(); i > 0;) {
        --i;
        if (i > 0 && s.at(i).isLowSurrogate() && s.at(i - 1).isHighSurrogate()) {
            out += s.at(i - 1);
            out += s.at(i);
            --i;
        } else {
            out += s.at(i);
        }
    }
    return out;
}

qint32 ParseLong(const QString &s)
{
    // Only blanks (U+0020) are trimmed, not other white space.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    if (begin == end)
        return 0;

    bool negative = false;
    if (s.at(begin) == u'-') {
        negative = true;
        ++begin;
    }
    const qsizetype digits = end - begin;
    if (digits == 0 || digits > 10)
        return 0;
    qint64 value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
    }
    // Ten digits compared as text against "2147483647" is the same as comparing values.
    if (value > 2147483647)
        return 0;
    return qint32(negative ? -value : value);
}

bool IsPositive(qint16 n)
{
    return n > 0;
}

bool IsWordChar(QChar c)
{
    return IsWordCode(FastCodeOf(c));
}

QString NextToken(const QString &text, qsizetype &position)
{
    if (position < 0 || position >= text.size())
        return {};
    const qsizetype start = position;
    const bool word = IsWordChar(text.at(position));
    ++position;
    while (position < text.size() && IsWordChar(text.at(position)) == word)
        ++position;
    return text.mid(start, position - start);
}

QString StripPoints(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (!IsPointCode(cp1255::CodeOf(c)))
            out += c;
    }
    return out;
}

// Example: shin, shin dot, qamats (U+05E9 U+05C1 U+05B8) gives U+F0FC U+F0B8.
namespace {

// How a pointed word's layout treats a code: a mark on the letter before it, and among
// those the dagesh and the dots, which change the letter itself.
enum MarkKind : quint8 { NoMark = 0, Mark = 1, LetterMark = 2 };
constexpr std::array<quint8, 256> MarkKinds = [] {
    std::array<quint8, 256> kinds{};
    // Maqaf, paseq and sof pasuq are punctuation, not marks on a letter.
    for (int code = FirstPoint; code < LastMark; ++code) {
        if (code != 206 && code != 208)
            kinds[code] = Mark;
    }
    kinds[Dagesh] = kinds[ShinDot] = kinds[SinDot] = Mark | LetterMark;
    return kinds;
}();

inline quint8 MarkKindOf(int code)
{
    return code < 0 ? quint8(NoMark) : MarkKinds[code];
}

// Unicode's canonical order puts the vowel before the dagesh and the shin or sin dot
// (shin, qamats, shin dot), typed Windows-1255 text puts them after the letter. The font
// layout changes the letter for a dagesh or dot, so these act on the letter before the
// marks wherever they stand among them, and the other marks keep their order; text in
// typing order is left as it is. Marks before the first letter are taken in order, each
// dagesh or dot on the character just written.
// A dagesh or dot replaces its character by the legacy character of its code + a shift.
// One with nothing before it is dropped, as the program always did; so is one after a
// character that has no Windows-1255 code, or whose shifted code would fall outside a
// byte: such a character cannot be carried in the 8-bit layout, and keeping it unchanged
// is better than inventing a glyph.
// Written at `word`, which has room for text.size() characters (marks never make a word
// longer); answers the length.
qsizetype WriteMultimodeCodes(QChar *word, QStringView text)
{
    const std::array<qint16, 0x600> &low = LowCodes();
    qsizetype length = 0;
    qsizetype target = -1;   // what a dagesh or dot changes, and its code
    int targetCode = -1;
    bool leading = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const int code = u < 0x600 ? int(low[u]) : cp1255::CodeOf(c);
        const quint8 kind = MarkKindOf(code);
        if (!(kind & Mark)) {
            leading = false;
            target = length;
            targetCode = code;
            word[length++] = c;
        } else if (kind & LetterMark) {
            const int shifted = targetCode + (code == Dagesh ? -32 : code == ShinDot ? 3 : 2);
            if (target >= 0 && targetCode >= 0 && shifted >= 0 && shifted <= 255) {
                word[target] = cp1255::LegacyChar(shifted);
                targetCode = shifted;
            }
        } else {
            const bool vowel = code <= LastVowel;
            if (leading) {
                target = length;
                targetCode = vowel ? code - 16 : code;
            }
            word[length++] = vowel ? cp1255::LegacyChar(code - 16) : c;
        }
    }
    return length;
}

#ifdef __SSE2__
// The pointed-word room: WritePointedWord writes sixteen characters whatever the word's
// length.
constexpr qsizetype PointedRoom = 16;

// WriteMultimodeCodes for a word of at most sixteen characters, all before U+0600 and the
// first not a mark, with the sixteen characters from `word` readable; -1 for any other
// word. The vowels are turned in the vector registers, only the dagesh and dots are
// looked at one by one. Writes sixteen characters at `out`.
qsizetype WritePointedWord(QChar *out, const char16_t *word, qsizetype length)
{
    if (length > 16)
        return -1;
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(word));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(word + 8));
    const __m128i zero = _mm_setzero_si128();
    const auto bits = [](__m128i a, __m128i b) { return unsigned(_mm_movemask_epi8(_mm_packs_epi16(a, b))); };
    // Lanes whose value less `first` is at most `count`.
    const auto upTo = [zero](__m128i x, short first, short count) {
        const __m128i offset = _mm_sub_epi16(x, _mm_set1_epi16(first));
        return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(count)), zero);
    };
    const auto is = [](__m128i x, short u) { return _mm_cmpeq_epi16(x, _mm_set1_epi16(u)); };
    const unsigned inWord = (2u << (length - 1)) - 1;
    const unsigned low = bits(upTo(x0, 0, 0x5FF), upTo(x1, 0, 0x5FF));
    // The marks on a letter are U+05B0 to U+05C2 but for maqaf and paseq.
    const auto mark = [&](__m128i x) {
        return _mm_andnot_si128(_mm_or_si128(is(x, 0x05BE), is(x, 0x05C0)), upTo(x, 0x05B0, 0x12));
    };
    const unsigned marks = bits(mark(x0), mark(x1));
    if ((low & inWord) != inWord || (marks & 1))
        return -1;
    const auto letterMark = [&](__m128i x) {
        return _mm_or_si128(is(x, 0x05BC), _mm_or_si128(is(x, 0x05C1), is(x, 0x05C2)));
    };
    const unsigned letterMarks = bits(letterMark(x0), letterMark(x1)) & inWord;
    // Sheva to qubuts become their legacy characters.
    const __m128i toLegacy = _mm_set1_epi16(short(cp1255::LegacyBase + (FirstPoint - 16) - 0x05B0));
    alignas(16) char16_t written[32];
    _mm_store_si128(reinterpret_cast<__m128i *>(written),
                    _mm_add_epi16(x0, _mm_and_si128(upTo(x0, 0x05B0, LastVowel - FirstPoint), toLegacy)));
    _mm_store_si128(reinterpret_cast<__m128i *>(written + 8),
                    _mm_add_epi16(x1, _mm_and_si128(upTo(x1, 0x05B0, LastVowel - FirstPoint), toLegacy)));
    _mm_store_si128(reinterpret_cast<__m128i *>(written + 16), zero);
    _mm_store_si128(reinterpret_cast<__m128i *>(written + 24), zero);
    // The word is written in stretches up to each dagesh or dot, which then changes the
    // last character before it that is not a mark (written already).
    char16_t *const to = reinterpret_cast<char16_t *>(out);
    const auto copy = [&](qsizetype at, int from) {
        const __m128i *source = reinterpret_cast<const __m128i *>(written + from);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at), _mm_loadu_si128(source));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at + 8), _mm_loadu_si128(source + 1));
    };
    const std::array<qint16, 0x600> &codes = LowCodes();
    qsizetype count = 0;
    int from = 0;
    int dropped = 0;
    int target = -1;
    qsizetype targetAt = 0;
    int targetCode = -1;
    for (unsigned rest = letterMarks; rest; rest &= rest - 1) {
        const int k = qCountTrailingZeroBits(rest);
        copy(count, from);
        count += k - from;
        from = k + 1;
        const int at = 31 - int(qCountLeadingZeroBits(quint32(~marks & ((1u << k) - 1))));
        if (at != target) {
            // Every dagesh or dot dropped so far lies before it.
            target = at;
            targetAt = at - dropped;
            targetCode = codes[word[at]];
        }
        ++dropped;
        // Dagesh (U+05BC), shin dot (U+05C1), sin dot (U+05C2).
        static constexpr qint8 Shifts[] = {-32, 0, 0, 0, 0, 3, 2};
        const int shifted = targetCode + Shifts[word[k] - 0x05BC];
        if (targetCode >= 0 && shifted >= 0 && shifted <= 255) {
            to[targetAt] = cp1255::LegacyChar(shifted).unicode();
            targetCode = shifted;
        }
    }
    copy(count, from);
    count += length - from;
    return count;
}
#endif

} // namespace

QString ToMultimodeCodes(const QString &text)
{
    QString out(text.size(), Qt::Uninitialized);
    out.truncate(WriteMultimodeCodes(out.data(), text));
    return out;
}

NameSet::NameSet(const QStringList &names)
    : m_names(names.begin(), names.end())
{
    if (names.size() <= 8)
        m_few = names;
    const ClassTable &low = LowClasses();
    const auto hebrewLetter = [](QChar c) { return c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA; };
    bool pairs = true;
    for (const QString &name : names) {
        if (pairs && !name.isEmpty()) {
            if (name.size() < 2 || !hebrewLetter(name[0]) || !hebrewLetter(name[1])) {
                pairs = false;
            } else {
                qsizetype k = 0;
                while (k < m_pairCount && (m_pairs[2 * k] != name[0] || m_pairs[2 * k + 1] != name[1]))
                    ++k;
                if (k == m_pairCount) {
                    pairs = m_pairCount < 4;
                    if (pairs) {
                        m_pairs[2 * k] = name[0].unicode();
                        m_pairs[2 * k + 1] = name[1].unicode();
                        ++m_pairCount;
                    }
                }
            }
        }
        if (name.size() < 64)
            m_lengths |= quint64(1) << name.size();
        else
            m_longName = true;
        if (name.isEmpty() || m_scanByToken)
            continue;
        // The scan that skips text looks for a name's start only where a word starts.
        const char16_t first = name.front().unicode();
        if (!(ClassOf(QChar(first), low) & Word)) {
            m_scanByToken = true;
            continue;
        }
        if (Initials().contains(QChar(first)))
            continue;
        if (m_initialCount == qsizetype(m_initials.size()))
            m_scanByToken = true;
        else
            m_initials[m_initialCount++] = first;
    }
    if (!pairs)
        m_pairCount = 0;
}

// Out of line, so that the test of the length, which answers most words, stays small
// enough to be inlined in the scan.
bool NameSet::Find(QStringView name) const
{
    // A few names are compared in place; a large family is looked up.
    if (!m_few.isEmpty() || m_names.isEmpty()) {
        const auto same = [name](const QString &few) {
            return few.size() == name.size() && std::equal(name.begin(), name.end(), few.cbegin());
        };
        return std::any_of(m_few.cbegin(), m_few.cend(), same);
    }
    return m_names.contains(name.toString());
}

// A results document marks thousands of passages: the text is copied in stretches
// between the tokens that change (pointed words, chosen names, reversed Latin words),
// and the characters are classed without the codec's search for rare characters.
QString MarkNames(const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    QString result;
    result.reserve(text.size() + text.size() / 4);
    AppendMarkedNames(result, text, selectedNames, hebrewDisplay);
    return result;
}

namespace {

// Appends to a string through a pointer: the string is made longer ahead of the writes
// and cut back to what was written at the end, so that a write of a few characters is
// a copy, not a call. Room is asked for before each write.
class Appender final
{
public:
    Appender(QString &s, qsizetype expected)
        : m_s(s)
        , m_size(s.size())
        , m_limit(s.size())
    {
        Grow(expected);
    }
    ~Appender() { m_s.truncate(m_size); }
    Q_DISABLE_COPY_MOVE(Appender)

    void Reserve(qsizetype count)
    {
        if (m_size + count > m_limit)
            Grow(count);
    }
    void Append(QStringView s)
    {
        // An empty view of a null string has no data to copy from.
        if (s.isEmpty())
            return;
        std::memcpy(m_data + m_size, s.data(), size_t(s.size()) * sizeof(QChar));
        m_size += s.size();
    }
    // Codes, copied without a call.
    template <qsizetype N>
    void AppendCodes(const char16_t (&codes)[N])
    {
        std::memcpy(m_data + m_size, codes, (N - 1) * sizeof(QChar));
        m_size += N - 1;
    }
    QChar *End() const { return m_data + m_size; }
    void Advance(qsizetype count) { m_size += count; }
    void Truncate(qsizetype size) { m_size = size; }

private:
    void Grow(qsizetype count)
    {
        // What the string already holds is used before it is made to hold more.
        qsizetype size = m_size + count;
        if (size < m_s.capacity())
            size = std::min(m_s.capacity(), size + 1024);
        m_s.resize(size);
        m_data = m_s.data();
        m_limit = size;
    }

    QString &m_s;
    QChar *m_data = nullptr;
    qsizetype m_size;    // written
    qsizetype m_limit;   // the string's size: room up to here
};

// ReverseText written at `out`, which has room for text.size() characters.
void WriteReversed(QChar *out, QStringView text)
{
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()) {
            *out++ = text[i - 1];
            *out++ = text[i];
            --i;
        } else {
            *out++ = text[i];
        }
    }
}

// The longest codes written around one token.
constexpr qsizetype CodesLength = 16;

// Marks a passage's tokens into an Appender. Text before `m_copied` is written; the
// tokens between it and the next one that changes are copied as one stretch.
class Marker final
{
public:
    Marker(Appender &out, QStringView text, const NameSet &names, bool hebrewDisplay, bool stopAtReserved)
        : m_out(out)
        , m_text(text)
        , m_names(names)
        , m_low(LowClasses())
        , m_hebrewDisplay(hebrewDisplay)
        , m_stopAtReserved(stopAtReserved)
    {
    }

    quint8 Class(qsizetype i) const { return ClassOf(m_text[i], m_low); }

    // The token [start, end), whose characters' classes together are `classes`. False
    // when it holds a reserved character and the caller asked to stop at one.
    bool Token(qsizetype start, qsizetype end, quint8 classes)
    {
        if (m_stopAtReserved && (classes & Reserved))
            return false;
        const QStringView token = m_text.sliced(start, end - start);
        if (classes & Point) {
            const bool found = BareIsName(token);
#ifdef __SSE2__
            Begin(start, token.size() + PointedRoom);
#else
            Begin(start, token.size());
#endif
            if (found)
                m_out.AppendCodes(FoundPointedOpen);
            else
                m_out.AppendCodes(PointedOpen);
            qsizetype written = -1;
#ifdef __SSE2__
            if (start + 16 <= m_text.size())
                written = WritePointedWord(m_out.End(), m_text.utf16() + start, token.size());
#endif
            if (written < 0)
                written = WriteMultimodeCodes(m_out.End(), token);
            m_out.Advance(written);
            if (found)
                m_out.AppendCodes(FoundPointedClose);
            else
                m_out.AppendCodes(PointedClose);
            m_copied = end;
            return true;
        }
        const bool found = m_names.Contains(token);
        const bool reverse = !m_hebrewDisplay && IsAsciiLetterCode(FastCodeOf(token.front()));
        if (!found && !reverse)
            return true;
        Begin(start, token.size());
        if (found)
            m_out.AppendCodes(FoundOpen);
        if (reverse) {
            WriteReversed(m_out.End(), token);
            m_out.Advance(token.size());
        } else {
            m_out.Append(token);
        }
        if (found)
            m_out.AppendCodes(FoundClose);
        m_copied = end;
        return true;
    }

    void Finish()
    {
        const qsizetype rest = m_text.size() - m_copied;
        m_out.Reserve(rest);
        m_out.Append(m_text.sliced(m_copied, rest));
    }

private:
    // Whether the pointed word without its points is a chosen name.
    bool BareIsName(QStringView token) const
    {
        qsizetype first = 0;
        while (first < token.size() && (ClassOf(token[first], m_low) & Point))
            ++first;
        if (first < token.size() && !m_names.MayStartWith(token[first]))
            return false;
        QVarLengthArray<QChar, 64> bare(token.size());
        qsizetype count = 0;
        for (QChar c : token) {
            if (!(ClassOf(c, m_low) & Point))
                bare[count++] = c;
        }
        return m_names.Contains(QStringView(bare.data(), count));
    }

    // Writes the stretch before a token that changes, with room for the token after it.
    void Begin(qsizetype start, qsizetype length)
    {
        m_out.Reserve(start - m_copied + length + CodesLength);
        m_out.Append(m_text.sliced(m_copied, start - m_copied));
    }

    Appender &m_out;
    const QStringView m_text;
    const NameSet &m_names;
    const ClassTable &m_low;
    const bool m_hebrewDisplay;
    const bool m_stopAtReserved;
    qsizetype m_copied = 0;
};

// Every token in turn: the first character decides whether it is a word; each is
// classed once.
bool MarkByToken(Marker &marker, qsizetype n)
{
    qsizetype position = 0;
    while (position < n) {
        const qsizetype start = position;
        quint8 classes = marker.Class(position);
        const quint8 word = classes & Word;
        ++position;
        while (position < n) {
            const quint8 c = marker.Class(position);
            if ((c & Word) != word)
                break;
            classes |= c;
            ++position;
        }
        if (!marker.Token(start, position, classes))
            return false;
    }
    return true;
}

#ifdef __SSE2__
// The vector scan finds the characters where something may change, sixteen at a time:
// a character up to 17 (the reserved 1, 2, 16 and 17 among them), a point (U+05B0 to
// U+05C3), anything from U+8000 (the legacy layout is U+F000 to U+F0FF), and, where a
// word may start (not after a Hebrew letter, nor after a Latin one when Latin words are
// reversed), a name's first letter or a Latin letter to reverse. It may find more than
// that, never less: what it finds is then looked at one character at a time.
// The sixteen characters are tested as bytes: once saturated to signed bytes (ASCII as
// it is, U+0080 to U+7FFF as 127, from U+8000 negative), once as their distance from
// U+05A0 saturated to unsigned bytes (the Hebrew block as 0x10 to 0x4A, what lies
// beyond it 0 or 255).
// With `Pairs`, a word start is found only where the letter after it is the second of
// a pair too, or is not among the sixteen.
template <int Letters, bool Latin, bool Pairs>
class VectorScan final
{
public:
    // `letters`: the Hebrew letters that start a name (at least one when Letters > 0),
    // with `Pairs` the first of each pair, and `seconds` the second;
    // `initials`: every first character of a name.
    VectorScan(QStringView letters, QStringView seconds, QStringView initials)
        : m_initials(initials)
    {
        for (int k = 0; k < Letters; ++k) {
            const qsizetype at = std::min<qsizetype>(k, letters.size() - 1);
            m_letter[k] = _mm_set1_epi8(char(letters[at].unicode() - HebrewBase));
            if constexpr (Pairs)
                m_second[k] = _mm_set1_epi8(char(seconds[at].unicode() - HebrewBase));
        }
    }

    bool IsInitial(char16_t c) const
    {
        bool found = false;
        for (const QChar initial : m_initials)
            found |= initial.unicode() == c;
        return found;
    }

    // The first character at or after `from` that the vector test finds; n when there is
    // none. In a passage shorter than sixteen characters, each is a candidate.
    qsizetype Next(const char16_t *chars, qsizetype from, qsizetype n) const
    {
        qsizetype p = from;
        for (; p + 16 <= n; p += 16) {
            if (const unsigned bits = Candidates(chars + p, p == 0))
                return p + qCountTrailingZeroBits(bits);
        }
        if (p >= n || n < 16)
            return p;
        // The last sixteen, of which those before p were tested already.
        const qsizetype last = n - 16;
        const unsigned bits = Candidates(chars + last, last == 0) >> (p - last);
        return bits ? p + qCountTrailingZeroBits(bits) : n;
    }

private:
    static constexpr char16_t HebrewBase = 0x05A0;

    static __m128i Load(const char16_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static __m128i Hebrew(__m128i a, __m128i b)
    {
        const __m128i base = _mm_set1_epi16(short(HebrewBase));
        return _mm_packus_epi16(_mm_sub_epi16(a, base), _mm_sub_epi16(b, base));
    }
    static __m128i Between(__m128i bytes, char first, char last)
    {
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(first));
        return _mm_cmpeq_epi8(_mm_subs_epu8(offset, _mm_set1_epi8(char(last - first))), _mm_setzero_si128());
    }
    static __m128i LatinLetter(__m128i low) { return Between(_mm_or_si128(low, _mm_set1_epi8(0x20)), 'a', 'z'); }

    // Bit i: character i of the sixteen at `p`; `first`: p is the passage's start.
    unsigned Candidates(const char16_t *p, bool first) const
    {
        const __m128i x0 = Load(p);
        const __m128i x1 = Load(p + 8);
        const __m128i low = _mm_packs_epi16(x0, x1);
        const __m128i hebrew = Hebrew(x0, x1);
        __m128i found = _mm_cmplt_epi8(low, _mm_set1_epi8(18));
        found = _mm_or_si128(found, Between(hebrew, 0x10, 0x23));
        if constexpr (Letters > 0 || Latin) {
            __m128i start = _mm_setzero_si128();
            if constexpr (Latin)
                start = LatinLetter(low);
            // The letter after each of the sixteen; the last one's is not here, so it
            // passes.
            [[maybe_unused]] const __m128i next = _mm_srli_si128(hebrew, 1);
            [[maybe_unused]] const __m128i last = _mm_slli_si128(_mm_set1_epi8(-1), 15);
            for (int k = 0; k < Letters; ++k) {
                __m128i letter = _mm_cmpeq_epi8(hebrew, m_letter[k]);
                if constexpr (Pairs)
                    letter = _mm_and_si128(letter, _mm_or_si128(_mm_cmpeq_epi8(next, m_second[k]), last));
                start = _mm_or_si128(start, letter);
            }
            const __m128i prev0 = first ? _mm_slli_si128(x0, 2) : Load(p - 1);
            const __m128i prev1 = Load(p + 7);
            __m128i inWord = Between(Hebrew(prev0, prev1), 0x30, 0x4A);
            if constexpr (Latin)
                inWord = _mm_or_si128(inWord, LatinLetter(_mm_packs_epi16(prev0, prev1)));
            found = _mm_or_si128(found, _mm_andnot_si128(inWord, start));
        }
        return unsigned(_mm_movemask_epi8(found));
    }

    __m128i m_letter[Letters > 0 ? Letters : 1];
    __m128i m_second[Pairs && Letters > 0 ? Letters : 1];
    QStringView m_initials;
};

// Where the word that goes on at `from` ends, sixteen characters at a time, with Point
// added to `classes` if it has a point: the word characters below U+8000 are ASCII
// letters, digits, the apostrophe and the quote, the points and the letters. The answer is
// the first character that is not one of them, where a character from U+8000 or the
// last fifteen of the text are left to be read one at a time.
inline qsizetype WordEnd(const char16_t *chars, qsizetype from, qsizetype n, quint8 &classes)
{
    const auto between = [](__m128i bytes, char first, char last) {
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(first));
        return _mm_cmpeq_epi8(_mm_subs_epu8(offset, _mm_set1_epi8(char(last - first))), _mm_setzero_si128());
    };
    qsizetype end = from;
    for (; end + 16 <= n; end += 16) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + end));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + end + 8));
        const __m128i low = _mm_packs_epi16(x0, x1);
        const __m128i base = _mm_set1_epi16(0x05A0);
        const __m128i hebrew = _mm_packus_epi16(_mm_sub_epi16(x0, base), _mm_sub_epi16(x1, base));
        const __m128i point = between(hebrew, 0x10, 0x23);
        const __m128i quotes =
            _mm_or_si128(_mm_cmpeq_epi8(low, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(low, _mm_set1_epi8('"')));
        const __m128i ascii = _mm_or_si128(between(_mm_or_si128(low, _mm_set1_epi8(0x20)), 'a', 'z'),
                                           _mm_or_si128(between(low, '0', '9'), quotes));
        const __m128i word = _mm_or_si128(_mm_or_si128(point, between(hebrew, 0x30, 0x4A)), ascii);
        // From U+8000 (negative as a signed byte) the class is read one at a time.
        const __m128i known = _mm_andnot_si128(_mm_cmplt_epi8(low, _mm_setzero_si128()), word);
        const unsigned points = unsigned(_mm_movemask_epi8(point));
        if (const unsigned stops = ~unsigned(_mm_movemask_epi8(known)) & 0xFFFF) {
            const int k = qCountTrailingZeroBits(stops);
            if (points & ((1u << k) - 1))
                classes |= Point;
            return end + k;
        }
        if (points)
            classes |= Point;
    }
    return end;
}

// Looks one by one only at the characters the vector scan finds; the stretches between
// them need no change.
template <int Letters, bool Latin, bool Pairs>
bool MarkByScan(Marker &marker, QStringView text, QStringView letters, QStringView seconds,
                QStringView initials)
{
    const VectorScan<Letters, Latin, Pairs> scan(letters, seconds, initials);
    const char16_t *const chars = text.utf16();
    const qsizetype n = text.size();
    qsizetype boundary = 0;   // a token starts here, at or before every candidate
    qsizetype p = 0;
    while ((p = scan.Next(chars, p, n)) < n) {
        const quint8 here = marker.Class(p);
        const quint8 word = here & Word;
        qsizetype start = p;
        quint8 classes = here;
        if (!(here & (Point | Reserved))) {
            // A token changes for its first character only when that character starts it.
            const bool starts = p == 0 || (marker.Class(p - 1) & Word) != word;
            const bool changes = scan.IsInitial(chars[p]) || (Latin && IsAsciiLetterCode(FastCodeOf(QChar(chars[p]))));
            if (!starts || !changes) {
                ++p;
                continue;
            }
        } else {
            for (; start > boundary; --start) {
                const quint8 c = marker.Class(start - 1);
                if ((c & Word) != word)
                    break;
                classes |= c;
            }
        }
        qsizetype end = p + 1;
        if (word)
            end = WordEnd(chars, end, n, classes);
        for (; end < n; ++end) {
            const quint8 c = marker.Class(end);
            if ((c & Word) != word)
                break;
            classes |= c;
        }
        if (!marker.Token(start, end, classes))
            return false;
        boundary = p = end;
    }
    return true;
}

template <int Letters, bool Pairs>
bool MarkWith(Marker &marker, QStringView text, bool hebrewDisplay, QStringView letters, QStringView seconds,
              QStringView initials)
{
    return hebrewDisplay ? MarkByScan<Letters, false, Pairs>(marker, text, letters, seconds, initials)
                         : MarkByScan<Letters, true, Pairs>(marker, text, letters, seconds, initials);
}

template <bool Pairs>
bool MarkWith(Marker &marker, QStringView text, bool hebrewDisplay, QStringView letters, QStringView seconds,
              QStringView initials)
{
    switch (letters.size()) {
    case 0:
        return MarkWith<0, false>(marker, text, hebrewDisplay, letters, seconds, initials);
    case 1:
        return MarkWith<1, Pairs>(marker, text, hebrewDisplay, letters, seconds, initials);
    case 2:
        return MarkWith<2, Pairs>(marker, text, hebrewDisplay, letters, seconds, initials);
    default:
        return MarkWith<4, Pairs>(marker, text, hebrewDisplay, letters, seconds, initials);
    }
}

// False when the names' first characters do not suit the vector scan: it compares only
// Hebrew letters, and finds points and characters from U+8000 anyway.
bool MarkFast(Marker &marker, QStringView text, const NameSet &names, bool hebrewDisplay, bool &marked)
{
    const QStringView initials = names.Initials();
    std::array<QChar, 4> found{};
    std::array<QChar, 4> seconds{};
    qsizetype count = 0;
    if (const QStringView pairs = names.Pairs(); !pairs.isEmpty()) {
        for (qsizetype k = 0; k < pairs.size(); k += 2) {
            found[count] = pairs[k];
            seconds[count++] = pairs[k + 1];
        }
        marked = MarkWith<true>(marker, text, hebrewDisplay, QStringView(found.data(), count),
                                QStringView(seconds.data(), count), initials);
        return true;
    }
    for (const QChar c : initials) {
        const char16_t u = c.unicode();
        if (u >= 0x05D0 && u <= 0x05EA)
            found[count++] = c;
        else if (!(u >= 0x05B0 && u <= 0x05C3) && u < 0x8000)
            return false;
    }
    marked = MarkWith<false>(marker, text, hebrewDisplay, QStringView(found.data(), count), {}, initials);
    return true;
}
#endif

// False, with nothing appended, when `stopAtReserved` and the text holds a reserved
// character: the scan that marks names finds them without a pass of its own.
bool AppendMarked(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay,
                  bool stopAtReserved, bool byToken)
{
    const qsizetype before = result.size();
    Appender out(result, text.size() + 4 * CodesLength);
    Marker marker(out, text, selectedNames, hebrewDisplay, stopAtReserved);
    bool marked = false;
#ifdef __SSE2__
    if (byToken || selectedNames.ScanByToken() || !MarkFast(marker, text, selectedNames, hebrewDisplay, marked))
        marked = MarkByToken(marker, text.size());
#else
    Q_UNUSED(byToken);
    marked = MarkByToken(marker, text.size());
#endif
    if (!marked) {
        out.Truncate(before);
        return false;
    }
    marker.Finish();
    return true;
}

} // namespace

void AppendMarkedNames(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    AppendMarked(result, text, selectedNames, hebrewDisplay, false, false);
}

void AppendMarkedNamesByToken(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    AppendMarked(result, text, selectedNames, hebrewDisplay, false, true);
}

bool TryAppendMarkedNames(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    return AppendMarked(result, text, selectedNames, hebrewDisplay, true, false);
}

QString MarkNames(const QString &text, const QStringList &selectedNames, bool hebrewDisplay)
{
    return MarkNames(text, NameSet(selectedNames), hebrewDisplay);
}

QString MarkNames(const QString &text)
{
    const AppState &state = State();
    return MarkNames(text, state.SelectedNames, state.HebrewDisplay);
}

QString TextAshkenaz()
{
    return FromCodes({224, 249, 235, 240, 230});
}

QString TextSepharad()
{
    return FromCodes({241, 244, 248, 227});
}

QString TextList()
{
    return FromCodes({248, 249, 233, 238, 228});
}

QString TextResponsa()
{
    return FromCodes({249, 229, 34, 250});
}

QString ToLowHebrewCodes(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const int code = cp1255::CodeOf(c);
        out += IsLetterCode(code) ? cp1255::LegacyChar(code - 96) : c;
    }
    return out;
}

QByteArray ToAnsiBytes(const QString &s)
{
    if (s.isEmpty())
        return QByteArray(1, '\0');
    return cp1255::Encode(s);
}

} // namespace mavrelon::core
