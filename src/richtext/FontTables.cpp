#include "FontTables.h"

#include "core/LegacyLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <mutex>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

// Big-endian reads inside one table. A read outside it marks the table bad and gives 0;
// so does running past a budget of reads, which bounds the work on a table whose offsets
// point back into themselves.
class Table final
{
public:
    explicit Table(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size())
    {
    }
    bool Bad() const { return m_bad; }
    void Fail() { m_bad = true; }
    quint16 U16(qint64 at)
    {
        if (!Room(at, 2))
            return 0;
        return quint16(m_data[at] << 8 | m_data[at + 1]);
    }
    quint32 U32(qint64 at)
    {
        if (!Room(at, 4))
            return 0;
        return quint32(m_data[at]) << 24 | quint32(m_data[at + 1]) << 16 | quint32(m_data[at + 2]) << 8
            | quint32(m_data[at + 3]);
    }
    // An offset from `base` read at `at`, with the place it names checked to lie inside.
    qint64 Offset16(qint64 base, qint64 at)
    {
        const quint16 off = U16(at);
        return Place(base + off);
    }
    qint64 Offset32(qint64 base, qint64 at)
    {
        const quint32 off = U32(at);
        return Place(base + qint64(off));
    }

private:
    bool Room(qint64 at, qint64 n)
    {
        if (m_bad || at < 0 || at + n > m_size || ++m_reads > MaxReads) {
            m_bad = true;
            return false;
        }
        return true;
    }
    qint64 Place(qint64 at)
    {
        if (m_bad || at < 0 || at >= m_size)
            m_bad = true;
        return at;
    }
    static constexpr qint64 MaxReads = 8'000'000;
    const uchar *m_data;
    qint64 m_size;
    qint64 m_reads = 0;
    bool m_bad = false;
};

bool Covers(Table &t, qint64 coverage, quint16 glyph)
{
    const quint16 format = t.U16(coverage);
    if (format == 1) {
        const quint16 count = t.U16(coverage + 2);
        for (quint16 i = 0; i < count && !t.Bad(); ++i) {
            if (t.U16(coverage + 4 + 2 * qint64(i)) == glyph)
                return true;
        }
        return false;
    }
    if (format == 2) {
        const quint16 count = t.U16(coverage + 2);
        for (quint16 i = 0; i < count && !t.Bad(); ++i) {
            const qint64 range = coverage + 4 + 6 * qint64(i);
            if (t.U16(range) <= glyph && glyph <= t.U16(range + 2))
                return true;
        }
        return false;
    }
    t.Fail();
    return false;
}

// The glyph's class; 0 for a glyph the definition does not list (class 0 is "all
// others"). `classDef` 0: no definition, every glyph in class 0.
quint16 ClassOf(Table &t, qint64 classDef, quint16 glyph)
{
    if (classDef == 0)
        return 0;
    const quint16 format = t.U16(classDef);
    if (format == 1) {
        const quint16 start = t.U16(classDef + 2);
        const quint16 count = t.U16(classDef + 4);
        // The whole array must be there, whether or not the glyph is in it.
        t.U16(classDef + 6 + 2 * (qint64(count) - 1));
        if (count == 0 || glyph < start || glyph - start >= count)
            return 0;
        return t.U16(classDef + 6 + 2 * qint64(glyph - start));
    }
    if (format == 2) {
        const quint16 count = t.U16(classDef + 2);
        quint16 found = 0;
        for (quint16 i = 0; i < count && !t.Bad(); ++i) {
            const qint64 range = classDef + 4 + 6 * qint64(i);
            if (t.U16(range) <= glyph && glyph <= t.U16(range + 2))
                found = t.U16(range + 4);
        }
        return found;
    }
    t.Fail();
    return 0;
}

// An offset that may be null (0: nothing there).
qint64 OptionalOffset16(Table &t, qint64 base, qint64 at)
{
    return t.U16(at) == 0 ? 0 : t.Offset16(base, at);
}

// Whether any of `count` 16-bit values at `at` is `value`.
bool AnyIs(Table &t, qint64 at, qint64 count, quint16 value)
{
    for (qint64 i = 0; i < count && !t.Bad(); ++i) {
        if (t.U16(at + 2 * i) == value)
            return true;
    }
    return false;
}

// Whether any of `count` coverage offsets at `at` (from `base`) covers the glyph.
bool AnyCovers(Table &t, qint64 base, qint64 at, qint64 count, quint16 glyph)
{
    for (qint64 i = 0; i < count && !t.Bad(); ++i) {
        if (Covers(t, t.Offset16(base, at + 2 * i), glyph))
            return true;
    }
    return false;
}

