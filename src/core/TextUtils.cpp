#include "TextUtils.h"

#include "AppState.h"
#include "Codec1255.h"

#include <algorithm>
#include <array>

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

// The classes of the first characters of Unicode (ASCII to the Hebrew block) by
// character, so that the scan of a passage looks each one up once.
const std::array<quint8, 0x600> &LowClasses()
{
    static const std::array<quint8, 0x600> classes = [] {
        std::array<quint8, 0x600> table{};
        for (int u = 0; u < 0x600; ++u) {
            const int code = cp1255::CodeOf(QChar(char16_t(u)));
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
constexpr QStringView FoundOpen = u"\u0010C1\u0011\u0010N1\u0011";
constexpr QStringView FoundClose = u"\u0010N0\u0011\u0010C0\u0011";
constexpr QStringView FoundPointedOpen = u"\u0010C1\u0011\u0010N5\u0011";
constexpr QStringView PointedOpen = u"\u0010N5\u0011";
constexpr QStringView PointedClose = u"\u0010N0\u0011";
constexpr QStringView FoundPointedClose = FoundClose;

// Replaces the last character of a word by the legacy character of its code + `delta`.
// A mark with nothing before it is dropped, as the program always did; so is a mark
// after a character that has no Windows-1255 code, or whose shifted code would fall
// outside a byte: such a character cannot be carried in the 8-bit layout, and keeping
// it unchanged is better than inventing a glyph.
void ShiftLast(QChar *word, qsizetype length, int delta)
{
    if (length == 0)
        return;
    const int code = cp1255::CodeOf(word[length - 1]);
    if (code < 0)
        return;
    const int shifted = code + delta;
    if (shifted < 0 || shifted > 255)
        return;
    word[length - 1] = cp1255::LegacyChar(shifted);
}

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

bool IsCombiningPoint(int code)
{
    // Maqaf, paseq and sof pasuq are punctuation, not marks on a letter.
    return code >= FirstPoint && code < LastMark && code != 206 && code != 208;
}

bool ModifiesLetter(int code)
{
    return code == Dagesh || code == ShinDot || code == SinDot;
}

// A character of a pointed word written at word[length]; marks never make it longer.
void AppendMultimode(QChar *word, qsizetype &length, QChar c)
{
    const int code = FastCodeOf(c);
    if (code >= FirstPoint && code <= LastVowel)
        word[length++] = cp1255::LegacyChar(code - 16);
    else if (code == Dagesh)
        ShiftLast(word, length, -32);
    else if (code == ShinDot)
        ShiftLast(word, length, 3);
    else if (code == SinDot)
        ShiftLast(word, length, 2);
    else
        word[length++] = c;
}

// Unicode's canonical order puts the vowel before the dagesh and the shin or sin dot
// (shin, qamats, shin dot), typed Windows-1255 text puts them after the letter. The font
// layout changes the letter for a dagesh or dot, so these move to the front of the marks
// on their letter; text in typing order is left as it is. Marks before the first letter
// keep their order.
// Appended to `out` and written in place: the marking writes each pointed word of
// thousands of passages.
void AppendMultimodeCodes(QString &out, QStringView text)
{
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.resize(start + n);
    QChar *const word = out.data() + start;
    qsizetype length = 0;
    qsizetype i = 0;
    while (i < n && IsCombiningPoint(FastCodeOf(text.at(i))))
        AppendMultimode(word, length, text.at(i++));
    while (i < n) {
        if (!IsCombiningPoint(FastCodeOf(text.at(i)))) {
            AppendMultimode(word, length, text.at(i++));
            continue;
        }
        qsizetype end = i;
        while (end < n && IsCombiningPoint(FastCodeOf(text.at(end))))
            ++end;
        for (qsizetype k = i; k < end; ++k) {
            if (ModifiesLetter(FastCodeOf(text.at(k))))
                AppendMultimode(word, length, text.at(k));
        }
        for (qsizetype k = i; k < end; ++k) {
            if (!ModifiesLetter(FastCodeOf(text.at(k))))
                AppendMultimode(word, length, text.at(k));
        }
        i = end;
    }
    out.truncate(start + length);
}

} // namespace

QString ToMultimodeCodes(const QString &text)
{
    QString out;
    out.reserve(text.size());
    AppendMultimodeCodes(out, text);
    return out;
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

// False, with nothing appended, when `stopAtReserved` and the text holds a reserved
// character: the scan that marks names finds them without a pass of its own.
bool AppendMarked(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay,
                  bool stopAtReserved)
{
    const ClassTable &low = LowClasses();
    const qsizetype before = result.size();
    QString bare;
    const QStringView all(text);
    const char16_t *const chars = all.utf16();
    const qsizetype n = all.size();
    qsizetype copied = 0;   // all before this is in result
    qsizetype position = 0;
    while (position < n) {
        // A token: the first character decides whether it is a word; each is classed once.
        const qsizetype start = position;
        quint8 classes = ClassOf(QChar(chars[position]), low);
        const quint8 word = classes & Word;
        ++position;
        while (position < n) {
            const quint8 c = ClassOf(QChar(chars[position]), low);
            if ((c & Word) != word)
                break;
            classes |= c;
            ++position;
        }
        if (stopAtReserved && (classes & Reserved)) {
            result.truncate(before);
            return false;
        }
        const bool pointed = classes & Point;
        const QStringView token = all.sliced(start, position - start);
        if (pointed) {
            // The word without its points, written into one buffer kept for the passage.
            if (bare.size() < token.size())
                bare.resize(token.size());
            QChar *letters = bare.data();
            qsizetype count = 0;
            for (QChar c : token) {
                if (!(ClassOf(c, low) & Point))
                    letters[count++] = c;
            }
            const bool found = selectedNames.Contains(QStringView(letters, count));
            result += all.sliced(copied, start - copied);
            result += found ? FoundPointedOpen : PointedOpen;
            AppendMultimodeCodes(result, token);
            result += found ? FoundPointedClose : PointedClose;
            copied = position;
            continue;
        }
        const bool found = selectedNames.Contains(token);
        const bool reverse = !hebrewDisplay && IsAsciiLetterCode(FastCodeOf(token.front()));
        if (!found && !reverse)
            continue;
        result += all.sliced(copied, start - copied);
        if (found)
            result += FoundOpen;
        if (reverse)
            result += ReverseText(token.toString());
        else
            result += token;
        if (found)
            result += FoundClose;
        copied = position;
    }
    result += all.sliced(copied);
    return true;
}

} // namespace

void AppendMarkedNames(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    AppendMarked(result, text, selectedNames, hebrewDisplay, false);
}

bool TryAppendMarkedNames(QString &result, const QString &text, const NameSet &selectedNames, bool hebrewDisplay)
{
    return AppendMarked(result, text, selectedNames, hebrewDisplay, true);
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
