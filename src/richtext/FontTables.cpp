#include "FontTables.h"

#include "core/LegacyLayout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cstring>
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

// The subtables of lookup `l` of the lookup list at `list`, unwrapped from their
// extensions (`extension`: the extension lookup's type), to `each(type, sub)` until it
// returns true. An extension not understood marks the table bad.
template <typename Each>
bool AnySubtable(Table &t, qint64 list, quint16 l, int extension, Each each)
{
    const qint64 lookup = t.Offset16(list, list + 2 + 2 * qint64(l));
    const int type = t.U16(lookup);
    const quint16 count = t.U16(lookup + 4);
    for (quint16 s = 0; s < count && !t.Bad(); ++s) {
        qint64 sub = t.Offset16(lookup, lookup + 6 + 2 * qint64(s));
        int subType = type;
        if (type == extension) {
            subType = t.U16(sub + 2);
            if (t.U16(sub) != 1 || subType == extension) {
                t.Fail();
                return false;
            }
            sub = t.Offset32(sub, sub + 4);
        }
        if (!t.Bad() && each(subType, sub))
            return true;
    }
    return false;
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
    for (quint16 l = 0; l < lookups && !t.Bad(); ++l) {
        const bool touches = AnySubtable(t, list, l, positioning ? 9 : 7, [&](int type, qint64 sub) {
            return positioning ? PositioningMoves(t, type, sub, space) : SubstitutionReads(t, type, sub, space);
        });
        if (touches || t.Bad())
            return true;
    }
    return t.Bad();
}

// The pairs of a legacy kerning table, format 0 only: `pair(left, right, value)` for each
// until it returns true. False for a table not understood or not read to its end.
template <typename Pair>
bool ReadKerning(Table &t, Pair pair)
{
    if (t.U16(0) != 0)
        return false;  // the other layout model's version, or unknown
    const quint16 subtables = t.U16(2);
    qint64 at = 4;
    for (quint16 s = 0; s < subtables && !t.Bad(); ++s) {
        const quint16 length = t.U16(at + 2);
        if (t.U16(at + 4) >> 8 != 0)
            return false;
        const quint16 pairs = t.U16(at + 6);
        for (quint16 p = 0; p < pairs && !t.Bad(); ++p) {
            const qint64 record = at + 14 + 6 * qint64(p);
            if (pair(t.U16(record), t.U16(record + 2), t.U16(record + 4)))
                return !t.Bad();
        }
        // A subtable's length is 16 bits and overflows on long ones: only the last one
        // may be longer than it says.
        const qint64 size = 14 + 6 * qint64(pairs);
        if (s + 1 < subtables && size != length)
            return false;
        at += size;
    }
    return !t.Bad();
}

