/*
 * Works out in which direction each character of a paragraph runs, by the Unicode Bidirectional
 * Algorithm without its explicit codes, and in what order the pieces then stand. TypeAt classes
 * the characters, ResolveLevels takes those classes through the weak, bracket and neutral rules in
 * their fixed order, and the result is one level per UTF-16 unit, odd for right to left.
 * OrderFromStartEdge and VisualFromLeft turn levels into an order by reversing runs. DrawsAsLevels
 * uses all of this to tell whether a text drawn on its own would look as given levels have it.
 */
#include "Bidi.h"

#include "core/Codec1255.h"
#include "core/LegacyLayout.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace mavrelon::richtext {
namespace {

enum Type : quint8 { L, R, AL, EN, ES, ET, AN, CS, NSM, BN, B, S, WS, ON };

Type TypeOf(QChar::Direction d)
{
    switch (d) {
    case QChar::DirL:
        return L;
    case QChar::DirR:
        return R;
    case QChar::DirAL:
        return AL;
    case QChar::DirEN:
        return EN;
    case QChar::DirES:
        return ES;
    case QChar::DirET:
        return ET;
    case QChar::DirAN:
        return AN;
    case QChar::DirCS:
        return CS;
    case QChar::DirNSM:
        return NSM;
    case QChar::DirB:
        return B;
    case QChar::DirS:
        return S;
    case QChar::DirWS:
        return WS;
    case QChar::DirON:
        return ON;
    default:
        return BN; // boundary neutrals and the explicit codes, which are ignored
    }
}

// A legacy-layout character counts as the first character it draws.
const std::array<Type, 256> &LegacyTypes()
{
    // Filled once, on first use, as decoding a character for each look-up would be slow. A byte
    // that draws nothing counts as a neutral.
    static const std::array<Type, 256> table = [] {
        std::array<Type, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const QString drawn = core::LegacyToUnicode(QString(QChar(char16_t(core::cp1255::LegacyBase + b))));
            t[size_t(b)] = drawn.isEmpty() ? ON : TypeOf(drawn.at(0).direction());
        }
        return t;
    }();
    return table;
}

// The type of the UTF-16 unit at i; both halves of a surrogate pair take the type of
// their character.
Type TypeAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    // The characters of nearly every card, without a table look-up.
    static const std::array<Type, 128> ascii = [] {
        std::array<Type, 128> t{};
        for (int k = 0; k < 128; ++k)
            t[size_t(k)] = TypeOf(QChar(char16_t(k)).direction());
        return t;
    }();
    if (c.unicode() < 128)
        return ascii[c.unicode()];
    // Alef to tav, all of type R; the range test only spares the look-up.
    if (c.unicode() >= 0x05D0 && c.unicode() <= 0x05EA)
        return R;
    // An unpaired surrogate fails both this test and the next one and is classed by its own
    // direction at the end.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return TypeOf(QChar::direction(QChar::surrogateToUcs4(c, text.at(i + 1))));
    if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())
        return TypeOf(QChar::direction(QChar::surrogateToUcs4(text.at(i - 1), c)));
    if (core::cp1255::IsLegacy(c))
        return LegacyTypes()[c.unicode() - core::cp1255::LegacyBase];
    return TypeOf(c.direction());
}

std::vector<Type> Types(const QString &text)
{
    std::vector<Type> types(size_t(text.size()), ON);
    for (qsizetype i = 0; i < text.size(); ++i)
        types[size_t(i)] = TypeAt(text, i);
    return types;
}

// The paired brackets: opening, closing.
constexpr std::pair<char16_t, char16_t> Pairs[] = { { u'(', u')' }, { u'[', u']' }, { u'{', u'}' },
    { 0x0F3A, 0x0F3B }, { 0x0F3C, 0x0F3D }, { 0x169B, 0x169C }, { 0x2045, 0x2046 }, { 0x207D, 0x207E },
    { 0x208D, 0x208E }, { 0x2308, 0x2309 }, { 0x230A, 0x230B }, { 0x2329, 0x232A }, { 0x2768, 0x2769 },
    { 0x276A, 0x276B }, { 0x276C, 0x276D }, { 0x276E, 0x276F }, { 0x2770, 0x2771 }, { 0x2772, 0x2773 },
    { 0x2774, 0x2775 }, { 0x27E6, 0x27E7 }, { 0x27E8, 0x27E9 }, { 0x27EA, 0x27EB }, { 0x3008, 0x3009 },
    { 0x300A, 0x300B }, { 0x300C, 0x300D }, { 0x300E, 0x300F }, { 0x3010, 0x3011 }, { 0xFF08, 0xFF09 },
    { 0xFF3B, 0xFF3D }, { 0xFF5B, 0xFF5D } };

