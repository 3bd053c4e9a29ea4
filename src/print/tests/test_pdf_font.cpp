/*
 * Builds font programs from installed faces and checks them in two ways: table by table, as a
 * strict sfnt reader would, and by loading them back into Qt and comparing ink, advances and
 * metrics with the source face. GlyphsOf makes the list of glyphs to embed, and a glyph's place in
 * that list is its number in the built program. CheckStructure hands back the tables it has
 * accepted, and the tests read the 'loca' offsets of empty glyphs from them. Where Face finds no
 * matching face, the test is skipped.
 */
#include "print/PdfFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

constexpr int Em = 96;   // pixels an em when glyphs are compared

// A read that goes past either end gives 0 instead of failing, so a table that is too short shows
// up as a wrong value in the comparison that follows.
quint16 U16(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 U32(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

// The sfnt checksum: big-endian 32-bit words added modulo 2^32, the last one filled up with zero
// bytes. A table of 5 bytes is summed as two words.
quint32 WordSum(const QByteArray &data)
{
    QByteArray padded = data;
    while (padded.size() % 4 != 0)
        padded.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += U32(padded, i);
    return sum;
}

// An installed face by family and style, unhinted as the printer asks for it; not valid
// when the family is not installed (the font database would give another one). A family
// given as an absolute path is that file, read whatever the font database would choose.
QRawFont Face(const QString &family, const QString &style, int pixelSize = 20)
{
    // A path skips the comparison of names below, so a row that gives one can leave its style
    // empty.
    if (family.startsWith(u'/'))
        return QRawFont(family, pixelSize, QFont::PreferNoHinting);
    if (!QFontDatabase::families().contains(family))
        return {};
    QFont font(family);
    font.setStyleName(style);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont face = QRawFont::fromFont(font);
    // A missing style is replaced as silently as a missing family, so the names that came back are
    // compared with the ones asked for.
    if (face.familyName() != family || face.styleName() != style)
        return {};
    return face;
}

// The missing glyph, then each glyph of `text` once, in the order they come.
QList<quint32> GlyphsOf(const QRawFont &face, const QString &text)
{
    // A TrueType font keeps its missing glyph at 0. A character the face lacks maps to 0 as well,
    // so it adds nothing to the list.
    QList<quint32> glyphs{0};
    for (const quint32 g : face.glyphIndexesForString(text)) {
        if (!glyphs.contains(g))
            glyphs.append(g);
    }
    return glyphs;
}

// What a table-driven reader checks before it trusts the file: the directory, every
// checksum, the whole file's, and glyph offsets that stay inside 'glyf'. Empty when all
// hold, otherwise what failed.
QString CheckStructure(const QByteArray &file, int glyphCount, QMap<QByteArray, QByteArray> *tablesOut = nullptr)
{
    if (file.size() < 12 || U32(file, 0) != 0x00010000)
        return u"not an sfnt file"_s;
    const int count = U16(file, 4);
    int power = 1, selector = 0;
    // Finds the largest power of two that is not above the count. With 9 tables power ends at 8
    // and selector at 3, so the three fields must hold 128, 3 and 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    if (U16(file, 6) != power * 16 || U16(file, 8) != selector || U16(file, 10) != count * 16 - power * 16)
        return u"search fields"_s;
    QMap<QByteArray, QByteArray> tables;
    QByteArray previous;
    qsizetype headAt = -1;
    for (int i = 0; i < count; ++i) {
        // The header takes 12 bytes and each directory record 16: tag, checksum, offset and
        // length, 4 bytes each.
        const qsizetype entry = 12 + 16 * qsizetype(i);
        const QByteArray tag = file.mid(entry, 4);
        const quint32 offset = U32(file, entry + 8), length = U32(file, entry + 12);
        // The order is strict, so a tag that occurs twice fails here too.
        if (tag <= previous)
            return u"directory not sorted at "_s + QString::fromLatin1(tag);
        previous = tag;
        // Both values are widened before they are added: as 32-bit numbers their sum could wrap
        // round and seem to fit.
        if (offset % 4 != 0 || qsizetype(offset) + qsizetype(length) > file.size())
            return u"table outside the file: "_s + QString::fromLatin1(tag);
        QByteArray data = file.mid(offset, length);
        // checksumAdjustment, at byte 8 of 'head', depends on the sum of the whole file, so the
        // table's own checksum is taken with that field as zero. The change is made to a copy; the
        // map below gets the table as it is in the file.
        if (tag == "head") {
            headAt = offset;
            data.replace(8, 4, QByteArray(4, '\0'));
        }
        if (WordSum(data) != U32(file, entry + 4))
            return u"checksum of "_s + QString::fromLatin1(tag);
        tables.insert(tag, file.mid(offset, length));
    }
    // QMap returns its keys sorted, in the order of this list, so one comparison finds missing
    // tables and extra ones. There is no 'cmap' among them: the program is addressed by glyph
    // number, not by character.
    const QList<QByteArray> expected{"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"};
    if (tables.keys() != expected)
        return u"tables"_s;
    // checksumAdjustment is chosen so that the whole file, the field included, adds up to this
    // constant. A byte changed after it was computed would show here.
    if (headAt < 0 || WordSum(file) != 0xB1B0AFBAu)
        return u"checksumAdjustment"_s;
    const QByteArray &head = tables["head"];
    // The 1 at byte 50 means 32-bit 'loca' offsets, which the reads of 'loca' below rely on.
    if (head.size() != 54 || U32(head, 12) != 0x5F0F3CF5 || U16(head, 50) != 1)
        return u"head"_s;
    // 'hhea' counts as many full metrics as there are glyphs, so 'hmtx' holds 4 bytes for each
    // glyph, advance and side bearing, with no shortened tail.
    if (U16(tables["maxp"], 4) != glyphCount || U16(tables["hhea"], 34) != glyphCount
        || tables["hmtx"].size() != 4 * glyphCount)
        return u"glyph count"_s;
    const QByteArray &loca = tables["loca"];
    const QByteArray &glyf = tables["glyf"];
    // There is one offset more than there are glyphs, since glyph i ends where glyph i + 1 begins.
    // Checking the first and the last is enough to keep them all inside 'glyf', because the loop
    // below lets no offset fall behind the one before it.
    if (loca.size() != 4 * (glyphCount + 1) || U32(loca, 0) != 0 || U32(loca, 4 * glyphCount) != glyf.size())
        return u"loca bounds"_s;
    for (int i = 0; i < glyphCount; ++i) {
        const quint32 from = U32(loca, 4 * i), to = U32(loca, 4 * i + 4);
        if (to < from || from % 4 != 0)
            return u"loca order at glyph "_s + QString::number(i);
        // Equal offsets are a glyph without an outline, such as a space; it has no record to look
        // at.
        if (to == from)
            continue;
        const qint16 contours = qint16(U16(glyf, from));
        // A negative contour count would be a composite glyph, which is refused: its parts must
        // have been merged into one outline. A record needs 10 bytes of header, 2 for each
        // contour's last point and 2 for the length of the instructions, so one with two contours
        // needs at least 16.
        if (contours <= 0 || from + 10 + 2 * quint32(contours) + 2 > to)
            return u"glyph record "_s + QString::number(i);
        if (U16(glyf, from + 10 + 2 * contours) != 0)
            return u"instructions in glyph "_s + QString::number(i);
    }
    if (tablesOut)
        *tablesOut = tables;
    return {};
}

// The record of glyph `g` in a face's own 'glyf', through its 'loca'.
QByteArray SourceGlyphRecord(const QRawFont &face, quint32 g)
{
    const QByteArray head = face.fontTable("head"), loca = face.fontTable("loca"), glyf = face.fontTable("glyf");
    const bool longOffsets = U16(head, 50) == 1;
    // Short offsets are stored halved: a stored 150 is byte 300 of 'glyf'.
    const quint32 from = longOffsets ? U32(loca, 4 * g) : 2u * U16(loca, 2 * g);
    const quint32 to = longOffsets ? U32(loca, 4 * g + 4) : 2u * U16(loca, 2 * g + 2);
    return glyf.mid(from, to - from);
}

// The glyph anti-aliased at 96 px an em, on a canvas three ems wide with the origin an em
// in from the left and two from the top.
QImage Ink(const QRawFont &face, quint32 glyph)
{
    QImage image(3 * Em, 3 * Em, QImage::Format_Grayscale8);
    image.fill(255);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(Em, 2 * Em);
    // Filling the outline as a path sends both faces through the same rasteriser, so a difference
    // in ink is a difference in the outlines.
    painter.fillPath(face.pathForGlyph(glyph), Qt::black);
    return image;
}

// The area, in pixels, that one image inks and the other does not (coverage by coverage,
// so that an edge moved by a tenth of a pixel costs a tenth of a pixel along it); `ink`
// gets the inked area of `a`.
double Mismatch(const QImage &a, const QImage &b, double *ink)
{
    // Grey levels are summed as whole numbers and divided by 255 once at the end: two pixels that
    // are off by 128 each count as about one pixel. `b` is read at the size of `a`; both come from
    // Ink at 288 × 288, so a sum stays below 22 million and fits an int.
    int differ = 0, inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *rowA = a.constScanLine(y);
        const uchar *rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            differ += std::abs(int(rowA[x]) - int(rowB[x]));
            inked += 255 - rowA[x];
        }
    }
    *ink = inked / 255.0;
    return differ / 255.0;
}

} // namespace