// The legacy kerning table: format 0 pairs only, none with the space on either side.
bool KerningTouches(const QByteArray &bytes, quint16 space)
{
    if (bytes.isEmpty())
        return false;
    Table t(bytes);
    bool touched = false;
    const bool read = ReadKerning(t, [&](quint16 left, quint16 right, quint16) {
        touched = left == space || right == space;
        return touched;
    });
    return !read || touched;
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

// A set of glyphs narrowed while the lookups are read: a rule that could match a text
// made only of the glyphs still kept loses the glyphs of one of its positions (the ones
// least worth keeping), so that it cannot. What a rule cannot match in a set it cannot
// match in any part of it, so once every rule is read none can match: no lookup applies
// anywhere in such a text, and its glyphs stay as the character map gave them.
class Narrow final
{
public:
    using Glyphs = std::vector<quint16>;

    // `glyphs`: those `kept` has at the start.
    Narrow(Table &t, std::vector<quint8> &kept, const Glyphs &glyphs)
        : m_t(t), m_kept(kept), m_glyphs(glyphs)
    {
    }

    // A coverage's glyphs in coverage order: the rule sets, pair sets and ligature sets
    // follow it.
    Glyphs CoverageGlyphs(qint64 coverage)
    {
        Glyphs glyphs;
        const quint16 format = m_t.U16(coverage);
        const quint16 count = m_t.U16(coverage + 2);
        if (format == 1) {
            for (quint16 i = 0; i < count && !m_t.Bad(); ++i)
                glyphs.push_back(m_t.U16(coverage + 4 + 2 * qint64(i)));
        } else if (format == 2) {
            for (quint16 i = 0; i < count && !m_t.Bad(); ++i) {
                const qint64 range = coverage + 4 + 6 * qint64(i);
                const quint16 first = m_t.U16(range), last = m_t.U16(range + 2);
                if (first > last || m_t.U16(range + 4) != glyphs.size())
                    return m_t.Fail(), Glyphs();
                for (quint32 g = first; g <= last; ++g)
                    glyphs.push_back(quint16(g));
            }
        } else {
            m_t.Fail();
        }
        return glyphs;
    }

    // The kept glyphs among `glyphs`.
    Glyphs Kept(const Glyphs &glyphs) const
    {
        Glyphs kept;
        for (const quint16 g : glyphs) {
            if (m_kept[g])
                kept.push_back(g);
        }
        return kept;
    }
    Glyphs Kept(quint16 glyph) const { return m_kept[glyph] ? Glyphs{glyph} : Glyphs(); }
    Glyphs KeptCovered(qint64 coverage) { return Kept(CoverageGlyphs(coverage)); }

    // Each glyph's class in a definition, 0 for the glyphs it does not list (class 0 is
    // "all others"); `classDef` 0: every glyph in class 0.
    std::vector<quint16> ClassesOf(qint64 classDef)
    {
        std::vector<quint16> classes(0x10000, 0);
        if (classDef == 0)
            return classes;
        const quint16 format = m_t.U16(classDef);
        if (format == 1) {
            const quint16 start = m_t.U16(classDef + 2);
            const quint16 count = m_t.U16(classDef + 4);
            if (quint32(start) + count > 0x10000)
                return m_t.Fail(), classes;
            for (quint16 i = 0; i < count && !m_t.Bad(); ++i)
                classes[start + i] = m_t.U16(classDef + 6 + 2 * qint64(i));
        } else if (format == 2) {
            const quint16 count = m_t.U16(classDef + 2);
            for (quint16 i = 0; i < count && !m_t.Bad(); ++i) {
                const qint64 range = classDef + 4 + 6 * qint64(i);
                const quint16 first = m_t.U16(range), last = m_t.U16(range + 2), cls = m_t.U16(range + 4);
                if (first > last)
                    return m_t.Fail(), classes;
                for (quint32 g = first; g <= last; ++g)
                    classes[g] = cls;
            }
        } else {
            m_t.Fail();
        }
        return classes;
    }

    // The kept glyphs of class `cls`, of those in `among` (all glyphs when null).
    Glyphs KeptOfClass(const std::vector<quint16> &classes, quint16 cls, const Glyphs *among = nullptr) const
    {
        Glyphs kept;
        for (const quint16 g : among ? *among : m_glyphs) {
            if (m_kept[g] && classes[g] == cls)
                kept.push_back(g);
        }
        return kept;
    }

    // A rule whose positions need these glyphs: where every position still has one, the
    // position whose glyphs are worth least goes.
    void Rule(const std::vector<Glyphs> &positions)
    {
        const Glyphs *least = nullptr;
        int leastWorth = 0;
        for (const Glyphs &position : positions) {
            if (position.empty())
                return;
            int worth = 0;
            for (const quint16 g : position)
                worth = std::max<int>(worth, m_kept[g]);
            if (!least || worth < leastWorth || (worth == leastWorth && position.size() < least->size())) {
                least = &position;
                leastWorth = worth;
            }
        }
        if (least) {
            for (const quint16 g : *least)
                m_kept[g] = 0;
        }
    }

    // The glyph sequences of a contextual or chained rule by glyph.
    std::vector<Glyphs> SequenceByGlyph(qint64 at, qint64 count)
    {
        std::vector<Glyphs> positions;
        for (qint64 i = 0; i < count && !m_t.Bad(); ++i)
            positions.push_back(Kept(m_t.U16(at + 2 * i)));
        return positions;
    }
    std::vector<Glyphs> SequenceByClass(qint64 at, qint64 count, const std::vector<quint16> &classes)
    {
        std::vector<Glyphs> positions;
        for (qint64 i = 0; i < count && !m_t.Bad(); ++i)
            positions.push_back(KeptOfClass(classes, m_t.U16(at + 2 * i)));
        return positions;
    }
    std::vector<Glyphs> SequenceByCoverage(qint64 base, qint64 at, qint64 count)
    {
        std::vector<Glyphs> positions;
        for (qint64 i = 0; i < count && !m_t.Bad(); ++i)
            positions.push_back(KeptCovered(m_t.Offset16(base, at + 2 * i)));
        return positions;
    }

    // A contextual subtable (substitution type 5, positioning type 7).
    void Context(qint64 sub)
    {
        const quint16 format = m_t.U16(sub);
        if (format == 1 || format == 2) {
            const Glyphs covered = CoverageGlyphs(m_t.Offset16(sub, sub + 2));
            const std::vector<quint16> classes =
                format == 2 ? ClassesOf(m_t.Offset16(sub, sub + 4)) : std::vector<quint16>();
            EachRule(sub, sub + (format == 2 ? 6 : 4), covered, format, classes, [&](qint64 rule, Glyphs first) {
                const quint16 glyphs = m_t.U16(rule);
                if (glyphs == 0)
                    return m_t.Fail();
                std::vector<Glyphs> positions{std::move(first)};
                for (Glyphs &g : format == 1 ? SequenceByGlyph(rule + 4, glyphs - 1)
                                             : SequenceByClass(rule + 4, glyphs - 1, classes))
                    positions.push_back(std::move(g));
                Rule(positions);
            });
            return;
        }
        if (format == 3)
            return Rule(SequenceByCoverage(sub, sub + 6, m_t.U16(sub + 2)));
        m_t.Fail();
    }

    // A chained contextual subtable (substitution type 6, positioning type 8).
    void Chain(qint64 sub)
    {
        const quint16 format = m_t.U16(sub);
        if (format == 1 || format == 2) {
            const Glyphs covered = CoverageGlyphs(m_t.Offset16(sub, sub + 2));
            std::vector<quint16> behind, input, ahead;
            if (format == 2) {
                behind = ClassesOf(m_t.Offset16(sub, sub + 4));
                input = ClassesOf(m_t.Offset16(sub, sub + 6));
                ahead = ClassesOf(m_t.Offset16(sub, sub + 8));
            }
            auto sequence = [&](qint64 at, qint64 count, const std::vector<quint16> &classes) {
                return format == 1 ? SequenceByGlyph(at, count) : SequenceByClass(at, count, classes);
            };
            EachRule(sub, sub + (format == 2 ? 10 : 4), covered, format, input, [&](qint64 rule, Glyphs first) {
                const qint64 backtrack = m_t.U16(rule);
                std::vector<Glyphs> positions = sequence(rule + 2, backtrack, behind);
                positions.push_back(std::move(first));
                const qint64 inputAt = rule + 2 + 2 * backtrack;
                const quint16 inputs = m_t.U16(inputAt);
                if (inputs == 0)
                    return m_t.Fail();
                for (Glyphs &g : sequence(inputAt + 2, inputs - 1, input))
                    positions.push_back(std::move(g));
                const qint64 lookaheadAt = inputAt + 2 + 2 * (qint64(inputs) - 1);
                for (Glyphs &g : sequence(lookaheadAt + 2, m_t.U16(lookaheadAt), ahead))
                    positions.push_back(std::move(g));
                Rule(positions);
            });
            return;
        }
        if (format == 3) {
            const qint64 backtrack = m_t.U16(sub + 2);
            std::vector<Glyphs> positions = SequenceByCoverage(sub, sub + 4, backtrack);
            const qint64 inputAt = sub + 4 + 2 * backtrack;
            const quint16 inputs = m_t.U16(inputAt);
            if (inputs == 0)
                return m_t.Fail();
            for (Glyphs &g : SequenceByCoverage(sub, inputAt + 2, inputs))
                positions.push_back(std::move(g));
            const qint64 lookaheadAt = inputAt + 2 + 2 * qint64(inputs);
            for (Glyphs &g : SequenceByCoverage(sub, lookaheadAt + 2, m_t.U16(lookaheadAt)))
                positions.push_back(std::move(g));
            return Rule(positions);
        }
        m_t.Fail();
    }

    void Substitution(int type, qint64 sub)
    {
        switch (type) {
        case 1:  // single
        case 2:  // multiple
        case 3:  // alternate
            if (m_t.U16(sub) != 1 && !(type == 1 && m_t.U16(sub) == 2))
                return m_t.Fail();
            return Rule({KeptCovered(m_t.Offset16(sub, sub + 2))});
        case 4: {  // ligature: its first glyph and its components
            if (m_t.U16(sub) != 1)
                return m_t.Fail();
            const Glyphs covered = CoverageGlyphs(m_t.Offset16(sub, sub + 2));
            const quint16 sets = m_t.U16(sub + 4);
            if (sets > covered.size())
                return m_t.Fail();
            for (quint16 s = 0; s < sets && !m_t.Bad(); ++s) {
                const qint64 set = m_t.Offset16(sub, sub + 6 + 2 * qint64(s));
                const quint16 ligatures = m_t.U16(set);
                for (quint16 l = 0; l < ligatures && !m_t.Bad(); ++l) {
                    const qint64 ligature = m_t.Offset16(set, set + 2 + 2 * qint64(l));
                    const quint16 components = m_t.U16(ligature + 2);
                    if (components == 0)
                        return m_t.Fail();
                    std::vector<Glyphs> positions{Kept(covered[s])};
                    for (Glyphs &g : SequenceByGlyph(ligature + 4, components - 1))
                        positions.push_back(std::move(g));
                    Rule(positions);
                }
            }
            return;
        }
        case 5: return Context(sub);
        case 6: return Chain(sub);
        case 8: {  // reverse chaining single
            if (m_t.U16(sub) != 1)
                return m_t.Fail();
            const qint64 backtrack = m_t.U16(sub + 4);
            std::vector<Glyphs> positions = SequenceByCoverage(sub, sub + 6, backtrack);
            positions.push_back(KeptCovered(m_t.Offset16(sub, sub + 2)));
            const qint64 lookaheadAt = sub + 6 + 2 * backtrack;
            for (Glyphs &g : SequenceByCoverage(sub, lookaheadAt + 2, m_t.U16(lookaheadAt)))
                positions.push_back(std::move(g));
            return Rule(positions);
        }
        default: return m_t.Fail();
        }
    }

    void Positioning(int type, qint64 sub)
    {
        switch (type) {
        case 1:  // single adjustment
        case 3:  // cursive
            if (m_t.U16(sub) != 1 && !(type == 1 && m_t.U16(sub) == 2))
                return m_t.Fail();
            return Rule({KeptCovered(m_t.Offset16(sub, sub + 2))});
        case 2: return Pairs(sub);
        case 4:  // mark to base
        case 5:  // mark to ligature
        case 6:  // mark to mark
            // These act at a glyph of their first coverage, a mark, and need the glyph it
            // attaches to (of the second) before it.
            if (m_t.U16(sub) != 1)
                return m_t.Fail();
            return Rule({KeptCovered(m_t.Offset16(sub, sub + 2)), KeptCovered(m_t.Offset16(sub, sub + 4))});
        case 7: return Context(sub);
        case 8: return Chain(sub);
        default: return m_t.Fail();
        }
    }

    // Pairs that adjust anything need both their glyphs.
    void Pairs(qint64 sub)
    {
        const quint16 format = m_t.U16(sub);
        const quint16 format1 = m_t.U16(sub + 4), format2 = m_t.U16(sub + 6);
        if ((format1 | format2) & 0xFF00)
            return m_t.Fail();
        const int fields = ValueFields(format1) + ValueFields(format2);
        const Glyphs covered = CoverageGlyphs(m_t.Offset16(sub, sub + 2));
        if (format == 1) {
            const quint16 sets = m_t.U16(sub + 8);
            if (sets > covered.size())
                return m_t.Fail();
            const qint64 record = 2 * (1 + fields);
            for (quint16 s = 0; s < sets && !m_t.Bad(); ++s) {
                const qint64 set = m_t.Offset16(sub, sub + 10 + 2 * qint64(s));
                const quint16 pairs = m_t.U16(set);
                for (quint16 p = 0; p < pairs && !m_t.Bad(); ++p) {
                    const qint64 at = set + 2 + record * p;
                    if (NonZero(m_t, at + 2, fields))
                        Rule({Kept(covered[s]), Kept(m_t.U16(at))});
                }
            }
            return;
        }
        if (format != 2)
            return m_t.Fail();
        const std::vector<quint16> of1 = ClassesOf(m_t.Offset16(sub, sub + 8));
        const std::vector<quint16> of2 = ClassesOf(m_t.Offset16(sub, sub + 10));
        const quint16 classes1 = m_t.U16(sub + 12), classes2 = m_t.U16(sub + 14);
        const qint64 record = 2 * qint64(fields);
        if (classes1 > 0 && classes2 > 0 && record > 0)
            m_t.U16(sub + 16 + record * qint64(classes1) * classes2 - 2);  // the last record is there
        // A glyph of a class past the counts has no records: the font is not what it says.
        for (const quint16 g : covered) {
            if (of1[g] >= classes1)
                Rule({Kept(g)});
        }
        for (const quint16 g : m_glyphs) {
            if (of2[g] >= classes2)
                Rule({Kept(g)});
        }
        for (quint16 c1 = 0; c1 < classes1 && !m_t.Bad(); ++c1) {
            const Glyphs firsts = KeptOfClass(of1, c1, &covered);
            if (firsts.empty())
                continue;
            for (quint16 c2 = 0; c2 < classes2 && !m_t.Bad(); ++c2) {
                if (NonZero(m_t, sub + 16 + record * (qint64(c1) * classes2 + c2), fields))
                    Rule({Kept(firsts), KeptOfClass(of2, c2)});
            }
        }
    }

private:
    // Each rule of the rule sets of a contextual subtable of format 1 (a set per covered
    // glyph) or 2 (a set per class of the first glyph), with the kept glyphs its first
    // position takes.
    template <typename Each>
    void EachRule(qint64 sub, qint64 setsAt, const Glyphs &covered, quint16 format,
                  const std::vector<quint16> &classes, Each each)
    {
        const quint16 sets = m_t.U16(setsAt);
        if (format == 1 && sets > covered.size())
            return m_t.Fail();
        for (quint16 s = 0; s < sets && !m_t.Bad(); ++s) {
            const qint64 set = OptionalOffset16(m_t, sub, setsAt + 2 + 2 * qint64(s));
            if (set == 0)
                continue;
            const quint16 rules = m_t.U16(set);
            for (quint16 r = 0; r < rules && !m_t.Bad(); ++r) {
                const qint64 rule = m_t.Offset16(set, set + 2 + 2 * qint64(r));
                each(rule, format == 1 ? Kept(covered[s]) : KeptOfClass(classes, s, &covered));
            }
        }
    }

    Table &m_t;
    std::vector<quint8> &m_kept;
    const Glyphs &m_glyphs;
};

using Glyphs = Narrow::Glyphs;

// Features that shaping leaves off unless they are asked for, which nothing here does:
// alternates, discretionary and historical forms, figures, case and small capitals,
// stylistic sets and character variants.
bool OffUnlessAsked(const char tag[4])
{
    static constexpr const char *off[] = {"aalt", "afrc", "c2pc", "c2sc", "case", "cpsp", "cswh", "dlig", "hist",
                                          "hlig", "jalt", "lnum", "nalt", "onum", "ordn", "ornm", "pcap", "pnum",
                                          "salt", "sinf", "smcp", "subs", "sups", "swsh", "titl", "tnum", "unic",
                                          "zero"};
    for (const char *known : off) {
        if (std::memcmp(known, tag, 4) == 0)
            return true;
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return ((tag[0] == 's' && tag[1] == 's') || (tag[0] == 'c' && tag[1] == 'v')) && digit(tag[2]) && digit(tag[3]);
}

// Every subtable of the lookups of the features that shaping does not leave off; false
// for a table not understood. A lookup that only a contextual rule calls needs no look:
// it acts inside what the rule matched, and the rules are narrowed not to match.
bool NarrowBy(const QByteArray &bytes, bool positioning, std::vector<quint8> &kept, const Glyphs &glyphs)
{
    if (bytes.isEmpty())
        return true;
    Table t(bytes);
    if (t.U16(0) != 1 || t.U16(2) > 1)
        return false;
    const qint64 list = t.Offset16(0, 8);
    const quint16 lookups = t.U16(list);
    const int extension = positioning ? 9 : 7;

    // Features that vary with a variable face's axes: any lookup may be applied.
    std::vector<bool> applied(lookups, t.U16(2) == 1 && t.U32(10) != 0);
    const qint64 features = OptionalOffset16(t, 0, 6);
    const quint16 featureCount = features == 0 ? 0 : t.U16(features);
    for (quint16 f = 0; f < featureCount && !t.Bad(); ++f) {
        const qint64 record = features + 2 + 6 * qint64(f);
        const char tag[4] = {char(t.U16(record) >> 8), char(t.U16(record) & 0xFF), char(t.U16(record + 2) >> 8),
                             char(t.U16(record + 2) & 0xFF)};
        const qint64 feature = t.Offset16(features, record + 4);
        const quint16 count = t.U16(feature + 2);
        for (quint16 i = 0; i < count && !t.Bad(); ++i) {
            const quint16 lookup = t.U16(feature + 4 + 2 * qint64(i));
            if (lookup >= lookups)
                return false;
            if (!OffUnlessAsked(tag))
                applied[lookup] = true;
        }
    }

    Narrow narrow(t, kept, glyphs);
    for (quint16 l = 0; l < lookups && !t.Bad(); ++l) {
        // A lookup left off is read whole all the same.
        AnySubtable(t, list, l, extension, [&](int type, qint64 sub) {
            if (applied[l])
                positioning ? narrow.Positioning(type, sub) : narrow.Substitution(type, sub);
            return false;
        });
    }
    return !t.Bad();
}

// Legacy kerning, format 0: a pair that moves anything needs both its glyphs.
bool NarrowByKerning(const QByteArray &bytes, std::vector<quint8> &kept, const Glyphs &glyphs)
{
    if (bytes.isEmpty())
        return true;
    Table t(bytes);
    Narrow narrow(t, kept, glyphs);
    return ReadKerning(t, [&](quint16 left, quint16 right, quint16 value) {
        if (value != 0)
            narrow.Rule({narrow.Kept(left), narrow.Kept(right)});
        return false;
    });
}

// Glyphs defined as anything but a base go: shaping zeroes a mark's advance, and the
// other classes decide what lookups skip.
bool NarrowByDefinitions(const QByteArray &bytes, std::vector<quint8> &kept, const Glyphs &glyphs)
{
    if (bytes.isEmpty())
        return true;
    Table t(bytes);
    if (t.U16(0) != 1)
        return false;
    const qint64 at = OptionalOffset16(t, 0, 4);
    if (at == 0)
        return !t.Bad();
    Narrow narrow(t, kept, glyphs);
    const std::vector<quint16> classes = narrow.ClassesOf(at);
    for (const quint16 g : glyphs) {
        if (classes[g] > 1)
            kept[g] = 0;
    }
    return !t.Bad();
}

} // namespace

std::optional<std::vector<quint8>> GlyphsLeftAlone(const FaceTables &tables, std::vector<quint8> worth)
{
    if (tables.otherModel || worth.size() != 0x10000)
        return std::nullopt;
    Glyphs glyphs;
    for (quint32 g = 0; g < 0x10000; ++g) {
        if (worth[g])
            glyphs.push_back(quint16(g));
    }
    if (!NarrowByDefinitions(tables.gdef, worth, glyphs) || !NarrowByKerning(tables.kern, worth, glyphs)
        || !NarrowBy(tables.gsub, false, worth, glyphs) || !NarrowBy(tables.gpos, true, worth, glyphs))
        return std::nullopt;
    return worth;
}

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

// Whether shaping puts every character of `text` in `face`.
bool InOneFace(const QFont &font, const QString &text, const QRawFont &face);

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

bool InOneFace(const QFont &font, const QString &text, const QRawFont &face)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : runs) {
        if (!SameFace(run.rawFont(), face))
            return false;
        glyphs += run.glyphIndexes().size();
    }
    return layout.lineCount() == 1 && glyphs == text.size();
}