// Whether `reads` holds for a rule of the rule sets (formats 1 and 2 of the contextual
// subtables) whose count is at `setsAt`, their offsets from `sub`; a set may be absent.
template <typename Reads>
bool AnyRuleReads(Table &t, qint64 sub, qint64 setsAt, Reads reads)
{
    const quint16 sets = t.U16(setsAt);
    for (quint16 s = 0; s < sets && !t.Bad(); ++s) {
        const qint64 set = OptionalOffset16(t, sub, setsAt + 2 + 2 * qint64(s));
        if (set == 0)
            continue;
        const quint16 rules = t.U16(set);
        for (quint16 r = 0; r < rules && !t.Bad(); ++r) {
            if (reads(t.Offset16(set, set + 2 + 2 * qint64(r))))
                return true;
        }
    }
    return false;
}

// A contextual subtable (substitution type 5, positioning type 7): the space in its
// first glyph's coverage, or at any input position by glyph or by class.
bool ContextReads(Table &t, qint64 sub, quint16 space)
{
    const quint16 format = t.U16(sub);
    if (format == 1 || format == 2) {
        if (Covers(t, t.Offset16(sub, sub + 2), space))
            return true;
        // Format 2 rules give classes, format 1 rules glyphs.
        const qint64 classDef = format == 2 ? t.Offset16(sub, sub + 4) : 0;
        const quint16 match = format == 2 ? ClassOf(t, classDef, space) : space;
        return AnyRuleReads(t, sub, sub + (format == 2 ? 6 : 4), [&](qint64 rule) {
            const quint16 glyphs = t.U16(rule);
            if (glyphs == 0) {
                t.Fail();
                return false;
            }
            return AnyIs(t, rule + 4, glyphs - 1, match);
        });
    }
    if (format == 3) {
        const quint16 glyphs = t.U16(sub + 2);
        return AnyCovers(t, sub, sub + 6, glyphs, space);
    }
    t.Fail();
    return false;
}

// A chained contextual subtable (substitution type 6, positioning type 8): the space in
// its first glyph's coverage, or at any input or lookahead position by glyph or by
// class. Backtrack positions lie before the glyph a rule starts at, and nothing comes
// after a text's last blank to start one.
bool ChainReads(Table &t, qint64 sub, quint16 space)
{
    const quint16 format = t.U16(sub);
    if (format == 1 || format == 2) {
        if (Covers(t, t.Offset16(sub, sub + 2), space))
            return true;
        quint16 input = space, lookahead = space;
        if (format == 2) {
            input = ClassOf(t, t.Offset16(sub, sub + 6), space);
            lookahead = ClassOf(t, t.Offset16(sub, sub + 8), space);
            t.Offset16(sub, sub + 4);  // the backtrack classes must be there too
        }
        return AnyRuleReads(t, sub, sub + (format == 2 ? 10 : 4), [&](qint64 rule) {
            const qint64 backtrack = t.U16(rule);
            const qint64 inputAt = rule + 2 + 2 * backtrack;
            const quint16 inputs = t.U16(inputAt);
            if (inputs == 0) {
                t.Fail();
                return false;
            }
            if (AnyIs(t, inputAt + 2, inputs - 1, input))
                return true;
            const qint64 lookaheadAt = inputAt + 2 + 2 * (qint64(inputs) - 1);
            return AnyIs(t, lookaheadAt + 2, t.U16(lookaheadAt), lookahead);
        });
    }
    if (format == 3) {
        const qint64 backtrack = t.U16(sub + 2);
        const qint64 inputAt = sub + 4 + 2 * backtrack;
        const quint16 inputs = t.U16(inputAt);
        if (AnyCovers(t, sub, inputAt + 2, inputs, space))
            return true;
        const qint64 lookaheadAt = inputAt + 2 + 2 * qint64(inputs);
        return AnyCovers(t, sub, lookaheadAt + 2, t.U16(lookaheadAt), space);
    }
    t.Fail();
    return false;
}