// The closing partner of an opening bracket, or 0.
char16_t ClosingOf(char16_t c)
{
    for (const auto &[open, close] : Pairs) {
        if (open == c)
            return close;
    }
    return 0;
}

bool IsClosing(char16_t c)
{
    return std::any_of(std::begin(Pairs), std::end(Pairs), [c](const auto &p) { return p.second == c; });
}

// For the neutral rules numbers count as right to left.
Type Strong(Type t) { return t == L ? L : (t == R || t == EN || t == AN) ? R : ON; }

// Rule N0: a bracket pair takes the paragraph's direction when it holds a letter of
// that direction; else the opposite one when it holds such a letter and the text before
// it has that direction too.
void ResolveBrackets(const QString &text, const std::vector<int>& index,
    const std::vector<Type>& original, std::vector<Type>& t, Type e)
{
    // Works on the filtered characters: positions in t are not positions in the text, and index
    // leads from one to the other. Pairs that hold no strong character are left neutral for N1 and
    // N2.
    std::vector<std::pair<char16_t, int>> openers; // the partner awaited, the position
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < int(t.size()); ++i) {
        if (t[size_t(i)] != ON)
            continue;
        const char16_t c = text.at(index[size_t(i)]).unicode();
        if (const char16_t close = ClosingOf(c)) {
            // At 63 open brackets the search ends; the pairs found up to then are still resolved.
            if (openers.size() == 63)
                break;
            openers.emplace_back(close, i);
        } else if (IsClosing(c)) {
            // Searches from the innermost opener outwards. A match also drops the openers inside
            // it that found no partner: in "(a[b)c]" the round pair is 0 and 4, the square opener
            // goes with it, and the last bracket finds nothing. A closing bracket without a
            // partner leaves the list as it is.
            for (size_t k = openers.size(); k-- > 0;) {
                if (openers[k].first == c) {
                    pairs.emplace_back(openers[k].second, i);
                    openers.resize(k);
                    break;
                }
            }
        }
    }
    // Pairs are found in the order of their closing brackets. Sorted by the opening one, an outer
    // pair is settled before those inside it, whose look backwards then meets its new type.
    std::sort(pairs.begin(), pairs.end());
    const Type opposite = e == L ? R : L;
    // Rule W1 made the marks after a bracket neutral like the bracket itself, so they have to
    // follow it to its new type. Only the original types still tell which characters were marks.
    auto setBracket = [&](int at, Type to) {
        t[size_t(at)] = to;
        for (size_t k = size_t(at) + 1; k < t.size() && original[size_t(index[k])] == NSM; ++k)
            t[k] = to;
    };
    for (const auto &[open, close] : pairs) {
        bool embedding = false, other = false;
        for (int k = open + 1; k < close; ++k) {
            const Type s = Strong(t[size_t(k)]);
            embedding |= s == e;
            other |= s == opposite;
        }
        if (embedding) {
            setBracket(open, e);
            setBracket(close, e);
        } else if (other) {
            // The start of the text counts as the paragraph's direction. In a right to left
            // paragraph, "abc (def)" gives its brackets L, as abc stands before them; with a
            // Hebrew word there instead, they become R.
            Type before = e;
            for (int k = open - 1; k >= 0; --k) {
                if (const Type s = Strong(t[size_t(k)]); s != ON) {
                    before = s;
                    break;
                }
            }
            setBracket(open, before == opposite ? opposite : e);
            setBracket(close, before == opposite ? opposite : e);
        }
    }
}