// The layout tables of `face` as it stores them.
FaceTables TablesOf(const QRawFont &face)
{
    FaceTables tables;
    tables.gsub = face.fontTable("GSUB");
    tables.gpos = face.fontTable("GPOS");
    tables.gdef = face.fontTable("GDEF");
    tables.kern = face.fontTable("kern");
    for (const char *tag : {"morx", "mort", "kerx", "trak"})
        tables.otherModel = tables.otherModel || !face.fontTable(tag).isEmpty();
    return tables;
}

bool FaceLeavesSpace(const QRawFont &face)
{
    // A face without the tables every outline face has is read some other way.
    if (!face.isValid() || face.fontTable("head").isEmpty() || face.fontTable("hmtx").isEmpty())
        return false;
    return SpaceStandsAlone(TablesOf(face), SpaceGlyph(face));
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

char16_t SlotLetter(int slot)
{
    if (slot < 94)
        return char16_t(0x21 + slot);
    if (slot < 189)
        return char16_t(0xA1 + slot - 94);
    if (slot < 244)
        return char16_t(0x05BE + slot - 189);
    if (slot < 323)
        return char16_t(0x2010 + slot - 244);
    if (slot < LegacySlot)
        return char16_t(0x20A0 + slot - 323);
    return char16_t(0xF000 + slot - LegacySlot);
}

namespace {

// Of the slots' characters, those that shaping keeps as they are and in their order
// whatever their neighbours: letters of the two scripts and neutrals that no mirroring,
// decomposition, mark or break rule reaches.
bool SummableLetter(char16_t u)
{
    const QChar c(u);
    if (c.hasMirrored() || c.decompositionTag() != QChar::NoDecomposition || c.combiningClass() != 0
        || c.isSpace() || c.isMark() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
        || u == 0xAD)
        return false;
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Hebrew: return true;
    default: return false;
    }
}

// What a font's sets are proven from: the face of the blank, the Latin and the Hebrew
// letter, its tables, the glyphs of the slots shaped in it and each glyph's worth (what
// its most wanted character is: a Hebrew letter most, then Latin letters and digits).
struct Candidates {
    bool known = false;
    FaceTables tables;
    std::vector<quint8> worth;
    std::array<quint16, LegacySlot> glyphOf{};
    quint32 blank = 0;
};

Candidates CandidatesOf(const QFont &font)
{
    Candidates out;
    const QRawFont face = FaceOf(font, u" "_s);
    bool one = face.isValid() && !face.fontTable("head").isEmpty() && !face.fontTable("hmtx").isEmpty();
    for (const QString &letter : {u"a"_s, u"א"_s})
        one = one && SameFace(FaceOf(font, letter), face);
    if (!one)
        return out;
    QString summable;
    for (int slot = 0; slot < LegacySlot; ++slot) {
        if (SummableLetter(SlotLetter(slot)))
            summable.append(QChar(SlotLetter(slot)));
    }
    // One glyph a character: none of the slots' characters is a surrogate.
    const QList<quint32> glyphs = face.glyphIndexesForString(summable);
    if (glyphs.size() != summable.size())
        return out;
    out.tables = TablesOf(face);
    out.worth.assign(0x10000, 0);
    QString all;
    for (qsizetype i = 0; i < summable.size(); ++i) {
        if (glyphs[i] == 0 || glyphs[i] > 0xFFFF)
            continue;
        out.glyphOf[size_t(LetterSlot(summable[i].unicode()))] = quint16(glyphs[i]);
        all.append(summable[i]);
    }
    // Shaped together in the face, as they mostly are: then each is; otherwise each
    // alone.
    const bool together = InOneFace(font, all, face);
    for (int slot = 0; slot < LegacySlot; ++slot) {
        const quint16 glyph = out.glyphOf[size_t(slot)];
        if (glyph == 0)
            continue;
        const QChar c(SlotLetter(slot));
        if (!together && !SameFace(FaceOf(font, QString(c)), face)) {
            out.glyphOf[size_t(slot)] = 0;
            continue;
        }
        const quint8 want = c.script() == QChar::Script_Hebrew && c.isLetter() ? 3 : c.isLetterOrNumber() ? 2 : 1;
        out.worth[glyph] = std::max(out.worth[glyph], want);
    }
    const QList<quint32> blank = face.glyphIndexesForString(u" "_s);
    if (blank.size() == 1 && blank.first() <= 0xFFFF)
        out.blank = blank.first();
    out.known = true;
    return out;
}

// The slots whose glyphs GlyphsLeftAlone keeps of `worth`.
LetterSet Kept(const Candidates &candidates, std::vector<quint8> worth, quint32 mustKeep = 0)
{
    LetterSet letters;
    const auto kept = GlyphsLeftAlone(candidates.tables, std::move(worth));
    if (!kept || (mustKeep != 0 && (*kept)[mustKeep] == 0))
        return letters;
    for (int slot = 0; slot < LegacySlot; ++slot) {
        const quint16 glyph = candidates.glyphOf[size_t(slot)];
        letters[size_t(slot)] = glyph != 0 && (*kept)[glyph] != 0;
    }
    return letters;
}

// Per font, read once: the letters a word adds up from, or with `blanks` those that add
// up with the blank among them (the blank worth most, so that a rule that could match
// across it loses a letter). Only the exports to PDF ask for the second.
LetterSet FaceLetters(const QFont &font, bool blanks)
{
    static std::mutex lock;
    static QHash<std::pair<QString, bool>, LetterSet> known;
    const std::pair<QString, bool> key{font.key(), blanks};
    {
        const std::lock_guard<std::mutex> guard(lock);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return it.value();
    }
    LetterSet letters;
    if (const Candidates candidates = CandidatesOf(font); candidates.known) {
        if (!blanks) {
            letters = Kept(candidates, candidates.worth);
            for (int b = 0; b < 256; ++b) {
                const QString decoded = core::LegacyToUnicode(QString(QChar(char16_t(0xF000 + b))));
                letters[size_t(LegacySlot + b)] = !decoded.isEmpty()
                    && std::all_of(decoded.cbegin(), decoded.cend(), [&](QChar c) {
                           const int slot = LetterSlot(c.unicode());
                           return slot >= 0 && slot < LegacySlot && letters[size_t(slot)];
                       });
            }
        } else if (candidates.blank != 0) {
            std::vector<quint8> worth = candidates.worth;
            worth[candidates.blank] = 4;
            letters = Kept(candidates, std::move(worth), candidates.blank);
        }
    }
    const std::lock_guard<std::mutex> guard(lock);
    if (known.size() < 256)
        known.insert(key, letters);
    return letters;
}

} // namespace

const std::vector<QString> &ProbeWords()
{
    static const std::vector<QString> words{u"אברהם"_s, u"שלום,"_s, u"Wave"_s, u"office"_s, u"1834."_s,
                                            u"abcשלום"_s, u"רמב\u05f4ם"_s, u"“To.”"_s, u"₪5"_s};
    return words;
}

LetterSet LettersAddUp(const QFont &font)
{
    return FaceLetters(font, false);
}

LetterSet LettersAddUpWithBlanks(const QFont &font)
{
    return FaceLetters(font, true);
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
