/*
 * Tests the code that decides from a font's layout tables when a text's width may be added up from
 * parts instead of shaped whole. Small GSUB, GPOS, GDEF and kern tables are built byte by byte and
 * handed to SpaceStandsAlone and GlyphsLeftAlone, with the answer expected of each. Tables of an
 * installed face are then cut and damaged to show that reading stays within bounds. Further tests
 * compare widths derived by ScreenMeasure, PrintMeasure, BlanksAddUp and AddLetters with shaped
 * ones, bit for bit, and are skipped where no installed face allows adding up.
 */
#include "core/LegacyLayout.h"
#include "core/TextUtils.h"
#include "richtext/FontResolver.h"
#include "richtext/FontTables.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QGlyphRun>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using namespace mavrelon::richtext;

namespace {

// Glyph index that stands for the blank in the hand-built tables. The other glyph numbers in the
// rows are arbitrary but must differ from it.
constexpr int Space = 3;

// A table of 16-bit fields followed by the tables it points at: a field below 0 is the
// offset of child -1 - field from the table's start.
QByteArray Tab(std::initializer_list<int> head, const QList<QByteArray> &children = {})
{
    // Children are laid out in order right after the head, so the first starts at twice the number
    // of fields. Tab({1, -1}, {X}) has a head of 4 bytes, and its second field becomes 4.
    QList<int> offsets;
    int at = int(head.size()) * 2;
    for (const QByteArray &child : children) {
        offsets.append(at);
        at += int(child.size());
    }
    QByteArray out;
    for (const int field : head) {
        // A negative number is a child reference here and cannot be a value, so a signed value has
        // to be given as its 16 bits: -16 is written 0xFFF0. A reference without a matching child
        // would index past the offsets.
        const int value = field < 0 ? offsets.at(-1 - field) : field;
        // Font tables are big-endian, so the high byte goes first whatever the machine's own
        // order.
        out.append(char(value >> 8 & 0xFF));
        out.append(char(value & 0xFF));
    }
    for (const QByteArray &child : children)
        out += child;
    return out;
}

QByteArray Cov(std::initializer_list<int> glyphs)
{
    // Coverage format 1: the format, the number of glyphs, then the glyphs in the order given.
    // Nothing is sorted here, so Cov({10, Space}) really lists 10 before 3.
    QByteArray out = Tab({1, int(glyphs.size())});
    for (const int g : glyphs)
        out += Tab({g});
    return out;
}

// Class definition by ranges: {first, last, class} each.
QByteArray Classes(std::initializer_list<std::array<int, 3>> ranges)
{
    // A glyph that falls in none of the ranges has class 0, and several rows below rest on that.
    // An empty list gives a definition that puts every glyph in class 0.
    QByteArray out = Tab({2, int(ranges.size())});
    for (const auto &r : ranges)
        out += Tab({r[0], r[1], r[2]});
    return out;
}

// A feature list of one feature calling lookup 0.
QByteArray Features(const char *tag)
{
    // The tag's four characters are packed into two 16-bit fields. They must be plain ASCII, since
    // a negative character would be taken for a child reference. The child is the feature itself:
    // no parameters, one lookup, index 0.
    return Tab({1, tag[0] << 8 | tag[1], tag[2] << 8 | tag[3], -1}, {Tab({0, 1, 0})});
}

// A substitution or positioning table with one lookup of one subtable, in a feature
// that shaping applies unless told otherwise.
QByteArray Lookups(int type, const QByteArray &subtable, const char *feature = "liga")
{
    // The fields are version 1.0, no script list, then the offsets of the feature list and the
    // lookup list. The head takes 10 bytes and the feature list 14, so the lookup list starts at
    // 24. The lookup inside has flag 0 and its subtable directly after its own 8 bytes.
    return Tab({1, 0, 0, -1, -2}, {Features(feature), Tab({1, -1}, {Tab({type, 0, 1, -1}, {subtable})})});
}

// Two lookups, the first in the feature.
QByteArray TwoLookups(int type0, const QByteArray &subtable0, int type1, const QByteArray &subtable1)
{
    // The feature list still calls lookup 0 alone, so lookup 1 can be reached only through a rule
    // in subtable0 that names it.
    return Tab({1, 0, 0, -1, -2}, {Features("liga"), Tab({2, -1, -2}, {Tab({type0, 0, 1, -1}, {subtable0}),
                                                                       Tab({type1, 0, 1, -1}, {subtable1})})});
}

QByteArray Single(const QByteArray &coverage)
{
    // Single substitution format 1: each covered glyph is replaced by the one whose index is 1
    // higher. The coverage sits at offset 6, behind the three fields.
    return Tab({1, -1, 1}, {coverage});
}

// Chained context of glyphs (format 1), one rule for glyph 10.
QByteArray ChainGlyphs(const QList<int> &backtrack, const QList<int> &input, const QList<int> &lookahead)
{
    // A chained rule lists the glyphs behind, the input and the glyphs ahead, each with its count
    // in front.
    QByteArray rule = Tab({int(backtrack.size())});
    for (const int g : backtrack)
        rule += Tab({g});
    // The count of input glyphs includes the first, which the coverage supplies and the rule
    // leaves out. With `input` {11} the count is 2 and only 11 is written.
    rule += Tab({int(input.size()) + 1});
    for (const int g : input)
        rule += Tab({g});
    rule += Tab({int(lookahead.size())});
    for (const int g : lookahead)
        rule += Tab({g});
    // The rule calls no lookup. The tests built on it therefore expect a possible match to count
    // by itself, whatever it would go on to do.
    rule += Tab({0});
    return Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {rule})});
}

// Chained context of classes (format 2): one rule for class 1 (glyph 10) looking ahead
// at `aheadClass`, with the lookahead classes given.
QByteArray ChainClasses(const QByteArray &backtrackClasses, const QByteArray &lookaheadClasses, int behindClass,
                        int aheadClass)
{
    // One class behind, an input of one glyph (so no further input class is written), one class
    // ahead, and no lookup called.
    const QByteArray rule = Tab({1, behindClass, 1, 1, aheadClass, 0});
    // Rule sets are indexed by the class of the first input glyph. Class 0 has a null offset and
    // so no rules; class 1, which holds glyph 10 alone, has the one rule.
    return Tab({2, -1, -2, -3, -4, 2, 0, -5},
               {Cov({10}), backtrackClasses, Classes({{10, 10, 1}}), lookaheadClasses, Tab({1, -1}, {rule})});
}

QByteArray Kern(int coverage, int left, int right)
{
    // A version 0 table with one subtable of 20 bytes: 6 of its own header, 8 of the pair search
    // header and 6 for the single pair, which is moved by -16 (0xFFF0). The high byte of
    // `coverage` is the subtable's format, so 1 is format 0 and 0x0201 is format 2.
    return Tab({0, 1, 0, 20, coverage, 1, 6, 0, 0, left, right, 0xFFF0});
}