// Tests with a _data slot run once for each of its rows. A row whose face is not installed is
// skipped and does not fail, so on a machine without these fonts a passing run has checked little.
class TestPdfFont : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void sameBytes_data();
    void sameBytes();
    void descriptor_data();
    void descriptor();
    void glyphTheFaceLacks();
    void invalidFace();
};

void TestPdfFont::roundTrip_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("maxMismatch");   // pixels of area per glyph at 96 px an em
    QTest::addColumn<bool>("composite");    // the text's last glyph is composite in the face

    const QString hebrew = u"אבגדהוזחטיכךלמםנןסעפףצץקרשת"_s;
    QTest::newRow("TrueType Hebrew letters and points")
        << u"Frank Ruehl CLM"_s << u"Medium"_s << hebrew + u"\u05B0\u05B4\u05B7\u05B8\u05B9\u05BC\u05C1\u05C2־׳״"_s
        << 0.1 << false;
    QTest::newRow("TrueType Latin, digits and punctuation")
        << u"DejaVu Sans"_s << u"Book"_s << u"AaBbGgQqRrSsWwxyz0123456789.,;:!?()[]{}\"'-–—&@%$/"_s << 0.1 << false;
    // CFF and Type 1 outlines have cubic curves and 'glyf' has quadratic ones, so these curves can
    // only be approximated. Their limit is therefore 12 pixels of area, against 0.1 where the
    // source is TrueType.
    QTest::newRow("CFF Hebrew and Latin") << u"David CLM"_s << u"Medium"_s << hebrew + u"Rag01&"_s << 12.0 << false;
    QTest::newRow("Type 1 Hebrew and Latin") << u"Aharoni CLM"_s << u"Book"_s << hebrew + u"Rag01&"_s << 12.0 << false;
    QTest::newRow("space, no contours") << u"DejaVu Sans"_s << u"Book"_s << u" "_s << 0.1 << false;
    QTest::newRow("composite Hebrew letter with points")
        << u"Frank Ruehl CLM"_s << u"Medium"_s << u"\uFB2A"_s << 0.1 << true;
    QTest::newRow("composite Latin letter") << u"DejaVu Sans"_s << u"Book"_s << u"é"_s << 0.1 << true;
    // An empty text leaves glyph 0 alone in the list, the smallest program these rows build.
    QTest::newRow("only the missing glyph") << u"DejaVu Sans"_s << u"Book"_s << QString() << 0.1 << false;
}