// The order of items from the left, given their levels (rule L2 down to level 1).
std::vector<int> VisualFromLeft(const QByteArray &levels)
{
    // Runs are looked up through the order reached so far, from the highest level down. Levels 0 1
    // 2 2 1 give 0 1 3 2 4 after level 2 and 0 4 2 3 1 after level 1: the two items at level 2,
    // such as digits in Hebrew, are turned twice and read forwards again.
    std::vector<int> order(size_t(levels.size()));
    for (int i = 0; i < int(order.size()); ++i)
        order[size_t(i)] = i;
    int top = 0;
    for (char l : levels)
        top = std::max(top, int(l));
    for (int k = top; k >= 1; --k) {
        for (int i = 0; i < int(order.size());) {
            if (levels.at(order[size_t(i)]) < k) {
                ++i;
                continue;
            }
            int j = i;
            while (j < int(order.size()) && levels.at(order[size_t(j)]) >= k)
                ++j;
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
    return order;
}

} // namespace

// Tells whether a character could get a level other than the paragraph's. European digits count
// only in a right to left paragraph, where they rise to level 2; in a left to right one without
// right to left letters, W7 makes them L. Arabic numbers rise in both.
bool HasOtherDirection(const QString &text, bool rightToLeft)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Type t = TypeAt(text, i);
        if (rightToLeft ? (t == L || t == EN || t == AN) : (t == R || t == AL || t == AN))
            return true;
    }
    return false;
}

// Levels run from 0 to 2 in a left to right paragraph and from 1 to 2 in a right to left one. Two
// Hebrew letters, a blank and "12" in a left to right paragraph give 1 1 1 2 2: the blank stands
// between R and a number, which counts as R.
QByteArray ResolveLevels(const QString &text, bool rightToLeft)
{
    const int base = rightToLeft ? 1 : 0;
    const Type e = rightToLeft ? R : L;
    // Without a character of the other direction the rules below would give the base level
    // throughout, so they are skipped.
    if (!HasOtherDirection(text, rightToLeft))
        return QByteArray(text.size(), char(base));
    const std::vector<Type> original = Types(text);
    std::vector<int> index; // the characters that take part (rule X9 removes the rest)
    index.reserve(original.size());
    for (int i = 0; i < int(original.size()); ++i) {
        if (original[size_t(i)] != BN)
            index.push_back(i);
    }
    const int n = int(index.size());
    std::vector<Type> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[size_t(i)] = original[size_t(index[size_t(i)])];

    // A mark takes the type of the character before it, or the paragraph's at the start. As
    // previous is set after the change, a row of marks takes the same type.
    Type previous = e; // W1
    for (Type &x : t) {
        if (x == NSM)
            x = previous;
        previous = x;
    }
    // Digits after an Arabic letter become Arabic numbers. This has to come before the next loop,
    // which turns AL into R and so loses the difference.
    Type lastStrong = e; // W2, W3
    for (Type &x : t) {
        if (x == L || x == R || x == AL)
            lastStrong = x;
        else if (x == EN && lastStrong == AL)
            x = AN;
    }
    for (Type &x : t) {
        if (x == AL)
            x = R;
    }
    // A single separator joins two numbers of the same kind: the comma of "1,2" becomes a number,
    // those of "1,,2" do not. The first and last characters lack a neighbour and are left out.
    for (int i = 1; i + 1 < n; ++i) { // W4
        const Type before = t[size_t(i) - 1], after = t[size_t(i) + 1];
        if (t[size_t(i)] == ES && before == EN && after == EN)
            t[size_t(i)] = EN;
        else if (t[size_t(i)] == CS && before == after && (before == EN || before == AN))
            t[size_t(i)] = before;
    }
    // A whole run of signs such as % or $ joins a European number on either side of it, so "50%"
    // stays together.
    for (int i = 0; i < n;) { // W5
        if (t[size_t(i)] != ET) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && t[size_t(j)] == ET)
            ++j;
        if ((i > 0 && t[size_t(i) - 1] == EN) || (j < n && t[size_t(j)] == EN))
            std::fill(t.begin() + i, t.begin() + j, EN);
        i = j;
    }
    for (Type &x : t) { // W6
        if (x == ES || x == ET || x == CS)
            x = ON;
    }
    // Digits whose last strong letter is L become L and stay with that word. The search starts
    // anew from the paragraph's direction, so digits that open a left to right paragraph become L
    // as well.
    lastStrong = e; // W7
    for (Type &x : t) {
        if (x == L || x == R)
            lastStrong = x;
        else if (x == EN && lastStrong == L)
            x = L;
    }
    // Comes after the weak rules, because Strong does not know AL and takes the digits still EN as
    // right to left, and before the neutral rules, for which a settled bracket ends a run of
    // neutrals.
    ResolveBrackets(text, index, original, t, e);
    for (int i = 0; i < n;) { // N1, N2
        const Type x = t[size_t(i)];
        if (x != B && x != S && x != WS && x != ON) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && (t[size_t(j)] == B || t[size_t(j)] == S || t[size_t(j)] == WS || t[size_t(j)] == ON))
            ++j;
        // Both ends of the text count as the paragraph's direction. Neutrals between two sides
        // that agree take their direction, otherwise the paragraph's: in a right to left paragraph
        // the dash of "ab - cd" becomes L, but R if a Hebrew word follows it.
        const Type before = i > 0 ? Strong(t[size_t(i) - 1]) : e;
        const Type after = j < n ? Strong(t[size_t(j)]) : e;
        std::fill(t.begin() + i, t.begin() + j, before == after && before != ON ? before : e);
        i = j;
    }

    QByteArray levels(text.size(), char(base));
    for (int i = 0; i < n; ++i) { // I1, I2
        const Type x = t[size_t(i)];
        int level = base;
        if (base % 2 == 0)
            level += x == R ? 1 : (x == AN || x == EN) ? 2 : 0;
        else
            level += (x == L || x == EN || x == AN) ? 1 : 0;
        levels[index[size_t(i)]] = char(level);
    }
    // Going forwards lets a row of removed characters pass the level on. One at the very start has
    // nothing before it and keeps the base level.
    for (qsizetype i = 1; i < text.size(); ++i) { // removed characters go with the one before
        if (original[size_t(i)] == BN)
            levels[i] = levels.at(i - 1);
    }
    // L1: separators, and the blanks before them or at the end, at the paragraph level.
    bool trailing = true;
    // Goes by the original types, as the blanks and separators in t have been resolved by now. In
    // a left to right paragraph, a blank and a tab between Hebrew words got level 1 from N1; both
    // go back to 0, so the tab divides the line in the paragraph's direction.
    for (qsizetype i = text.size(); i-- > 0;) {
        const Type x = original[size_t(i)];
        if (x == S || x == B) {
            levels[i] = char(base);
            trailing = true;
        } else if (trailing && (x == WS || x == BN)) {
            levels[i] = char(base);
        } else {
            trailing = false;
        }
    }
    return levels;
}