// Hands `read` `count` random beginnings of `table` and `count` copies with four bytes
// changed: none may crash or read outside what it is given.
template <typename Read>
void ReadDamaged(const QByteArray &table, QRandomGenerator &random, int count, Read read)
{
    // The bound is exclusive, so a beginning is at least one byte short and may be empty. `table`
    // itself must not be empty, or there would be no byte to change further down.
    for (int i = 0; i < count; ++i)
        read(table.left(qsizetype(random.bounded(quint32(table.size())))));
    for (int i = 0; i < count; ++i) {
        QByteArray damaged = table;
        // The same byte may be picked twice or be given the value it had, so a copy can still be
        // readable. That is why the answers of `read` are dropped and only the reading itself is
        // put to the test.
        for (int n = 0; n < 4; ++n)
            damaged[qsizetype(random.bounded(quint32(damaged.size())))] = char(random.bounded(256));
        read(damaged);
    }
}

// The face David is shaped in, with its real layout tables; invalid when there is none.
QRawFont DavidFace()
{
    // The text is laid out rather than the family looked up, so the face returned is the one
    // shaping chose for the first run, be it the family asked for or a substitute. Glyph runs
    // exist only once a line has been created and the layout ended.
    QTextLayout layout(u"א a"_s, QFont(ResolvedFamily(u"David"_s)));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.isEmpty() ? QRawFont() : runs.front().rawFont();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named before the ending, which then runs once per row and fetches the columns by name.
// Tests without a _data slot loop over their own cases.
class TestFontTables final : public QObject
{
    Q_OBJECT

private slots:
    void spaceStandsAlone_data();
    void spaceStandsAlone();
    void cutAndDamagedTables();
    void trailingBlanks_data();
    void trailingBlanks();
    void derivedIsShaped_data();
    void derivedIsShaped();
    void glyphsLeftAlone_data();
    void glyphsLeftAlone();
    void leftAloneOnCutAndDamagedTables();
    void letterSlots();
    void wordsAddUp();
};

void TestFontTables::spaceStandsAlone_data()
{
    // Rows are streamed in the order in which the columns are added, so a new column has to be put
    // into the helper lambdas and the longhand rows at the same position.
    QTest::addColumn<QByteArray>("gsub");
    QTest::addColumn<QByteArray>("gpos");
    QTest::addColumn<QByteArray>("gdef");
    QTest::addColumn<QByteArray>("kern");
    QTest::addColumn<bool>("otherModel");
    QTest::addColumn<int>("space");
    QTest::addColumn<bool>("alone");

    // An empty array stands for a table the face does not have. That is no reason to refuse, as
    // the first row shows.
    const QByteArray none;
    auto gsub = [&](const char *name, const QByteArray &table, bool alone) {
        QTest::newRow(name) << table << none << none << none << false << Space << alone;
    };
    auto gpos = [&](const char *name, const QByteArray &table, bool alone) {
        QTest::newRow(name) << none << table << none << none << false << Space << alone;
    };
    auto kern = [&](const char *name, const QByteArray &table, bool alone) {
        QTest::newRow(name) << none << none << none << table << false << Space << alone;
    };

    QTest::newRow("no tables") << none << none << none << none << false << Space << true;
    // Glyph 0 is what a face gives for a character it lacks, so with it there is no blank to vouch
    // for.
    QTest::newRow("no space glyph") << none << none << none << none << false << 0 << false;
    QTest::newRow("the other layout model") << none << none << none << none << true << Space << false;

    gsub("single: other glyphs", Lookups(1, Single(Cov({10, 11}))), true);
    gsub("single: the space covered", Lookups(1, Single(Cov({10, Space}))), false);
    // The blank is not named here but lies within the range 1 to 5, so coverage by ranges has to
    // be read as well as coverage by list.
    gsub("single: the space in a range", Lookups(1, Tab({2, -1, 1, 20}, {Tab({2, 1, 1, 5, 0})})), false);
    gsub("multiple: the space covered", Lookups(2, Tab({1, -1, 0}, {Cov({Space})})), false);
    // The ligature set is empty and nothing could be formed from it. Being covered as the first
    // glyph is enough to refuse.
    gsub("ligature: starting with the space", Lookups(4, Tab({1, -1, 1, -2}, {Cov({Space}), Tab({0})})), false);
    // The component count 3 includes the first glyph, which comes from the coverage: 10, 11 and
    // the blank form glyph 50.
    gsub("ligature: the space a component",
         Lookups(4, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({50, 3, 11, Space})})})), false);
    gsub("ligature: other components",
         Lookups(4, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({50, 3, 11, 12})})})), true);
    gsub("chain of glyphs: the space ahead", Lookups(6, ChainGlyphs({}, {}, {Space})), false);
    gsub("chain of glyphs: the space an input", Lookups(6, ChainGlyphs({}, {11, Space}, {})), false);
    // A blank behind does no harm: the rule acts on glyph 10 after the blank, and the blanks in
    // question end the text, so nothing but blanks comes after one.
    gsub("chain of glyphs: the space behind", Lookups(6, ChainGlyphs({Space}, {11}, {12})), true);
    gsub("chain of classes: the space's class ahead",
         Lookups(6, ChainClasses(Classes({}), Classes({{Space, Space, 2}}), 0, 2)), false);
    // The lookahead definition lists only glyph 11, so the blank falls into class 0, the very
    // class the rule asks for.
    gsub("chain of classes: class 0 ahead, the space not listed",
         Lookups(6, ChainClasses(Classes({}), Classes({{11, 11, 1}}), 1, 0)), false);
    gsub("chain of classes: another class ahead",
         Lookups(6, ChainClasses(Classes({}), Classes({{11, 11, 1}}), 1, 1)), true);
    gsub("chain of classes: the space's class behind",
         Lookups(6, ChainClasses(Classes({{Space, Space, 1}}), Classes({{11, 11, 1}}), 1, 1)), true);
    gsub("chain of coverages: the space an input",
         Lookups(6, Tab({3, 0, 2, -1, -2, 0, 0}, {Cov({10}), Cov({Space})})), false);
    gsub("chain of coverages: the space ahead",
         Lookups(6, Tab({3, 0, 1, -1, 1, -2, 0}, {Cov({10}), Cov({11, Space})})), false);
    gsub("chain of coverages: the space behind",
         Lookups(6, Tab({3, 1, -1, 1, -2, 1, -3, 0}, {Cov({Space}), Cov({10}), Cov({11})})), true);
    // The blank is in no range and therefore of class 0. The rule wants two glyphs, the covered
    // one and then one of class 0, which the blank can be.
    gsub("context of classes: class 0 an input",
         Lookups(5, Tab({2, -1, -2, 2, 0, -3}, {Cov({10}), Classes({{10, 10, 1}}), Tab({1, -1}, {Tab({2, 0, 0})})})),
         false);
    gsub("context of glyphs: other glyphs",
         Lookups(5, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({3, 0, 11, 12})})})), true);
    gsub("context of coverages: the space second",
         Lookups(5, Tab({3, 2, 0, -1, -2}, {Cov({10}), Cov({Space})})), false);
    // An extension wraps a subtable of another type: format 1, the real type, then a 32-bit offset
    // written by hand as the two fields 0 and 8. The head is 8 bytes long, so the wrapped subtable
    // follows directly.
    gsub("extension: the space covered", Lookups(7, Tab({1, 1, 0, 8}, {Single(Cov({Space}))})), false);
    gsub("extension: other glyphs", Lookups(7, Tab({1, 1, 0, 8}, {Single(Cov({10}))})), true);
    gsub("reverse chain: the space ahead", Lookups(8, Tab({1, -1, 0, 1, -2, 1, 20}, {Cov({10}), Cov({Space})})),
         false);
    gsub("reverse chain: other glyphs", Lookups(8, Tab({1, -1, 0, 1, -2, 1, 20}, {Cov({10}), Cov({11})})), true);
    // Glyph 10 has nothing to do with the blank, yet the answer is no: what a lookup of unknown
    // type does cannot be told.
    gsub("unknown lookup type", Lookups(9, Single(Cov({10}))), false);
    gsub("version 2", Tab({2, 0, 0, 0, 10, 0}), false);
    const QByteArray fine = Lookups(1, Single(Cov({10, 11})));
    // The coverage comes last, with 8 bytes for two glyphs. Without the final 3 bytes it still
    // claims two but breaks off inside the first.
    gsub("truncated", fine.left(fine.size() - 3), false);
    gsub("lookup list past the end", Tab({1, 0, 0, 0, 0x7000}), false);
    gsub("coverage past the end", Lookups(1, Tab({1, 0x4000, 1})), false);
    // The lookup list at offset 10 claims 65535 lookups in a table of 16 bytes, and its first
    // offset, 0, leads back to the list itself. Reading has to end here without running on or
    // going round.
    gsub("offsets into themselves", Tab({1, 0, 0, 0, 10, 0xFFFF, 0, 0xFFFF}), false);

    // Value format 4 means each pair carries one number, the change to the first glyph's advance.
    // A blank after glyph 10 would narrow that glyph by 16.
    gpos("pair of glyphs: the space second, kerned",
         Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, Space, 0xFFF0})})), false);
    // The pair is listed but its value is 0, so it leaves the width as it was and must not cause a
    // refusal.
    gpos("pair of glyphs: the space second, nothing moved",
         Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, Space, 0})})), true);
    gpos("pair of glyphs: the space second, the second moved",
         Lookups(2, Tab({1, -1, 0, 1, 1, -2}, {Cov({10}), Tab({1, Space, 40})})), false);
    gpos("pair of glyphs: the space first",
         Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({Space}), Tab({1, 10, 0xFFF0})})), true);
    // Neither glyph of the pair is the blank. The refusal comes from the value format: a reserved
    // bit leaves the size and meaning of the records unknown.
    gpos("pair of glyphs: reserved value bits",
         Lookups(2, Tab({1, -1, 0x100, 0, 1, -2}, {Cov({10}), Tab({1, 11})})), false);
    // Class 1 × class 2 records of one XAdvance each, row by row.
    gpos("pair of classes: the space in class 0, kerned",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 2, 0, 0, 0xFFF0, 0},
                        {Cov({10}), Classes({{10, 10, 1}}), Classes({{11, 11, 1}})})),
         false);
    gpos("pair of classes: only another class kerned",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 2, 0, 0, 0, 0xFFF0},
                        {Cov({10}), Classes({{10, 10, 1}}), Classes({{11, 11, 1}})})),
         true);
    gpos("pair of classes: the space's class kerned",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 2, 0, 0, 0, 0xFFF0},
                        {Cov({10}), Classes({{10, 10, 1}}), Classes({{Space, Space, 1}})})),
         false);
    // Two first classes by 200 second classes need 400 records, and two are there. The count has
    // to be checked against the table's size before any record is read.
    gpos("pair of classes: records cut short",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 200, 0, 0}, {Cov({10}), Classes({}), Classes({})})), false);
    gpos("single adjustment: the space covered", Lookups(1, Tab({1, -1, 4, 20}, {Cov({Space})})), false);
    gpos("cursive: the space covered", Lookups(3, Tab({1, -1, 0}, {Cov({Space})})), false);
    gpos("mark to base: the space a mark", Lookups(4, Tab({1, -1, -2, 0, 0, 0}, {Cov({Space}), Cov({10})})), false);
    gpos("mark to base: other glyphs", Lookups(4, Tab({1, -1, -2, 0, 0, 0}, {Cov({11}), Cov({10})})), true);
    gpos("chained positioning: the space ahead",
         Lookups(8, Tab({3, 0, 1, -1, 1, -2, 0}, {Cov({10}), Cov({Space})})), false);
    gpos("extension: pair with the space second",
         Lookups(9, Tab({1, 2, 0, 8}, {Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, Space, 0xFFF0})})})), false);

    // Unlike the pair lookup above, a kern pair refuses with the blank on either side.
    kern("kerning: the space on the left", Kern(1, Space, 10), false);
    kern("kerning: the space on the right", Kern(1, 10, Space), false);
    kern("kerning: other pairs", Kern(1, 10, 11), true);
    kern("kerning: format 2", Kern(0x0201, 10, 11), false);
    kern("kerning: the other model's version", Tab({1, 0, 0, 1}), false);
    // 18 bytes end right before the pair itself, while the header still announces one pair.
    kern("kerning: pairs cut short", Kern(1, 10, 11).left(18), false);

    // In the glyph class definition, 1 is a base, 2 a ligature, 3 a mark and 4 a component. Only
    // the blank's own class matters, so the mark at glyph 10 in the row after this one changes
    // nothing.
    QTest::newRow("definitions: the space a mark")
        << none << none << Tab({1, 0, -1, 0, 0, 0}, {Classes({{Space, Space, 3}})}) << none << false << Space << false;
    QTest::newRow("definitions: the space a base")
        << none << none << Tab({1, 0, -1, 0, 0, 0}, {Classes({{Space, Space, 1}, {10, 10, 3}})}) << none << false
        << Space << true;
}