bool SubstitutionReads(Table &t, int type, qint64 sub, quint16 space)
{
    switch (type) {
    case 1:  // single
    case 2:  // multiple
    case 3:  // alternate
        if (t.U16(sub) != 1 && !(type == 1 && t.U16(sub) == 2)) {
            t.Fail();
            return false;
        }
        return Covers(t, t.Offset16(sub, sub + 2), space);
    case 4: {  // ligature
        if (t.U16(sub) != 1) {
            t.Fail();
            return false;
        }
        if (Covers(t, t.Offset16(sub, sub + 2), space))
            return true;
        const quint16 sets = t.U16(sub + 4);
        for (quint16 s = 0; s < sets && !t.Bad(); ++s) {
            const qint64 set = t.Offset16(sub, sub + 6 + 2 * qint64(s));
            const quint16 ligatures = t.U16(set);
            for (quint16 l = 0; l < ligatures && !t.Bad(); ++l) {
                const qint64 ligature = t.Offset16(set, set + 2 + 2 * qint64(l));
                const quint16 components = t.U16(ligature + 2);
                if (components == 0) {
                    t.Fail();
                    return false;
                }
                if (AnyIs(t, ligature + 4, components - 1, space))
                    return true;
            }
        }
        return false;
    }
    case 5: return ContextReads(t, sub, space);
    case 6: return ChainReads(t, sub, space);
    case 8: {  // reverse chaining single: input and lookahead coverages
        if (t.U16(sub) != 1) {
            t.Fail();
            return false;
        }
        if (Covers(t, t.Offset16(sub, sub + 2), space))
            return true;
        const qint64 backtrack = t.U16(sub + 4);
        const qint64 lookaheadAt = sub + 6 + 2 * backtrack;
        return AnyCovers(t, sub, lookaheadAt + 2, t.U16(lookaheadAt), space);
    }
    default: t.Fail(); return false;
    }
}

// The 16-bit fields a value record of this format holds.
int ValueFields(quint16 format)
{
    int n = 0;
    for (quint16 bits = format & 0xFF; bits; bits &= bits - 1)
        ++n;
    return n;
}

// Whether any field of `count` (an adjustment or a device table's offset) is non-zero.
bool NonZero(Table &t, qint64 at, int count)
{
    for (int i = 0; i < count && !t.Bad(); ++i) {
        if (t.U16(at + 2 * i) != 0)
            return true;
    }
    return false;
}

bool PositioningMoves(Table &t, int type, qint64 sub, quint16 space)
{
    switch (type) {
    case 1:  // single adjustment
    case 3:  // cursive
        if (t.U16(sub) != 1 && !(type == 1 && t.U16(sub) == 2)) {
            t.Fail();
            return false;
        }
        return Covers(t, t.Offset16(sub, sub + 2), space);
    case 2: {  // pairs: the space as a second glyph, with anything to adjust
        const quint16 format = t.U16(sub);
        const quint16 format1 = t.U16(sub + 4), format2 = t.U16(sub + 6);
        if ((format1 | format2) & 0xFF00) {
            t.Fail();
            return false;
        }
        const int fields1 = ValueFields(format1), fields2 = ValueFields(format2);
        t.Offset16(sub, sub + 2);
        if (format == 1) {
            const quint16 sets = t.U16(sub + 8);
            const qint64 record = 2 * (1 + fields1 + fields2);
            for (quint16 s = 0; s < sets && !t.Bad(); ++s) {
                const qint64 set = t.Offset16(sub, sub + 10 + 2 * qint64(s));
                const quint16 pairs = t.U16(set);
                for (quint16 p = 0; p < pairs && !t.Bad(); ++p) {
                    const qint64 at = set + 2 + record * p;
                    if (t.U16(at) == space && NonZero(t, at + 2, fields1 + fields2))
                        return true;
                }
            }
            return false;
        }
        if (format == 2) {
            const quint16 second = ClassOf(t, t.Offset16(sub, sub + 10), space);
            t.Offset16(sub, sub + 8);
            const quint16 classes1 = t.U16(sub + 12), classes2 = t.U16(sub + 14);
            if (second >= classes2) {
                t.Fail();
                return false;
            }
            const qint64 record = 2 * (fields1 + fields2);
            for (quint16 c = 0; c < classes1 && !t.Bad(); ++c) {
                const qint64 at = sub + 16 + record * (qint64(c) * classes2 + second);
                if (NonZero(t, at, fields1 + fields2))
                    return true;
            }
            // The last record must be there.
            if (classes1 > 0 && classes2 > 0 && record > 0)
                t.U16(sub + 16 + record * qint64(classes1) * classes2 - 2);
            return false;
        }
        t.Fail();
        return false;
    }
    case 4:  // mark to base
    case 5:  // mark to ligature
    case 6:  // mark to mark
        if (t.U16(sub) != 1) {
            t.Fail();
            return false;
        }
        // The marks that attach and what they attach to.
        return Covers(t, t.Offset16(sub, sub + 2), space) || Covers(t, t.Offset16(sub, sub + 4), space);
    case 7: return ContextReads(t, sub, space);
    case 8: return ChainReads(t, sub, space);
    default: t.Fail(); return false;
    }
}