// The program, loaded back, draws and advances every glyph as the face does.
void TestPdfFont::roundTrip()
{
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(QString, text);
    QFETCH(double, maxMismatch);
    QFETCH(bool, composite);
    const QRawFont face = Face(family, style);
    if (!face.isValid())
        QSKIP("font not installed");
    const QList<quint32> glyphs = GlyphsOf(face, text);
    // Each character must bring a glyph of its own. One the face lacks would map to glyph 0 and
    // one that repeats would be dropped, and the row would then test less than its name says.
    QCOMPARE(glyphs.size(), text.size() + 1);
    // Makes sure of the row's premise: the face's own record has a negative contour count, so
    // CheckStructure, which refuses composites, really tests the merging of the parts.
    if (composite)
        QVERIFY(qint16(U16(SourceGlyphRecord(face, glyphs.last()), 0)) < 0);

    const print::EmbeddedFont font = print::BuildEmbeddedFont(face, glyphs);
    const int n = int(glyphs.size());
    QMap<QByteArray, QByteArray> tables;
    QCOMPARE(CheckStructure(font.program, n, &tables), QString());

    const int upem = int(face.unitsPerEm());
    QCOMPARE(font.unitsPerEm, double(upem));
    const QRawFont embedded(font.program, Em, QFont::PreferNoHinting);
    QVERIFY(embedded.isValid());
    QCOMPARE(embedded.familyName(), family);
    QCOMPARE(int(embedded.unitsPerEm()), upem);

    QRawFont source = face;
    source.setPixelSize(Em);
    // Glyph glyphs[i] of the face is glyph i of the program; both are drawn at the same size.
    for (int i = 0; i < n; ++i) {
        double ink = 0;
        const double mismatch = Mismatch(Ink(source, glyphs[i]), Ink(embedded, quint32(i)), &ink);
        if (mismatch > maxMismatch)
            QFAIL(qPrintable(u"glyph %1 (%2 of the face): %3 of %4 pixels differ"_s.arg(i).arg(glyphs[i]).arg(mismatch).arg(ink)));
        // A glyph without an outline must take no bytes in 'glyf'. Its path is asked for as well,
        // because an outline can be too small to leave ink.
        if (ink == 0 && source.pathForGlyph(glyphs[i]).isEmpty())
            QCOMPARE(U32(tables["loca"], 4 * i + 4), U32(tables["loca"], 4 * i));
    }

    // With as many pixels to the em as the font has units, one pixel is one font unit, so the
    // advances below come out in design units.
    QRawFont sourceUnits = face;
    sourceUnits.setPixelSize(upem);
    QRawFont embeddedUnits = embedded;
    embeddedUnits.setPixelSize(upem);
    QList<quint32> newGlyphs(n);
    std::iota(newGlyphs.begin(), newGlyphs.end(), 0u);
    const QList<QPointF> expected = sourceUnits.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    const QList<QPointF> actual = embeddedUnits.advancesForGlyphIndexes(newGlyphs, QRawFont::UseDesignMetrics);
    QCOMPARE(font.widths.size(), n);
    for (int i = 0; i < n; ++i) {
        // The slack is a thousandth of an em, about 2 units in a face of 2048 units per em.
        QVERIFY2(std::abs(actual[i].x() - expected[i].x()) <= upem / 1000.0, qPrintable(QString::number(i)));
        // Widths are thousandths of an em: 1024 units of 2048 give 500. qFuzzyCompare is relative
        // and useless next to zero, so 1 is added to both sides; a glyph with no advance then
        // compares 1 with 1.
        QVERIFY2(qFuzzyCompare(1 + font.widths[i], 1 + expected[i].x() * 1000 / upem), qPrintable(QString::number(i)));
    }
    QVERIFY(std::abs(embeddedUnits.ascent() - sourceUnits.ascent()) <= 1);
    QVERIFY(std::abs(embeddedUnits.descent() - sourceUnits.descent()) <= 1);
}