// Each construct that lets the blank change a glyph, an advance or a pair refuses; so
// does anything that cannot be read whole.
void TestFontTables::spaceStandsAlone()
{
    QFETCH(QByteArray, gsub);
    QFETCH(QByteArray, gpos);
    QFETCH(QByteArray, gdef);
    QFETCH(QByteArray, kern);
    QFETCH(bool, otherModel);
    QFETCH(int, space);
    QFETCH(bool, alone);
    const FaceTables tables{gsub, gpos, gdef, kern, otherModel};
    QCOMPARE(SpaceStandsAlone(tables, quint16(space)), alone);
}

// A face's real tables cut short or with bytes changed: read to the end without reading
// past it (the sanitizer build watches), and refused when even the header is cut.
void TestFontTables::cutAndDamagedTables()
{
    const QRawFont face = DavidFace();
    if (!face.isValid())
        QSKIP("no face to read");
    // A face without a blank gives 0 here, which SpaceStandsAlone refuses whatever the tables say.
    const quint16 space = quint16(face.glyphIndexesForString(u" "_s).value(0));
    const FaceTables whole{face.fontTable("GSUB"), face.fontTable("GPOS"), face.fontTable("GDEF"),
                           face.fontTable("kern"), false};
    if (whole.gsub.isEmpty() && whole.gpos.isEmpty())
        QSKIP("the face has no layout tables");
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    QRandomGenerator random(14);
    for (const bool positioning : {false, true}) {
        const QByteArray &table = positioning ? whole.gpos : whole.gsub;
        if (table.isEmpty())
            continue;
        // Only the table under test is swapped and the others stay whole, so a refusal of a cut
        // table can be laid to the cut.
        auto with = [&](const QByteArray &bytes) {
            FaceTables tables = whole;
            (positioning ? tables.gpos : tables.gsub) = bytes;
            return SpaceStandsAlone(tables, space);
        };
        // The header takes 10 bytes, so lengths 1 to 9 all cut it. Length 0 is left out because an
        // empty table counts as absent, not as broken.
        for (int cut = 1; cut < 10; ++cut)
            QVERIFY(!with(table.left(cut)));
        ReadDamaged(table, random, 64, with);
    }
}

