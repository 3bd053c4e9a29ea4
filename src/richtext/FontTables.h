#pragma once

#include <QByteArray>
#include <QFont>
#include <QStringView>

#include <bitset>
#include <optional>
#include <vector>

class QFontMetricsF;

// Whether a text's trailing blanks can be measured as blanks on their own: the width of
// "word" plus that many widths of " ", instead of shaping "word " again. Shaping adds up
// the glyphs' advances (multiples of 1/64 of a pixel, exact in a double), so the sum is
// the shaped width wherever nothing in the font makes the blank change a glyph or an
// advance.
namespace mavrelon::richtext {

// A face's layout tables as stored in it, empty where it has none.
struct FaceTables final {
    QByteArray gsub;
    QByteArray gpos;
    QByteArray gdef;
    QByteArray kern;
    // Any of the tables of the other layout model (morx, mort, kerx, trak) is present.
    bool otherModel = false;
};

// True when the tables provably leave glyph `space` alone: no substitution reads it (in
// a coverage, a ligature's components, a context's input or lookahead by glyph, by class
// or as class 0), no positioning moves it or pairs with it as the second glyph, no
// legacy kerning pair holds it, and the definitions do not make it a mark. Anything not
// understood, or an offset outside its table, counts as touching it.
bool SpaceStandsAlone(const FaceTables &tables, quint16 space);

// True when `metrics` (of `font`) measures every text that `TrailingBlanks` accepts as
// its text before the blanks plus one width of " " per blank: a blank on its own, a Latin
// letter and a Hebrew letter are shaped in one face, whose tables leave its space glyph
// alone (the tables are read once per font), and the metrics measure a letter and its
// blanks so.
bool BlanksAddUp(const QFont &font, const QFontMetricsF &metrics);

// The blanks (U+0020) at the end of `text`, when what comes before them is not empty and
// is made only of Hebrew, Latin and neutral characters that take their blanks from the
// faces `BlanksAddUp` looked at (no controls, no characters of other scripts, no other
// kinds of space); 0 otherwise. Legacy-layout characters count as what they decode to.
qsizetype TrailingBlanks(QStringView text);

// Of the glyphs `worth` gives a value (0: not wanted; the size is 65536), the ones
// kept so that no lookup that shaping applies can match anywhere in a text made only of
// them; their worth stays, the others' is 0. Every rule that could match such a text
// loses the glyphs of its position worth least: a substitution's or a positioning's
// coverage, a ligature's first glyph or a component, a contextual rule's input,
// backtrack or lookahead (by glyph, by class, class 0 being every glyph its definition
// does not list, or by coverage), a reverse chain's, a pair that adjusts anything, a
// mark lookup's mark with what it attaches to, a cursive glyph, a legacy kerning pair;
// glyphs defined as anything but a base go too. The lookups read are those of every
// feature but the ones shaping leaves off unless asked (alternates, stylistic sets and
// the like); a lookup only a contextual rule calls acts inside that rule's match, which
// cannot happen. Nothing for tables not understood or not read whole.
std::optional<std::vector<quint8>> GlyphsLeftAlone(const FaceTables &tables, std::vector<quint8> worth);

// The characters whose widths may be added up within a word, one slot each: ASCII and
// Latin-1 punctuation, letters and digits, the Hebrew letters and punctuation, general
// punctuation, currency signs and the legacy-layout characters. Not every character of
// the slots is summed (LettersAddUp says which).
inline constexpr int LetterSlots = 612;
inline constexpr int LegacySlot = 356;

inline int LetterSlot(char16_t u)
{
    if (u < 0x0100)
        return u >= 0x21 && u <= 0x7E ? u - 0x21 : u >= 0xA1 ? 94 + (u - 0xA1) : -1;
    if (u >= 0x05BE && u <= 0x05F4)
        return 189 + (u - 0x05BE);
    if (u >= 0x2010 && u <= 0x205E)
        return 244 + (u - 0x2010);
    if (u >= 0x20A0 && u <= 0x20C0)
        return 323 + (u - 0x20A0);
    if (u >= 0xF000 && u <= 0xF0FF)
        return LegacySlot + (u - 0xF000);
    return -1;
}

// The character of a slot.
char16_t SlotLetter(int slot);

using LetterSet = std::bitset<LetterSlots>;

// The slots whose characters add up in `font`'s face: a word made only of them is
// shaped as their glyphs one after the other, each with its own advance, so that it
// measures as the sum of their widths each measured alone (a legacy-layout character as
// what it decodes to). A character is in when it is no mark, control, space, mirrored or
// decomposable character, shaping puts it in the face of the blank, a Latin and a Hebrew
// letter, and the face's tables leave its glyph alone (GlyphsLeftAlone). The faces are read
// once per font. Empty when anything of that is not known. Metrics that measure with the
// font are still to be seen to agree on a few words (LetterWidths does).
LetterSet LettersAddUp(const QFont &font);
// The same, for texts of those characters and blanks (U+0020): a run made only of them
// is shaped as their glyphs one after the other, each with its own advance. Legacy-layout
// slots are never in it.
LetterSet LettersAddUpWithBlanks(const QFont &font);

// A slot whose character adds up but whose width is yet to be measured.
inline constexpr double Unmeasured = -2;

// Per slot: Unmeasured where `letters` has it, −1 elsewhere; the letters of a few words
// measured by `width` (the width of a text as the metrics measure it), and all −1 where
// those words do not measure as the sums of their letters.
template <typename Width>
std::vector<double> LetterWidths(const LetterSet &letters, Width width);

// The sum of the widths of `text`'s characters, when all of them have one in `widths`;
// `measure(slot)` gives the width of a slot still Unmeasured, kept for the next call.
template <typename Measure>
bool AddLetters(QStringView text, double *widths, double *sum, Measure measure)
{
    double total = 0;
    for (const QChar c : text) {
        const int slot = LetterSlot(c.unicode());
        if (slot < 0)
            return false;
        double w = widths[slot];
        if (w == Unmeasured)
            w = widths[slot] = measure(slot);
        if (w < 0)
            return false;
        total += w;
    }
    *sum = total;
    return !text.isEmpty();
}

// Words that the widths of a set are checked on.
const std::vector<QString> &ProbeWords();

template <typename Width>
std::vector<double> LetterWidths(const LetterSet &letters, Width width)
{
    std::vector<double> widths(LetterSlots, -1.0);
    if (letters.none())
        return widths;
    for (int slot = 0; slot < LetterSlots; ++slot) {
        if (letters[size_t(slot)])
            widths[size_t(slot)] = Unmeasured;
    }
    const auto alone = [&](int slot) { return width(QString(QChar(SlotLetter(slot)))); };
    for (const QString &word : ProbeWords()) {
        double sum = 0;
        if (AddLetters(word, widths.data(), &sum, alone) && width(word) != sum)
            return std::vector<double>(LetterSlots, -1.0);
    }
    return widths;
}

} // namespace mavrelon::richtext