void TestPdfFont::sameBytes_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::newRow("TrueType") << u"Frank Ruehl CLM"_s << u"Medium"_s;
    QTest::newRow("CFF") << u"David CLM"_s << u"Medium"_s;
    QTest::newRow("Type 1") << u"Aharoni CLM"_s << u"Book"_s;
}

// The bytes depend on the face and the glyphs only, not on the size the face was asked at.
void TestPdfFont::sameBytes()
{
    QFETCH(QString, family);
    QFETCH(QString, style);
    const QRawFont small = Face(family, style, 13);
    const QRawFont large = Face(family, style, 200);
    if (!small.isValid() || !large.isValid())
        QSKIP("font not installed");
    // Glyph numbers belong to the font file and not to a size, so the list taken from the small
    // face serves the large one too.
    const QList<quint32> glyphs = GlyphsOf(small, u"שלום עולם Hello"_s);
    const print::EmbeddedFont a = print::BuildEmbeddedFont(small, glyphs);
    // The same input a second time brings out anything that changes from call to call, such as the
    // order of a hash.
    const print::EmbeddedFont b = print::BuildEmbeddedFont(small, glyphs);
    const print::EmbeddedFont c = print::BuildEmbeddedFont(large, glyphs);
    QVERIFY(!a.program.isEmpty());
    QCOMPARE(b.program, a.program);
    QCOMPARE(c.program, a.program);
    QCOMPARE(c.widths, a.widths);
}