void TestFontTables::trailingBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("blanks");

    // The number expected is that of blanks at the end which may be measured apart from the rest.
    // It is 0 when the text is nothing but blanks, and also when a character that rules out adding
    // up stands anywhere in it, even with a blank at the end.
    QTest::newRow("a word and a blank") << u"אברהם "_s << 1;
    QTest::newRow("three blanks") << u"Wave,   "_s << 3;
    QTest::newRow("no blank") << u"אברהם"_s << 0;
    QTest::newRow("blanks only") << u"  "_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a blank inside") << u"אב 12 "_s << 1;
    QTest::newRow("pointed") << u"בְּרֵאשִׁית "_s << 1;
    // The blank is added after the conversion, so it is a plain blank behind a word in legacy
    // codes.
    QTest::newRow("legacy layout") << core::ToMultimodeCodes(u"שָׂרָה"_s) + u' ' << 1;
    QTest::newRow("no-break space at the end") << u"אב\u00a0"_s << 0;
    QTest::newRow("no-break space before the blank") << u"אב\u00a0 "_s << 0;
    QTest::newRow("tab") << u"א\tב "_s << 0;
    QTest::newRow("string terminator") << u"ab\u009c "_s << 0;
    QTest::newRow("direction mark") << u"אב\u200f "_s << 0;
    QTest::newRow("other script") << u"кот "_s << 0;
    QTest::newRow("soft hyphen") << u"ab\u00adcd "_s << 0;
    QTest::newRow("shekel and quotes") << u"“₪5” "_s << 1;
}

void TestFontTables::trailingBlanks()
{
    QFETCH(QString, text);
    QFETCH(int, blanks);
    QCOMPARE(TrailingBlanks(text), qsizetype(blanks));
}

void TestFontTables::derivedIsShaped_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("Hebrew") << u"אברהם"_s;
    QTest::newRow("pointed") << u"בְּרֵאשִׁית"_s;
    QTest::newRow("dagesh and points") << u"שַׁבָּת"_s;
    QTest::newRow("legacy layout") << core::ToMultimodeCodes(u"וְיִצְחָק"_s);
    QTest::newRow("Latin") << u"Wave"_s;
    QTest::newRow("Latin pair") << u"AV"_s;
    QTest::newRow("ligature letters") << u"office"_s;
    QTest::newRow("digits") << u"1834"_s;
    QTest::newRow("mixed") << u"אב12cd"_s;
    QTest::newRow("Latin then Hebrew") << u"abcשלום"_s;
    QTest::newRow("punctuation") << u"(ורמייזא),"_s;
    QTest::newRow("gershayim") << u"רמב\u05f4ם"_s;
    QTest::newRow("final letter") << u"ך"_s;
    QTest::newRow("one letter") << u"ו"_s;
    QTest::newRow("one Latin letter") << u"T"_s;
    QTest::newRow("quotes") << u"“To.”"_s;
}

// In every style of the view's and the printer's defaults, and in the faces the resolver
// may pick, where a face lets the blanks add up, a word with one to three blanks
// measures bit for bit as shaped.
void TestFontTables::derivedIsShaped()
{
    QFETCH(QString, word);
    // The settings file is named in a new, empty directory, so nothing is stored there and the
    // styles read are the defaults, whatever the user of the machine has set.
    QTemporaryDir dir;
    const QString root = dir.filePath(u"settings.ini"_s);
    const QString key = u"Velmora"_s;
    const auto view = ReadViewStyles(root, key, ColorSection::Results).fonts;
    const auto print = ReadPrintStyles(root, key);
    const ScreenMeasure screen(view);
    const DefaultPrintMetrics metrics;
    const PrintMeasure printer(print, metrics);
    const QStringList installed = QFontDatabase::families();

    int checked = 0;
    for (int style = 0; style < StyleCount; ++style) {
        for (const bool onScreen : {true, false}) {
            const settings::FontStyle &fs = onScreen ? view[style] : print[style];
            // Without the style's own face some substitute would be measured, so the style is
            // passed over.
            if (!installed.contains(ResolvedFamily(fs.face), Qt::CaseInsensitive))
                continue;
            const QFontMetricsF fm(screen.Font(style));
            const bool adds = onScreen ? BlanksAddUp(screen.Font(style), fm) : metrics.BlanksAddUp(fs);
            if (!adds)
                continue;
            // The reference width shapes word and blanks together. On the screen the text goes
            // through DrawableText first, since that is the form that gets drawn.
            auto shaped = [&](const QString &text) {
                return onScreen ? fm.horizontalAdvance(DrawableText(text)) : metrics.TextWidth(text, fs);
            };
            for (int blanks = 1; blanks <= 3; ++blanks) {
                const QString text = word + QString(blanks, u' ');
                const double expected = shaped(text);
                const double derived = onScreen ? screen.Width(text, style) : printer.Width(text, style);
                // The bytes are compared, not the values within a tolerance: a derived width has
                // to be interchangeable with a shaped one, and even a difference in the last bit
                // fails.
                QVERIFY2(std::memcmp(&expected, &derived, sizeof(double)) == 0,
                         qPrintable(u"%1 in %2 %3: shaped %4, derived %5"_s.arg(text, fs.face)
                                        .arg(fs.size)
                                        .arg(expected, 0, 'g', 17)
                                        .arg(derived, 0, 'g', 17)));
                ++checked;
            }
        }
    }
    // The faces the resolver may pick, plain, bold and italic, at a screen size.
    for (const char16_t *family : {u"David CLM", u"Frank Ruehl CLM", u"Simple CLM", u"Nachlieli CLM", u"Miriam CLM",
                                   u"Keter YG", u"Liberation Serif", u"Liberation Sans", u"DejaVu Sans",
                                   u"DejaVu Serif"}) {
        if (!installed.contains(QString::fromUtf16(family)))
            continue;
        for (const int face : {0, 1, 2}) {
            QFont font(QString::fromUtf16(family));
            // These fonts are built by hand, so the sum is spelled out below instead of going
            // through ScreenMeasure: the word's advance plus the number of blanks times one
            // blank's advance.
            font.setPointSizeF(11);
            font.setBold(face == 1);
            font.setItalic(face == 2);
            font.setHintingPreference(QFont::PreferNoHinting);
            const QFontMetricsF fm(font);
            if (!BlanksAddUp(font, fm))
                continue;
            const QString drawable = DrawableText(word);
            for (int blanks = 1; blanks <= 3; ++blanks) {
                const double expected = fm.horizontalAdvance(drawable + QString(blanks, u' '));
                const double derived = fm.horizontalAdvance(drawable) + blanks * fm.horizontalAdvance(u" "_s);
                QVERIFY2(std::memcmp(&expected, &derived, sizeof(double)) == 0,
                         qPrintable(u"%1 with %2 blanks in %3"_s.arg(word).arg(blanks).arg(font.key())));
                ++checked;
            }
        }
    }
    // With no suitable face the loops compare nothing, and the test is reported as skipped rather
    // than passed.
    if (checked == 0)
        QSKIP("no installed face lets blanks add up");
}