// Substitutions (`positioning` false) or positionings: whether any lookup reads or moves
// the space; true for a table not understood.
bool LookupsTouch(const QByteArray &bytes, bool positioning, quint16 space)
{
    if (bytes.isEmpty())
        return false;
    Table t(bytes);
    if (t.U16(0) != 1 || t.U16(2) > 1)
        return true;
    const qint64 list = t.Offset16(0, 8);
    const quint16 lookups = t.U16(list);
    const int extension = positioning ? 9 : 7;
    for (quint16 l = 0; l < lookups && !t.Bad(); ++l) {
        const qint64 lookup = t.Offset16(list, list + 2 + 2 * qint64(l));
        const int type = t.U16(lookup);
        const quint16 subtables = t.U16(lookup + 4);
        for (quint16 s = 0; s < subtables && !t.Bad(); ++s) {
            qint64 sub = t.Offset16(lookup, lookup + 6 + 2 * qint64(s));
            int subType = type;
            if (type == extension) {
                if (t.U16(sub) != 1)
                    return true;
                subType = t.U16(sub + 2);
                if (subType == extension)
                    return true;
                sub = t.Offset32(sub, sub + 4);
            }
            if (t.Bad())
                return true;
            const bool touches = positioning ? PositioningMoves(t, subType, sub, space)
                                             : SubstitutionReads(t, subType, sub, space);
            if (touches || t.Bad())
                return true;
        }
    }
    return t.Bad();
}

// The legacy kerning table: format 0 pairs only, none with the space on either side.
bool KerningTouches(const QByteArray &bytes, quint16 space)
{
    if (bytes.isEmpty())
        return false;
    Table t(bytes);
    if (t.U16(0) != 0)
        return true;  // the other layout model's version, or unknown
    const quint16 subtables = t.U16(2);
    qint64 at = 4;
    for (quint16 s = 0; s < subtables && !t.Bad(); ++s) {
        const quint16 length = t.U16(at + 2);
        const quint16 coverage = t.U16(at + 4);
        if (coverage >> 8 != 0)
            return true;
        const quint16 pairs = t.U16(at + 6);
        for (quint16 p = 0; p < pairs && !t.Bad(); ++p) {
            const qint64 pair = at + 14 + 6 * qint64(p);
            if (t.U16(pair) == space || t.U16(pair + 2) == space)
                return true;
        }
        // A subtable's length is 16 bits and overflows on long ones: only the last one
        // may be longer than it says.
        const qint64 size = 14 + 6 * qint64(pairs);
        if (s + 1 < subtables && size != length)
            return true;
        at += size;
    }
    return t.Bad();
}

// Whether the glyph definitions class the space as anything but a base glyph.
bool DefinitionTouches(const QByteArray &bytes, quint16 space)
{
    if (bytes.isEmpty())
        return false;
    Table t(bytes);
    if (t.U16(0) != 1)
        return true;
    const qint64 classes = OptionalOffset16(t, 0, 4);
    const quint16 kind = ClassOf(t, classes, space);
    return t.Bad() || kind > 1;
}

} // namespace

bool SpaceStandsAlone(const FaceTables &tables, quint16 space)
{
    if (space == 0 || tables.otherModel)
        return false;
    return !DefinitionTouches(tables.gdef, space) && !KerningTouches(tables.kern, space)
        && !LookupsTouch(tables.gsub, false, space) && !LookupsTouch(tables.gpos, true, space);
}

namespace {

// Characters that shaping puts in Hebrew or Latin items or in the item beside them
// (neutrals, marks), and that nothing in the text engine treats specially.
bool Plain(char16_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return true;
    if (u >= 0xA1 && u < 0x0370)
        return u != 0xAD;  // the soft hyphen shows only at a break
    if (u >= 0x0591 && u <= 0x05F4)
        return true;
    if ((u >= 0x2010 && u <= 0x2027) || (u >= 0x2030 && u <= 0x205E) || (u >= 0x20A0 && u <= 0x20C0))
        return true;
    return u == 0x2122 || (u >= 0xFB1D && u <= 0xFB4F);
}

// For each legacy-layout character, whether all it decodes to is plain.
const std::array<bool, 256> &PlainLegacy()
{
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> plain{};
        for (int b = 0; b < 256; ++b) {
            const QString decoded = core::LegacyToUnicode(QString(QChar(char16_t(0xF000 + b))));
            plain[b] = !decoded.isEmpty()
                && std::all_of(decoded.cbegin(), decoded.cend(), [](QChar c) { return Plain(c.unicode()); });
        }
        return plain;
    }();
    return table;
}