void TestPdfFont::descriptor_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QByteArray>("postScriptName");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("bold");

    QTest::newRow("name from the name table")
        << u"DejaVu Sans"_s << u"Book"_s << QByteArray("DejaVuSans") << false << false << false;
    QTest::newRow("fixed pitch from post")
        << u"DejaVu Sans Mono"_s << u"Book"_s << QByteArray("DejaVuSansMono") << true << false << false;
    QTest::newRow("fixed pitch the tables do not tell")
        << u"Miriam Mono CLM"_s << u"Book"_s << QByteArray("MiriamMonoCLM-Book") << true << false << false;
    QTest::newRow("oblique")
        << u"DejaVu Sans"_s << u"Oblique"_s << QByteArray("DejaVuSans-Oblique") << false << true << false;
    QTest::newRow("bold from OS/2")
        << u"DejaVu Sans"_s << u"Bold"_s << QByteArray("DejaVuSans-Bold") << false << false << true;
    QTest::newRow("Type 1: family and style without blanks")
        << u"Aharoni CLM"_s << u"Book"_s << QByteArray("AharoniCLM-Book") << false << false << false;
    QTest::newRow("Type 1 bold oblique")
        << u"Aharoni CLM"_s << u"Bold Oblique"_s << QByteArray("AharoniCLM-BoldOblique") << false << true << true;
    QTest::newRow("Type 1 fixed pitch without post")
        << u"/usr/share/fonts/X11/Type1/NimbusMonoPS-Regular.pfb"_s << QString() << QByteArray("NimbusMonoPS-Regular")
        << true << false << false;
}