void TestFontTables::glyphsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("gsub");
    QTest::addColumn<QByteArray>("gpos");
    QTest::addColumn<QByteArray>("gdef");
    QTest::addColumn<QByteArray>("kern");
    QTest::addColumn<bool>("otherModel");
    // `favoured` glyphs are worth more than the others and decide which glyph of a rule goes.
    // `kept` must come through with their worth, `dropped` must end at 0, and `refused` means no
    // set is returned at all.
    QTest::addColumn<QList<int>>("favoured");
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<int>>("dropped");
    QTest::addColumn<bool>("refused");

    using L = QList<int>;
    const QByteArray none;
    auto gsub = [&](const char *name, const QByteArray &table, const L &favoured, const L &kept, const L &dropped) {
        QTest::newRow(name) << table << none << none << none << false << favoured << kept << dropped << false;
    };
    auto gpos = [&](const char *name, const QByteArray &table, const L &favoured, const L &kept, const L &dropped) {
        QTest::newRow(name) << none << table << none << none << false << favoured << kept << dropped << false;
    };
    // Glyph 10 is wanted in each of these rows, so the refusal concerns a set that is not empty.
    auto refused = [&](const char *name, const QByteArray &gsubTable, const QByteArray &gposTable) {
        QTest::newRow(name) << gsubTable << gposTable << none << none << false << L() << L{10} << L() << true;
    };

    QTest::newRow("no tables") << none << none << none << none << false << L() << L{1, 10, 0xFFFF} << L() << false;
    QTest::newRow("the other layout model") << none << none << none << none << true << L() << L{10} << L() << true;

    gsub("single: covered", Lookups(1, Single(Cov({10, 11}))), {}, {12}, {10, 11});
    // The range runs from 5 to 7, and 4 and 8 on either side check that both ends are taken as
    // inclusive.
    gsub("single: a range", Lookups(1, Tab({2, -1, 1, 20}, {Tab({2, 1, 5, 7, 0})})), {}, {4, 8}, {5, 6, 7});
    gsub("multiple", Lookups(2, Tab({1, -1, 0}, {Cov({12})})), {}, {11}, {12});
    gsub("alternate", Lookups(3, Tab({1, -1, 0}, {Cov({13})})), {}, {12}, {13});
    // Glyphs 10, 11 and 12 form 50. Losing one of them is enough to prevent it, and 12 is the one
    // not favoured. The result, 50, stays because it takes no part in the match.
    gsub("ligature: the component worth least goes",
         Lookups(4, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({50, 3, 11, 12})})})), {10, 11}, {10, 11, 50},
         {12});
    // Glyph 60 is not wanted, so a text of wanted glyphs can never complete the ligature and
    // nothing has to go.
    gsub("ligature: a mark among the components, the letters stay",
         Lookups(4, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({50, 3, 11, 60})})})), {}, {10, 11}, {});
    gsub("context of glyphs: an input goes",
         Lookups(5, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({3, 0, 11, 12})})})), {10, 11}, {10, 11, 13},
         {12});
    gsub("context of glyphs: an input outside the set",
         Lookups(5, Tab({1, -1, 1, -2}, {Cov({10}), Tab({1, -1}, {Tab({3, 0, 11, 70})})})), {}, {10, 11}, {});
    // The rule wants glyph 10 and then a glyph of class 2, which 11 and 12 both are. Either would
    // complete the match, so the whole class goes, while 13 in class 3 stays.
    gsub("context of classes: an input class goes",
         Lookups(5, Tab({2, -1, -2, 2, 0, -3},
                        {Cov({10}), Classes({{10, 10, 1}, {11, 12, 2}, {13, 13, 3}}), Tab({1, -1}, {Tab({2, 0, 2})})})),
         {10}, {10, 13}, {11, 12});
    // Class 0 takes in every glyph the definition does not list, so 9, 12 and 500 all go. Glyphs
    // 10 and 11 stay because they are listed as class 1.
    gsub("context of classes: class 0 an input, every glyph not listed",
         Lookups(5, Tab({2, -1, -2, 2, 0, -3}, {Cov({10}), Classes({{10, 11, 1}}), Tab({1, -1}, {Tab({2, 0, 0})})})),
         {10}, {10, 11}, {9, 12, 500});
    gsub("context of coverages", Lookups(5, Tab({3, 2, 0, -1, -2}, {Cov({10}), Cov({14})})), {10}, {10, 11}, {14});
    // The rule matches 20, 10, 21, 22 in a row. This row and the next use the same table and
    // favour different glyphs, which moves the loss from the one ahead to the one behind.
    gsub("chain of glyphs: ahead goes", Lookups(6, ChainGlyphs({20}, {21}, {22})), {10, 20, 21}, {10, 20, 21, 23},
         {22});
    gsub("chain of glyphs: behind goes", Lookups(6, ChainGlyphs({20}, {21}, {22})), {10, 21, 22}, {10, 21, 22},
         {20});
    gsub("chain of glyphs: behind outside the set", Lookups(6, ChainGlyphs({80}, {21}, {22})), {}, {10, 21, 22}, {});
    gsub("chain of classes: behind goes",
         Lookups(6, ChainClasses(Classes({{30, 30, 1}, {31, 31, 2}}), Classes({{11, 11, 1}}), 1, 1)), {10, 11},
         {10, 11, 31}, {30});
    // Glyph 30 is listed in the lookahead definition too. Otherwise it would be of class 0 there
    // and go with the unlisted glyphs.
    gsub("chain of classes: class 0 ahead",
         Lookups(6, ChainClasses(Classes({{30, 30, 1}}), Classes({{10, 11, 1}, {30, 30, 1}}), 1, 0)), {10, 30},
         {10, 11, 30}, {12, 700});
    gsub("chain of classes: a class without kept glyphs",
         Lookups(6, ChainClasses(Classes({{30, 30, 1}}), Classes({{11, 11, 1}, {90, 90, 2}}), 1, 2)), {},
         {10, 11, 30}, {});
    gsub("chain of coverages: ahead goes",
         Lookups(6, Tab({3, 1, -1, 2, -2, -3, 1, -4, 0}, {Cov({40}), Cov({10}), Cov({41}), Cov({42})})),
         {10, 40, 41}, {10, 40, 41, 43}, {42});
    gsub("extension", Lookups(7, Tab({1, 1, 0, 8}, {Single(Cov({15}))})), {}, {16}, {15});
    // Features that shaping applies only on request cannot touch ordinary text, so their lookups
    // cost no glyph. A feature nobody knows counts as applied, as the row with the made-up tag
    // shows.
    gsub("alternates: left off", Lookups(1, Single(Cov({10})), "jalt"), {}, {10}, {});
    gsub("stylistic set: left off", Lookups(1, Single(Cov({10})), "ss03"), {}, {10}, {});
    gsub("an unknown feature: applied", Lookups(1, Single(Cov({10})), "zzzz"), {}, {}, {10});
    // A chained rule on one glyph calling lookup 1, which is in no feature: what it
    // would do happens only where the rule matches, and the rule is kept from matching.
    const QByteArray calls = Tab({3, 0, 1, -1, 0, 1, 0, 1}, {Cov({11})});
    gsub("a called lookup: its caller loses the glyph", TwoLookups(6, calls, 1, Single(Cov({10}))), {}, {10, 12},
         {11});
    gsub("reverse chain: ahead goes",
         Lookups(8, Tab({1, -1, 1, -2, 1, -3, 1, 20}, {Cov({10}), Cov({44}), Cov({45})})), {10, 44}, {10, 44, 46},
         {45});

    // The same kerned pair, 10 then 11, is used in this row and the next. Which of the two goes
    // depends only on which is favoured.
    gpos("pair of glyphs: kerned, the second goes",
         Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, 11, 0xFFF0})})), {10}, {10, 12}, {11});
    gpos("pair of glyphs: kerned, the first goes",
         Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, 11, 0xFFF0})})), {11}, {11, 12}, {10});
    gpos("pair of glyphs: nothing moved", Lookups(2, Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, 11, 0})})), {},
         {10, 11}, {});
    gpos("pair of glyphs: the second moved",
         Lookups(2, Tab({1, -1, 0, 1, 1, -2}, {Cov({10}), Tab({1, 11, 40})})), {10}, {10, 12}, {11});
    // Class 1 × class 2 records of one XAdvance each, row by row.
    gpos("pair of classes: only the kerned classes",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 2, 0, 0, 0, 0xFFF0},
                        {Cov({10, 12}), Classes({{10, 10, 1}}), Classes({{11, 11, 1}})})),
         {10}, {10, 12, 13}, {11});
    gpos("pair of classes: class 0 second, every glyph not listed",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 2, 0, 0, 0xFFF0, 0},
                        {Cov({10}), Classes({{10, 10, 1}}), Classes({{10, 11, 1}})})),
         {10}, {10, 11}, {12, 900});
    // Both class counts are 1, so only class 0 has a record, yet glyph 10 is of class 1. The table
    // is still accepted, and the glyph without a record is given up.
    gpos("pair of classes: a class past the count",
         Lookups(2, Tab({2, -1, 4, 0, -2, -3, 1, 1, 0}, {Cov({10}), Classes({{10, 10, 1}}), Classes({})})), {}, {11},
         {10});
    gpos("single adjustment", Lookups(1, Tab({1, -1, 4, 20}, {Cov({16})})), {}, {17}, {16});
    gpos("cursive", Lookups(3, Tab({1, -1, 0}, {Cov({17})})), {}, {16}, {17});
    // A base is moved only by a mark that attaches to it. Mark 60 is not wanted, so base 10 has
    // nothing to fear; in the next row 60 is wanted and is the one to go.
    gpos("mark to base: a base with no mark in the set",
         Lookups(4, Tab({1, -1, -2, 0, 0, 0}, {Cov({60}), Cov({10})})), {}, {10}, {});
    gpos("mark to base: a mark in the set", Lookups(4, Tab({1, -1, -2, 0, 0, 0}, {Cov({60}), Cov({10})})), {10},
         {10}, {60});
    gpos("mark to mark: the mark attached to", Lookups(6, Tab({1, -1, -2, 0, 0, 0}, {Cov({61}), Cov({60})})), {},
         {60}, {});
    gpos("chained positioning", Lookups(8, Tab({3, 0, 1, -1, 1, -2, 0}, {Cov({10}), Cov({18})})), {10}, {10, 19},
         {18});
    gpos("extension: a kerned pair",
         Lookups(9, Tab({1, 2, 0, 8}, {Tab({1, -1, 4, 0, 1, -2}, {Cov({10}), Tab({1, 11, 0xFFF0})})})), {10}, {10, 12},
         {11});

    QTest::newRow("kerning: a pair") << none << none << none << Kern(1, 10, 11) << false << L{10} << L{10, 12}
                                     << L{11} << false;
    QTest::newRow("kerning: a pair of no value")
        << none << none << none << Tab({0, 1, 0, 20, 1, 1, 6, 0, 0, 10, 11, 0}) << false << L() << L{10, 11} << L()
        << false;
    // By the classes named above, only bases and unlisted glyphs may stay: ligatures, marks and
    // components go even where no lookup mentions them.
    QTest::newRow("definitions: marks, ligatures and components")
        << none << none << Tab({1, 0, -1, 0, 0, 0}, {Classes({{10, 10, 1}, {11, 11, 2}, {12, 12, 3}, {13, 13, 4}})})
        << none << false << L() << L{10, 14} << L{11, 12, 13} << false;

    refused("unknown lookup type", Lookups(9, Single(Cov({10}))), none);
    refused("unknown positioning type", none, Lookups(10, Single(Cov({10}))));
    refused("version 2", Tab({2, 0, 0, 0, 10, 0}), none);
    // The feature calls lookup 0 while the lookup list holds none.
    refused("a feature calling a lookup not there", Tab({1, 0, 0, -1, -2}, {Features("liga"), Tab({0})}), none);
    const QByteArray fine = Lookups(1, Single(Cov({10, 11})));
    refused("truncated", fine.left(fine.size() - 3), none);
    refused("coverage past the end", Lookups(1, Tab({1, 0x4000, 1})), none);
    refused("a range backwards", Lookups(1, Tab({2, -1, 1, 20}, {Tab({2, 1, 7, 5, 0})})), none);
    // The first range has to start at coverage index 0. Starting at 3 contradicts the glyphs
    // before it, of which there are none.
    refused("a range's coverage index wrong", Lookups(1, Tab({2, -1, 1, 20}, {Tab({2, 1, 5, 7, 3})})), none);
    refused("offsets into themselves", Tab({1, 0, 0, 0, 10, 0xFFFF, 0, 0xFFFF}), none);
    // One glyph is covered but two pair sets are counted. Both offsets name the same child, so
    // each set can be read and only the mismatch is left to refuse.
    refused("pair sets beyond the coverage", none,
            Lookups(2, Tab({1, -1, 4, 0, 2, -2, -2}, {Cov({10}), Tab({1, 11, 0})})));
    refused("ligature sets beyond the coverage", Lookups(4, Tab({1, -1, 2, -2, -2}, {Cov({10}), Tab({0})})), none);
    refused("pair of classes: records cut short", none,
            Lookups(2, Tab({2, -1, 4, 0, -2, -3, 2, 200, 0, 0}, {Cov({10}), Classes({}), Classes({})})));
    QTest::newRow("kerning: format 2") << none << none << none << Kern(0x0201, 10, 11) << false << L() << L{10}
                                       << L() << true;
    QTest::newRow("definitions: version 2") << none << none << Tab({2, 0, 0, 0, 0, 0}) << none << false << L()
                                            << L{10} << L() << true;
}

