#pragma once

#include <QByteArray>
#include <QFont>
#include <QStringView>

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

} // namespace mavrelon::richtext