// The values a font descriptor is written from.
void TestPdfFont::descriptor()
{
    QFETCH(QString, family);
    QFETCH(QString, style);
    QFETCH(QByteArray, postScriptName);
    QFETCH(bool, fixedPitch);
    QFETCH(bool, italic);
    QFETCH(bool, bold);
    const QRawFont face = Face(family, style);
    if (!face.isValid())
        QSKIP("font not installed");
    const QList<quint32> glyphs = GlyphsOf(face, u"Hxgpקל"_s);
    const print::EmbeddedFont font = print::BuildEmbeddedFont(face, glyphs);
    QCOMPARE(font.postScriptName, postScriptName);
    QCOMPARE(font.fixedPitch, fixedPitch);
    QCOMPARE(font.italic, italic);
    // A slant to the right is a negative angle in a font descriptor, so the sign has to agree with
    // the flag, and an upright face may not be below zero.
    QCOMPARE(font.italicAngle < 0, italic);
    const double upem = face.unitsPerEm();
    QRawFont units = face;
    units.setPixelSize(upem);
    // The metrics are rounded to whole font units first and scaled afterwards, so the results need
    // not be whole: 1901 units of 2048 give about 928.2. Qt's descent is a positive distance below
    // the baseline and the descriptor's is negative, hence the sign.
    QCOMPARE(font.ascent, std::round(units.ascent()) * 1000 / upem);
    QCOMPARE(font.descent, -std::round(units.descent()) * 1000 / upem);
    // H's top, as far as the face says it or it is drawn.
    const double top = -units.pathForGlyph(units.glyphIndexesForString(u"H"_s).value(0)).boundingRect().top();
    QVERIFY2(std::abs(font.capHeight - top * 1000 / upem) <= 15, qPrintable(QString::number(font.capHeight)));
    for (const quint32 g : glyphs) {
        // Qt's y grows downwards and the box's upwards, so the box's top() is its lowest y and
        // bottom() its highest. At 1000 units per em, a glyph drawn from -700 to 200 needs top()
        // at most -200 and bottom() at least 700, give or take one unit.
        const QRectF drawn = units.pathForGlyph(g).boundingRect();
        const double slack = 1000 / upem;
        QVERIFY(font.box.left() <= drawn.left() * 1000 / upem + slack);
        QVERIFY(font.box.right() >= drawn.right() * 1000 / upem - slack);
        QVERIFY(font.box.top() <= -drawn.bottom() * 1000 / upem + slack);
        QVERIFY(font.box.bottom() >= -drawn.top() * 1000 / upem - slack);
    }
    // Weight is judged by the stem width alone: rows marked bold must lie above 120 and the others
    // at or below it.
    QVERIFY(font.stemV > 50 && font.stemV < 250);
    QCOMPARE(font.stemV > 120, bold);
}

// An index past the face's glyphs is an empty glyph of no advance, not a failure.
void TestPdfFont::glyphTheFaceLacks()
{
    const QRawFont face = Face(u"DejaVu Sans"_s, u"Book"_s);
    if (!face.isValid())
        QSKIP("font not installed");
    // Bytes 4 and 5 of 'maxp' hold the number of glyphs, so the last valid index is one less and
    // this one is past the end in whatever version of the face is installed.
    const quint32 past = U16(face.fontTable("maxp"), 4) + 10;
    const QList<quint32> glyphs{0, face.glyphIndexesForString(u"A"_s).value(0), past};
    const print::EmbeddedFont font = print::BuildEmbeddedFont(face, glyphs);
    QMap<QByteArray, QByteArray> tables;
    QCOMPARE(CheckStructure(font.program, 3, &tables), QString());
    // Glyph 2 begins at the offset in byte 8 of 'loca' and ends at the one in byte 12.
    QCOMPARE(U32(tables["loca"], 12), U32(tables["loca"], 8));
    // The default of -1 makes a missing width fail; the usual default of 0 would pass for the
    // expected value.
    QCOMPARE(font.widths.value(2, -1), 0.0);
    QVERIFY(font.widths.value(1) > 0);
}

void TestPdfFont::invalidFace()
{
    // A default-made QRawFont is not valid, and an empty program is how the builder reports that.
    const print::EmbeddedFont font = print::BuildEmbeddedFont(QRawFont(), {0, 1});
    QVERIFY(font.program.isEmpty());
}

// Font lookup needs a GUI application object, which this macro creates before the tests run.
QTEST_MAIN(TestPdfFont)
#include "test_pdf_font.moc"