// Each construct that could change or move a glyph of a text made only of the kept ones
// takes a glyph of its own out of the set, the one worth least, and leaves the others;
// a rule that needs a glyph outside the set takes none; anything not read whole refuses.
void TestFontTables::glyphsLeftAlone()
{
    QFETCH(QByteArray, gsub);
    QFETCH(QByteArray, gpos);
    QFETCH(QByteArray, gdef);
    QFETCH(QByteArray, kern);
    QFETCH(bool, otherModel);
    QFETCH(QList<int>, favoured);
    QFETCH(QList<int>, kept);
    QFETCH(QList<int>, dropped);
    QFETCH(bool, refused);
    // One entry for each possible glyph index. 0 means not wanted, so any glyph a row does not
    // name is outside the set from the start.
    std::vector<quint8> worth(0x10000, 0);
    for (const int g : kept + dropped)
        worth[size_t(g)] = 1;
    // Favoured glyphs are set after the rest because the rows list them among `kept` as well, and
    // the 2 has to replace the 1.
    for (const int g : favoured)
        worth[size_t(g)] = 2;
    const auto found = GlyphsLeftAlone(FaceTables{gsub, gpos, gdef, kern, otherModel}, worth);
    QCOMPARE(!found.has_value(), refused);
    // A refused set holds nothing, so the reads below must not be reached with one.
    if (refused)
        return;
    // A glyph that stays must come back with the worth it went in with, 1 or 2, not merely with
    // something above 0.
    for (const int g : kept)
        QVERIFY2((*found)[size_t(g)] == worth[size_t(g)], qPrintable(u"glyph %1 dropped"_s.arg(g)));
    for (const int g : dropped)
        QVERIFY2((*found)[size_t(g)] == 0, qPrintable(u"glyph %1 kept"_s.arg(g)));
    // The set may only shrink: a glyph that was not wanted must not turn up in the result.
    for (int g = 0; g < 0x10000; ++g)
        QVERIFY(worth[size_t(g)] != 0 || (*found)[size_t(g)] == 0);
}