// The face that shaping puts all of `text` in; invalid when it takes more than one.
QRawFont FaceOf(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 && runs.front().glyphIndexes().size() == text.size() ? runs.front().rawFont() : QRawFont();
}

quint16 SpaceGlyph(const QRawFont &face)
{
    const QList<quint32> glyphs = face.glyphIndexesForString(u" "_s);
    return glyphs.size() == 1 && glyphs.front() <= 0xFFFF ? quint16(glyphs.front()) : 0;
}

// One face: the same tables, the same space glyph and the same names.
bool SameFace(const QRawFont &a, const QRawFont &b)
{
    if (a == b)
        return true;
    return a.isValid() && b.isValid() && a.familyName() == b.familyName() && a.styleName() == b.styleName()
        && a.fontTable("head") == b.fontTable("head") && a.fontTable("cmap") == b.fontTable("cmap")
        && a.fontTable("hmtx") == b.fontTable("hmtx") && a.fontTable("GSUB") == b.fontTable("GSUB")
        && a.fontTable("GPOS") == b.fontTable("GPOS") && a.fontTable("kern") == b.fontTable("kern");
}

bool FaceLeavesSpace(const QRawFont &face)
{
    // A face without the tables every outline face has is read some other way.
    if (!face.isValid() || face.fontTable("head").isEmpty() || face.fontTable("hmtx").isEmpty())
        return false;
    FaceTables tables;
    tables.gsub = face.fontTable("GSUB");
    tables.gpos = face.fontTable("GPOS");
    tables.gdef = face.fontTable("GDEF");
    tables.kern = face.fontTable("kern");
    for (const char *tag : {"morx", "mort", "kerx", "trak"})
        tables.otherModel = tables.otherModel || !face.fontTable(tag).isEmpty();
    return SpaceStandsAlone(tables, SpaceGlyph(face));
}

// Per font (its key names face, size and weight): the faces and their tables.
bool FacesAllow(const QFont &font)
{
    static std::mutex lock;
    static QHash<QString, bool> known;
    const QString key = font.key();
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return it.value();
    }
    // The blank on its own, a Latin letter and a Hebrew one: shaped in one face.
    const QRawFont blank = FaceOf(font, u" "_s);
    bool allow = SpaceGlyph(blank) != 0;
    for (const QString &letter : {u"a"_s, u"א"_s}) {
        if (!allow)
            break;
        const QRawFont face = FaceOf(font, letter);
        allow = SpaceGlyph(face) == SpaceGlyph(blank) && SameFace(face, blank);
    }
    allow = allow && FaceLeavesSpace(blank);
    const std::lock_guard<std::mutex> guard(lock);
    if (known.size() < 256)
        known.insert(key, allow);
    return allow;
}

} // namespace

bool BlanksAddUp(const QFont &font, const QFontMetricsF &metrics)
{
    if (!FacesAllow(font))
        return false;
    // What the faces say, seen in the metrics themselves: a Hebrew and a Latin letter with
    // one and two blanks.
    const double blank = metrics.horizontalAdvance(u" "_s);
    for (const QString &letter : {u"א"_s, u"a"_s}) {
        const double alone = metrics.horizontalAdvance(letter);
        if (metrics.horizontalAdvance(letter + u' ') != alone + blank
            || metrics.horizontalAdvance(letter + u"  "_s) != alone + 2 * blank)
            return false;
    }
    return blank > 0;
}

qsizetype TrailingBlanks(QStringView text)
{
    qsizetype rest = text.size();
    while (rest > 0 && text[rest - 1].unicode() == u' ')
        --rest;
    if (rest == 0 || rest == text.size())
        return 0;
    for (qsizetype i = 0; i < rest; ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0xF000 && u <= 0xF0FF ? !PlainLegacy()[u - 0xF000] : !Plain(u))
            return 0;
    }
    return text.size() - rest;
}

} // namespace mavrelon::richtext