// Counts from the side where the paragraph starts, the right one for right to left, so items at
// the base level keep their order and only higher ones are reversed. Levels 1 2 2 1 in a right to
// left paragraph give 0 2 1 3, read from the right.
QList<int> OrderFromStartEdge(const QList<int>& levels, bool rightToLeft)
{
    const int base = rightToLeft ? 1 : 0;
    QList<int> order(levels.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    int top = 0;
    for (int l : levels)
        top = std::max(top, l - base);
    for (int k = top; k >= 1; --k) {
        for (qsizetype i = 0; i < order.size();) {
            if (levels.at(order.at(i)) - base < k) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < order.size() && levels.at(order.at(j)) - base >= k)
                ++j;
            std::reverse(order.begin() + i, order.begin() + j);
            i = j;
        }
    }
    return order;
}

// Letters of one direction alone decide. With both, or with none as in "12", the line's direction
// holds, since numbers do not count as letters here.
bool DrawsRightToLeft(const QString &text, bool lineRightToLeft)
{
    bool left = false, right = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Type t = TypeAt(text, i);
        left |= t == L;
        right |= t == R || t == AL;
    }
    return left != right ? right : lineRightToLeft;
}

// Needs no more levels than the text has UTF-16 units, as their positions index the text.
bool DrawsAsLevels(const QString &text, const QByteArray &levels, bool rightToLeft)
{
    // One level of the drawing direction, and nothing that could take another on its own.
    if (!levels.isEmpty() && (levels.at(0) % 2 == 1) == rightToLeft
        && std::all_of(levels.cbegin(), levels.cend(), [&levels](char l) { return l == levels.at(0); })
        && !HasOtherDirection(text, rightToLeft))
        return true;
    // What shows from the left: each character, mirrored at an odd level. A pair of
    // brackets that changes places and mirroring shows the same.
    auto shown = [&text](const QByteArray &l) {
        QString out;
        for (int i : VisualFromLeft(l)) {
            const QChar c = text.at(i);
            out += l.at(i) % 2 == 1 && c.hasMirrored() ? c.mirroredChar() : c;
        }
        return out;
    };
    // Compares what is seen, not the levels: "12" at level 0 looks the same as at level 2, which
    // it gets in a right to left paragraph, while at level 1 it would show as "21".
    return shown(ResolveLevels(text, rightToLeft)) == shown(levels);
}

} // namespace mavrelon::richtext