// A real face's tables cut short or with bytes changed: read without reading past them
// (the sanitizer build watches), refused when the header is cut.
void TestFontTables::leftAloneOnCutAndDamagedTables()
{
    const QRawFont face = DavidFace();
    if (!face.isValid())
        QSKIP("no face to read");
    const FaceTables whole{face.fontTable("GSUB"), face.fontTable("GPOS"), face.fontTable("GDEF"),
                           face.fontTable("kern"), false};
    if (whole.gsub.isEmpty() && whole.gpos.isEmpty())
        QSKIP("the face has no layout tables");
    // Every glyph wanted: the most work, and every rule met.
    const std::vector<quint8> all(0x10000, 1);
    // The undamaged tables have to be accepted first. Otherwise the refusals below could come from
    // the face and not from the cut.
    QVERIFY(GlyphsLeftAlone(whole, all).has_value());
    QRandomGenerator random(64);
    for (const int which : {0, 1, 2}) {
        const QByteArray &table = which == 0 ? whole.gsub : which == 1 ? whole.gpos : whole.gdef;
        if (table.isEmpty())
            continue;
        auto with = [&](const QByteArray &bytes) {
            FaceTables tables = whole;
            (which == 0 ? tables.gsub : which == 1 ? tables.gpos : tables.gdef) = bytes;
            return GlyphsLeftAlone(tables, all);
        };
        // The offset of the glyph classes in GDEF ends at byte 6, so lengths up to 5 cut what is
        // needed in each of the three tables.
        for (int cut = 1; cut < 6; ++cut)
            QVERIFY(!with(table.left(cut)).has_value());
        ReadDamaged(table, random, 32, with);
    }
}

// Each slot names one character and back; characters outside the slots have none.
void TestFontTables::letterSlots()
{
    QList<bool> seen(LetterSlots, false);
    // The counter is an int because a char16_t would wrap from 0xFFFF to 0 and the loop would not
    // end.
    for (int u = 0; u <= 0xFFFF; ++u) {
        const int slot = LetterSlot(char16_t(u));
        if (slot < 0)
            continue;
        // The range is tested first, so a slot past the end fails the check instead of indexing
        // `seen` outside its bounds.
        QVERIFY2(slot < LetterSlots && !seen[slot], qPrintable(u"U+%1"_s.arg(u, 4, 16, QChar(u'0'))));
        seen[slot] = true;
        QCOMPARE(int(SlotLetter(slot)), u);
    }
    // No slot was met twice and none is left over, so slots and letters match one to one.
    QVERIFY(!seen.contains(false));
    // The blank, the tab, the no-break space, a vowel point, a direction mark and a letter
    // composed with its dot must not have a slot, as their width cannot simply be added as a
    // letter's.
    for (const char16_t u : {char16_t(0x20), char16_t(0x09), char16_t(0xA0), char16_t(0x05B0), char16_t(0x200F), char16_t(0xFB2A)})
        QCOMPARE(LetterSlot(u), -1);
}

namespace {

// Real words: the sample's passages and rows, and each with points, in the legacy layout, with
// Latin, digits and punctuation beside it.
QStringList RealWords()
{
    QStringList words;
    QDir texts(QStringLiteral(MAVRELON_SOURCE_DIR "/sampledata/texts"));
    QStringList files = {QStringLiteral(MAVRELON_SOURCE_DIR "/sampledata/data.sql")};
    for (const QString &name : texts.entryList({u"*.txt"_s}, QDir::Files))
        files.append(texts.filePath(name));
    // A file that cannot be opened is passed over here; the caller's check on the number of words
    // catches a missing sample. Splitting is at white space only, so the pieces keep their quotes,
    // brackets and commas.
    for (const QString &name : files) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            words += QString::fromUtf8(file.readAll()).split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    }
    words += {u"בְּרֵאשִׁית"_s, u"שַׁבָּת"_s, u"וְיִצְחָק"_s, u"Wave"_s, u"AVATAR"_s, u"office"_s, u"To."_s,
              u"1834"_s, u"אב12cd"_s, u"abcשלום"_s, u"(ורמייזא),"_s, u"רמב\u05f4ם"_s, u"“₪5”"_s, u"ע\"ה"_s,
              u"'חי"_s, u"a-b"_s, u"§12"_s, u"x×y"_s, u"¿Qué?"_s, u"‘א’"_s, u"—"_s, u"ab\u00adcd"_s,
              u"כ\u200fב"_s, u"ש׳"_s, u"ל־ה"_s, u"ﬠ"_s, u"é"_s};
    words.removeDuplicates();
    // The size is taken before the loop because the loop appends to the same list. Without it the
    // added words would be converted and extended in their turn, and the loop would not end.
    const qsizetype plain = words.size();
    for (qsizetype i = 0; i < plain; ++i) {
        words.append(core::ToMultimodeCodes(words[i]));
        if (i % 7 == 0)
            words.append(words[i] + u"Ab"_s);
    }
    // A converted word may equal one already in the list, so duplicates are removed again.
    words.removeDuplicates();
    return words;
}

QString Bits(double value)
{
    // 17 significant digits tell any two different doubles apart, so a failure message shows a
    // difference even in the last bit.
    return QString::number(value, 'g', 17);
}

} // namespace

// Every style of the view's and the printer's defaults and the faces the resolver may
// pick: a word's derived width is its shaped width bit for bit, over the sample's words.
void TestFontTables::wordsAddUp()
{
    const QStringList words = RealWords();
    // Guards against a sample that was not found: the few fixed words alone would let the test
    // pass while showing little.
    QVERIFY(words.size() > 500);
    QTemporaryDir dir;
    const QString root = dir.filePath(u"settings.ini"_s);
    const auto view = ReadViewStyles(root, u"Velmora"_s, ColorSection::Results).fonts;
    const auto print = ReadPrintStyles(root, u"Velmora"_s);
    const ScreenMeasure screen(view);
    const DefaultPrintMetrics metrics;
    const PrintMeasure printer(print, metrics);
    // Mismatches are collected rather than checked one by one, so a failure shows how far it
    // spreads over words and styles.
    QStringList wrong;
    int summed = 0;
    for (int style = 0; style < StyleCount; ++style) {
        const QFontMetricsF fm(screen.Font(style));
        const auto onScreen = [&](const QString &t) { return fm.horizontalAdvance(DrawableText(t)); };
        const auto onPaper = [&](const QString &t) { return metrics.TextWidth(t, print[style]); };
        // One width per letter slot for this style, measured with the same function that gives the
        // shaped widths. LettersAddUp tells which letters of the font may be summed.
        std::vector<double> screenLetters = LetterWidths(LettersAddUp(screen.Font(style)), onScreen);
        std::vector<double> printLetters = LetterWidths(metrics.LettersAddUp(print[style]), onPaper);
        // Measures a slot's letter by itself, for AddLetters to call on.
        const auto screenAlone = [&](int slot) { return onScreen(QString(QChar(SlotLetter(slot)))); };
        const auto printAlone = [&](int slot) { return onPaper(QString(QChar(SlotLetter(slot)))); };
        for (const QString &word : words) {
            const double shaped = fm.horizontalAdvance(DrawableText(word));
            const double derived = screen.Width(word, style);
            if (std::memcmp(&shaped, &derived, sizeof(double)) != 0)
                wrong.append(u"%1 on the screen in style %2: %3 for %4"_s.arg(word).arg(style).arg(Bits(derived),
                                                                                                   Bits(shaped)));
            const double printed = metrics.TextWidth(word, print[style]);
            const double derivedPrinted = printer.Width(word, style);
            if (std::memcmp(&printed, &derivedPrinted, sizeof(double)) != 0)
                wrong.append(u"%1 printed in style %2: %3 for %4"_s.arg(word).arg(style).arg(Bits(derivedPrinted),
                                                                                             Bits(printed)));
            // Only whether the word could be summed is counted here, so both calls may share one
            // `sum` whose value is not read. The widths themselves were compared through Width
            // above.
            double sum = 0;
            summed += AddLetters(word, screenLetters.data(), &sum, screenAlone)
                + AddLetters(word, printLetters.data(), &sum, printAlone);
        }
    }
    const QStringList installed = QFontDatabase::families();
    for (const char16_t *family : {u"David CLM", u"Frank Ruehl CLM", u"Simple CLM", u"Nachlieli CLM", u"Miriam CLM",
                                   u"Keter YG", u"Liberation Serif", u"Liberation Sans", u"DejaVu Sans",
                                   u"DejaVu Serif"}) {
        if (!installed.contains(QString::fromUtf16(family)))
            continue;
        for (const int face : {0, 1, 2}) {
            QFont font(QString::fromUtf16(family));
            // The plain face is measured at 11 points and the bold and italic ones at 13.5, so a
            // size that is not a whole number is covered too.
            font.setPointSizeF(face == 0 ? 11 : 13.5);
            font.setBold(face == 1);
            font.setItalic(face == 2);
            font.setHintingPreference(QFont::PreferNoHinting);
            const QFontMetricsF fm(font);
            const auto measured = [&](const QString &t) { return fm.horizontalAdvance(DrawableText(t)); };
            std::vector<double> letters = LetterWidths(LettersAddUp(font), measured);
            const auto alone = [&](int slot) { return measured(QString(QChar(SlotLetter(slot)))); };
            for (const QString &word : words) {
                double sum = 0;
                // A word with a character that may not be summed in this font is passed over:
                // there is no derived width to compare.
                if (!AddLetters(word, letters.data(), &sum, alone))
                    continue;
                ++summed;
                const double shaped = fm.horizontalAdvance(DrawableText(word));
                if (std::memcmp(&shaped, &sum, sizeof(double)) != 0)
                    wrong.append(u"%1 in %2: %3 for %4"_s.arg(word, font.key(), Bits(sum), Bits(shaped)));
            }
        }
    }
    // Mismatches are reported before the skip below is considered, so a wrong width fails the test
    // even when no word was summed. The message is limited to the first 20.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u"\n"_s)));
    if (summed == 0)
        QSKIP("no installed face lets words add up");
}

// Fonts and text layout need a GUI application object, which this macro sets up before the tests
// run. The include after it supplies the meta-object code for the class, needed because the class
// is declared in a source file and not in a header.
QTEST_MAIN(TestFontTables)
#include "test_font_tables.moc"
