/*
 * Builds a small TrueType font from chosen glyphs of a face, whatever outline format the face has,
 * together with the metrics that describe it. Each glyph's path from Qt becomes contours of lines
 * and quadratics, is rounded to whole font units and encoded into glyf, while loca, hmtx and the
 * running extremes grow alongside. The remaining tables are copied from the face and patched, or
 * made up from Qt's metrics where the face lacks them. Glyphs are renumbered by their position in
 * the requested list, and no cmap is written, so that position is the only way to reach them.
 */
#include "print/PdfFont.h"

#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace mavrelon::print {

namespace {

// How far a cubic's quadratic pieces may stray from it, in font units.
constexpr double CurveTolerance = 0.25;
// How far from halfway between two controls a point on the curve may be and still be
// left for TrueType to imply (the outlines come in 1/64 units).
constexpr double ImpliedEpsilon = 1.0 / 64;
// Coordinates are kept where every delta between two points fits a 16-bit field.
constexpr int CoordinateLimit = 16383;

// Reads past the end give 0, so a missing or truncated table behaves like one full of zeros;
// callers test sizes only where 0 would mislead them.
quint16 U16(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

qint16 I16(const QByteArray &data, qsizetype at)
{
    return qint16(U16(data, at));
}

quint32 U32(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void PutU16(QByteArray &out, quint32 value)
{
    const char bytes[2] = {char((value >> 8) & 0xFF), char(value & 0xFF)};
    out.append(bytes, 2);
}

void PutI16(QByteArray &out, int value)
{
    // Clamping keeps an oversized value at the nearest end instead of letting it wrap: 40000 is
    // stored as 32767, not as a negative number.
    PutU16(out, quint16(qint16(std::clamp(value, -32768, 32767))));
}

void PutU32(QByteArray &out, quint32 value)
{
    PutU16(out, value >> 16);
    PutU16(out, value & 0xFFFF);
}

void SetU16(QByteArray &data, qsizetype at, quint32 value)
{
    // Overwrites bytes that must already exist: unlike the readers, the setters have no bounds
    // check, so a table needs its full length before it is patched.
    data[at] = char((value >> 8) & 0xFF);
    data[at + 1] = char(value & 0xFF);
}

void SetI16(QByteArray &data, qsizetype at, int value)
{
    SetU16(data, at, quint16(qint16(std::clamp(value, -32768, 32767))));
}

void SetU32(QByteArray &data, qsizetype at, quint32 value)
{
    SetU16(data, at, value >> 16);
    SetU16(data, at + 2, value & 0xFFFF);
}

void PadTo4(QByteArray &data)
{
    while (data.size() % 4 != 0)
        data.append('\0');
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
quint32 Checksum(const QByteArray &data)
{
    quint32 sum = 0;
    const qsizetype whole = data.size() & ~qsizetype(3);
    for (qsizetype i = 0; i < whole; i += 4)
        sum += qFromBigEndian<quint32>(data.constData() + i);
    // The bytes 1 2 3 4 5 give 0x01020304 + 0x05000000 = 0x06020304. The sum wraps at 32 bits, as
    // the format expects.
    if (whole < data.size()) {
        uchar last[4] = {0, 0, 0, 0};
        std::copy(data.constData() + whole, data.constData() + data.size(), last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// --- outlines ---------------------------------------------------------------------------

struct OutlinePoint final {
    QPointF at;     // font units, y up
    bool on = true;
    int x = 0, y = 0;   // `at` rounded
};

int RoundCoordinate(double value)
{
    // With both ends held to 16383, the widest delta is 32766, which still fits the signed 16-bit
    // field that EncodeGlyph() writes.
    return int(std::clamp(std::lround(value), long(-CoordinateLimit), long(CoordinateLimit)));
}

QPointF Bezier(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3, double t)
{
    const double s = 1 - t;
    return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
}

QPointF BezierSlope(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3, double t)
{
    const double s = 1 - t;
    return 3 * (s * s * (c1 - p0) + 2 * s * t * (c2 - c1) + t * t * (p3 - c2));
}

// Appends the cubic from `p0` as quadratics: n equal pieces in t, each replaced by the
// quadratic whose control is (3 (c1 + c2) - p0 - p3) / 4 of the piece. That quadratic
// strays from its piece by at most sqrt(3)/36 |p3 - 3 c2 + 3 c1 - p0|, and the piece's
// term shrinks with the cube of its length, which gives n. A cubic raised from a
// quadratic (every curve of a TrueType face, as Qt gives it) has that term 0: one piece,
// whose control is the quadratic's own, (3 c1 - p0) / 2.
void AddCubic(std::vector<OutlinePoint> &out, const QPointF &p0, const QPointF &c1, const QPointF &c2,
              const QPointF &p3)
{
    // This vector is zero when the cubic is really a quadratic. With a length of 100 the error is
    // about 4.81 units, 19.2 times the tolerance; the cube root is 2.68, so three pieces are used.
    const QPointF d = p3 - 3 * c2 + 3 * c1 - p0;
    const double error = std::sqrt(3.0) / 36 * std::hypot(d.x(), d.y());
    const int pieces = std::clamp(int(std::ceil(std::cbrt(error / CurveTolerance))), 1, 64);
    const double h = 1.0 / pieces;
    QPointF start = p0;
    QPointF startSlope = BezierSlope(p0, c1, c2, p3, 0);
    for (int i = 1; i <= pieces; ++i) {
        const double t = i * h;
        // The last piece ends on p3 itself rather than on a computed point, so rounding errors
        // cannot open a gap before the next segment or at the contour's closing point.
        const QPointF end = i == pieces ? p3 : Bezier(p0, c1, c2, p3, t);
        const QPointF endSlope = BezierSlope(p0, c1, c2, p3, t);
        // The piece's own cubic controls are start + h startSlope / 3 and end - h endSlope / 3;
        // putting them into (3 (c1 + c2) - start - end) / 4 gives this expression.
        out.push_back({(2 * start + 2 * end + h * (startSlope - endSlope)) / 4, false});
        out.push_back({end, true});
        start = end;
        startSlope = endSlope;
    }
}

bool SamePlace(const OutlinePoint &a, const OutlinePoint &b)
{
    return a.x == b.x && a.y == b.y;
}

// Rounds one contour and leaves out what draws nothing: a point on the curve repeating the
// one before it, a control on top of an end of its curve (the curve is then the straight
// line), and a point on the curve halfway between two controls, which TrueType implies.
// Empty when fewer than three points remain.
std::vector<OutlinePoint> FinishContour(std::vector<OutlinePoint> points)
{
    // TrueType contours close by themselves, so a path's explicit return to its first point would
    // be a duplicate.
    if (points.size() > 1 && points.back().on && points.back().at == points.front().at)
        points.pop_back();
    for (OutlinePoint &p : points) {
        p.x = RoundCoordinate(p.at.x());
        p.y = RoundCoordinate(p.at.y());
    }
    std::vector<OutlinePoint> kept;
    kept.reserve(points.size());
    for (const OutlinePoint &p : points) {
        // Two controls on the same spot both stay, because TrueType implies a point on the curve
        // between them. If either point is on the curve, one is enough, and the one on the curve
        // must survive to keep the segment's end.
        if (!kept.empty() && SamePlace(kept.back(), p) && (kept.back().on || p.on)) {
            if (p.on)
                kept.back() = p;
            continue;
        }
        kept.push_back(p);
    }
    // The same rule across the seam, since the last point is followed by the first. If the first
    // is a control and the last is on the curve, the first goes. It loops because each removal
    // brings a new pair together.
    while (kept.size() > 1 && SamePlace(kept.back(), kept.front()) && (kept.back().on || kept.front().on)) {
        if (kept.front().on)
            kept.pop_back();
        else
            kept.erase(kept.begin());
    }
    const size_t n = kept.size();
    std::vector<OutlinePoint> contour;
    contour.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint &p = kept[i];
        // Neighbours are taken from `kept`, not from the shortened contour. A point is dropped
        // only between two controls, and controls are never dropped here, so no decision depends
        // on an earlier one.
        const OutlinePoint &before = kept[(i + n - 1) % n];
        const OutlinePoint &after = kept[(i + 1) % n];
        // The neighbours are compared rounded, since a reader computes the implied point from
        // them, but the point itself unrounded. Controls at 10 and 13 imply 11.5: a point at 11.5
        // matches, while its rounded 12 would not.
        if (n > 2 && p.on && !before.on && !after.on
            && std::abs(before.x + after.x - 2 * p.at.x()) <= 2 * ImpliedEpsilon
            && std::abs(before.y + after.y - 2 * p.at.y()) <= 2 * ImpliedEpsilon)
            continue;
        contour.push_back(p);
    }
    // Catches a contour of controls only that all rounded to one place, which passes the count of
    // three but encloses nothing.
    const bool oneSpot = std::all_of(contour.begin(), contour.end(),
                                     [&](const OutlinePoint &p) { return SamePlace(p, contour.front()); });
    if (contour.size() < 3 || oneSpot)
        return {};
    return contour;
}

std::vector<std::vector<OutlinePoint>> Contours(const QPainterPath &path)
{
    std::vector<std::vector<OutlinePoint>> contours;
    std::vector<OutlinePoint> current;
    auto close = [&] {
        std::vector<OutlinePoint> contour = FinishContour(std::move(current));
        if (!contour.empty())
            contours.push_back(std::move(contour));
        // The vector has been moved from, so it is cleared to put it into a known state before the
        // next contour uses it.
        current.clear();
    };
    QPointF last;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // Qt's y axis points down and the font's up, so every y taken from the path is negated,
        // here and for the curve's other points.
        const QPointF at(e.x, -e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            close();
            current.push_back({at, true});
            break;
        case QPainterPath::LineToElement:
            // A segment that follows no move starts where the previous element ended, which `last`
            // remembers.
            if (current.empty())
                current.push_back({last, true});
            current.push_back({at, true});
            break;
        case QPainterPath::CurveToElement: {
            // A curve takes three elements: this one holds the first control, the next two the
            // second control and the end. A curve cut short at the end of the path is left out.
            if (i + 2 >= count)
                break;
            const QPainterPath::Element d1 = path.elementAt(i + 1);
            const QPainterPath::Element d2 = path.elementAt(i + 2);
            if (current.empty())
                current.push_back({last, true});
            const QPointF end(d2.x, -d2.y);
            // A curve whose four points coincide draws nothing and is skipped.
            if (last != at || last != end || QPointF(d1.x, -d1.y) != end)
                AddCubic(current, last, at, QPointF(d1.x, -d1.y), end);
            // Steps over the two data elements; `continue` keeps the code after the switch from
            // setting `last` to the first control instead of the curve's end.
            i += 2;
            last = end;
            continue;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
        last = at;
    }
    close();
    return contours;
}

struct GlyphRecord final {
    QByteArray data;   // without padding; empty for a glyph without contours
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int points = 0, contours = 0;
};

// A simple glyph: contour ends, no instructions, flags with repeats, then the deltas
// of x and of y, one byte where they fit.
GlyphRecord EncodeGlyph(const std::vector<std::vector<OutlinePoint>> &contours)
{
    GlyphRecord glyph;
    // No bytes at all, so the glyph's two loca offsets come out equal, which is how TrueType marks
    // a glyph without an outline.
    if (contours.empty())
        return glyph;
    // Inverted limits, so that the first point sets all four; the contours come from
    // FinishContour() and are never empty.
    glyph.xMin = glyph.yMin = std::numeric_limits<int>::max();
    glyph.xMax = glyph.yMax = std::numeric_limits<int>::min();
    for (const auto &contour : contours) {
        for (const OutlinePoint &p : contour) {
            glyph.xMin = std::min(glyph.xMin, p.x);
            glyph.yMin = std::min(glyph.yMin, p.y);
            glyph.xMax = std::max(glyph.xMax, p.x);
            glyph.yMax = std::max(glyph.yMax, p.y);
        }
        glyph.points += int(contour.size());
    }
    glyph.contours = int(contours.size());

    QByteArray &out = glyph.data;
    PutI16(out, glyph.contours);
    PutI16(out, glyph.xMin);
    PutI16(out, glyph.yMin);
    PutI16(out, glyph.xMax);
    PutI16(out, glyph.yMax);
    // Starting at -1 turns running sizes into indexes of last points: contours of 4 and 3 points
    // give 3 and 6.
    int end = -1;
    for (const auto &contour : contours) {
        end += int(contour.size());
        PutU16(out, quint16(end));
    }
    PutU16(out, 0);

    enum : uchar { OnCurve = 0x01, XShort = 0x02, YShort = 0x04, Repeat = 0x08, XSame = 0x10, YSame = 0x20 };
    QByteArray flags, xs, ys;
    // Appends one delta and returns its flag bits. The second bit has two meanings: without the
    // short bit it says that the coordinate is unchanged and has no bytes, with it that the
    // one-byte magnitude is positive. So 0 stores nothing, -5 stores 5 with the short bit alone,
    // and 300 stores two bytes with neither bit.
    auto coordinate = [](QByteArray &bytes, int delta, uchar shortFlag, uchar sameFlag) -> uchar {
        if (delta == 0)
            return sameFlag;
        if (std::abs(delta) <= 255) {
            bytes.append(char(std::abs(delta)));
            return uchar(shortFlag | (delta > 0 ? sameFlag : 0));
        }
        PutI16(bytes, delta);
        return 0;
    };
    // Deltas run on from one contour into the next; only the glyph's first point is measured from
    // the origin.
    int x = 0, y = 0;
    uchar previous = 0;
    int repeats = 0;
    for (const auto &contour : contours) {
        for (const OutlinePoint &p : contour) {
            uchar flag = p.on ? OnCurve : 0;
            flag |= coordinate(xs, p.x - x, XShort, XSame);
            flag |= coordinate(ys, p.y - y, YShort, YSame);
            x = p.x;
            y = p.y;
            // A run is one flag with the repeat bit, followed by the number of further copies:
            // four equal flags become the flag and 3. `previous` is kept without the repeat bit,
            // so the comparison still works inside a run, and a run that reaches 255 repeats
            // starts a new flag.
            if (!flags.isEmpty() && flag == previous && repeats < 255) {
                if (repeats == 0) {
                    flags[flags.size() - 1] = char(previous | Repeat);
                    flags.append(char(1));
                } else {
                    flags[flags.size() - 1] = char(repeats + 1);
                }
                ++repeats;
            } else {
                flags.append(char(flag));
                previous = flag;
                repeats = 0;
            }
        }
    }
    out += flags;
    out += xs;
    out += ys;
    return glyph;
}

// --- the face's own tables and names ----------------------------------------------------

// A string of the face's 'name' table: Windows Unicode in US English first, then any
// Windows Unicode, then Unicode, then Macintosh Roman (read as Latin-1).
QString NameString(const QByteArray &name, int id)
{
    // A missing table reads as a count of 0 and gives an empty string.
    const int count = U16(name, 2);
    const int strings = U16(name, 4);
    int bestScore = 0;
    QString best;
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        if (record + 12 > name.size())
            break;
        if (U16(name, record + 6) != id)
            continue;
        const int platform = U16(name, record);
        const int encoding = U16(name, record + 2);
        const int language = U16(name, record + 4);
        int score = 0;
        if (platform == 3 && (encoding == 1 || encoding == 0))
            score = language == 0x409 ? 4 : 3;
        else if (platform == 0)
            score = 2;
        else if (platform == 1 && encoding == 0)
            score = 1;
        // Only a strictly better record replaces the current one, so the first of equals wins.
        // Records of other platforms and encodings score 0 and never get past this test.
        if (score <= bestScore)
            continue;
        const qsizetype length = U16(name, record + 8);
        const qsizetype at = strings + qsizetype(U16(name, record + 10));
        // A record whose text runs past the table is skipped without touching the score, so a
        // lesser but readable record can still be chosen.
        if (at + length > name.size())
            continue;
        QString text;
        if (platform == 1) {
            text = QString::fromLatin1(name.constData() + at, length);
        } else {
            for (qsizetype k = 0; k + 1 < length; k += 2)
                text.append(QChar(U16(name, at + k)));
        }
        bestScore = score;
        best = text;
    }
    return best;
}

// Only the characters a PDF name may hold without escapes.
QByteArray PdfNameCharacters(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Keeps printable ASCII without the space and PDF's delimiters. A name in another script
        // comes out empty, so callers need a fallback.
        if (u > 0x20 && u < 0x7F && std::string_view("()<>[]{}/%#").find(char(u)) == std::string_view::npos)
            out.append(char(u));
    }
    return out;
}

QByteArray NameTable(const std::vector<std::pair<int, QString>> &strings)
{
    QByteArray records, text;
    for (const auto &[id, value] : strings) {
        // Offsets and lengths count bytes, two per UTF-16 unit, from the start of the text area.
        // "Ab" and then "C" get offsets 0 and 4 and lengths 4 and 2, and the text area starts at 6
        // + 2 * 12 = 30.
        const qsizetype at = text.size();
        for (const QChar c : value)
            PutU16(text, c.unicode());
        PutU16(records, 3);       // Windows
        PutU16(records, 1);       // Unicode BMP
        PutU16(records, 0x409);   // US English
        PutU16(records, quint32(id));
        PutU16(records, quint32(text.size() - at));
        PutU16(records, quint32(at));
    }
    QByteArray table;
    PutU16(table, 0);
    PutU16(table, quint32(strings.size()));
    PutU16(table, quint32(6 + records.size()));
    return table + records + text;
}

QByteArray Sfnt(std::vector<std::pair<QByteArray, QByteArray>> tables)
{
    // The directory must be in tag order for readers that search it by halves. The comparison is
    // by byte, so "OS/2" comes before the lower-case tags.
    std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const int count = int(tables.size());
    int power = 1, selector = 0;
    // Finds the largest power of two not above the count, for the header's search fields. Nine
    // tables give 8 and 3, hence 128, 3 and 144 - 128 = 16.
    while (power * 2 <= count) {
        power *= 2;
        ++selector;
    }
    QByteArray file;
    PutU32(file, 0x00010000);
    PutU16(file, quint32(count));
    PutU16(file, quint32(power * 16));
    PutU16(file, quint32(selector));
    PutU16(file, quint32(count * 16 - power * 16));
    qsizetype offset = 12 + 16 * qsizetype(count);
    qsizetype headAt = -1;
    for (const auto &[tag, data] : tables) {
        file += tag;
        PutU32(file, Checksum(data));
        PutU32(file, quint32(offset));
        // The directory keeps the true length, while the offset moves on by the padded one, in
        // step with PadTo4() below. That works because the header and directory, 12 + 16 * count
        // bytes, are themselves a multiple of four.
        PutU32(file, quint32(data.size()));
        if (tag == "head")
            headAt = offset;
        offset += (data.size() + 3) & ~qsizetype(3);
    }
    for (const auto &table : tables) {
        file += table.second;
        PadTo4(file);
    }
    // The whole-file sum has to be taken while the adjustment field is still 0, and after all
    // tables are in place. The directory's checksum of 'head' stays the one computed with the zero
    // field.
    if (headAt >= 0)
        SetU32(file, headAt + 8, 0xB1B0AFBAu - Checksum(file));
    return file;
}

double Fixed(quint32 value)
{
    // Signed 16.16 fixed point: 0xFFF40000 reads as -12.0.
    return qint32(value) / 65536.0;
}

} // namespace

EmbeddedFont BuildEmbeddedFont(const QRawFont &face, const QList<quint32> &glyphs)
{
    EmbeddedFont font;
    if (!face.isValid())
        return font;
    const int upem = std::clamp(int(std::lround(face.unitsPerEm())), 16, 16384);
    // At a pixel size equal to the units per em, Qt's outlines and metrics come out directly in
    // font units. It is done on a copy, leaving the caller's face at its own size.
    QRawFont units = face;
    units.setPixelSize(upem);
    // PDF font metrics are in thousandths of the em: with 2048 units, an advance of 1024 becomes
    // 500.
    const double toThousandths = 1000.0 / upem;
    font.unitsPerEm = upem;

    // An empty request still produces a font, holding only the face's glyph 0. The upper limit
    // comes from the 16-bit glyph count in maxp and hhea; glyphs beyond it are left out of the
    // widths too.
    const QList<quint32> ids = glyphs.isEmpty() ? QList<quint32>{0} : glyphs;
    const int n = int(std::min<qsizetype>(ids.size(), 65535));

    const QByteArray faceHead = units.fontTable("head");
    const QByteArray faceHhea = units.fontTable("hhea");
    const QByteArray faceOs2 = units.fontTable("OS/2");
    const QByteArray facePost = units.fontTable("post");
    const QByteArray faceName = units.fontTable("name");
    const QByteArray faceMaxp = units.fontTable("maxp");
    const bool haveHead = faceHead.size() >= 54;
    const bool haveHhea = faceHhea.size() >= 36;
    const bool havePost = facePost.size() >= 32;
    // Without a usable maxp the number of glyphs is unknown, so no upper limit is applied.
    const int faceGlyphs = faceMaxp.size() >= 6 ? U16(faceMaxp, 4) : std::numeric_limits<int>::max();

    // Glyphs and their metrics.
    QList<quint32> known = ids.first(n);
    // Glyph numbers beyond the face are replaced before Qt is asked for advances, which keeps the
    // answer parallel to `ids`. The loop below gives those entries no advance and no outline, not
    // those of glyph 0.
    for (quint32 &id : known) {
        if (int(id) >= faceGlyphs)
            id = 0;
    }
    const QList<QPointF> advances = units.advancesForGlyphIndexes(known, QRawFont::UseDesignMetrics);
    QByteArray glyf, loca, hmtx;
    font.widths.reserve(n);
    int maxPoints = 0, maxContours = 0, advanceMax = 0;
    int minLsb = std::numeric_limits<int>::max(), minRsb = minLsb, maxExtent = std::numeric_limits<int>::min();
    int xMin = minLsb, yMin = minLsb, xMax = maxExtent, yMax = maxExtent;
    bool anyInk = false;
    for (int i = 0; i < n; ++i) {
        const bool inFace = int(ids[i]) < faceGlyphs;
        const double advance = inFace && i < advances.size() ? advances[i].x() : 0.0;
        const GlyphRecord glyph = inFace ? EncodeGlyph(Contours(units.pathForGlyph(ids[i]))) : GlyphRecord();
        // Each offset is written before its glyph, and one more after the loop marks the end of
        // the last, so loca has n + 1 entries.
        PutU32(loca, quint32(glyf.size()));
        glyf += glyph.data;
        PadTo4(glyf);
        const int width = int(std::lround(advance));
        // hmtx can hold only whole units, while `widths` keeps the unrounded advance.
        PutU16(hmtx, quint32(std::clamp(width, 0, 65535)));
        PutI16(hmtx, glyph.xMin);
        font.widths.append(advance * toThousandths);
        advanceMax = std::max(advanceMax, width);
        maxPoints = std::max(maxPoints, glyph.points);
        maxContours = std::max(maxContours, glyph.contours);
        if (glyph.contours > 0) {
            anyInk = true;
            minLsb = std::min(minLsb, glyph.xMin);
            // The left bearing equals xMin, so the right one is simply the advance less xMax: 600
            // - 550 = 50.
            minRsb = std::min(minRsb, width - glyph.xMax);
            maxExtent = std::max(maxExtent, glyph.xMax);
            xMin = std::min(xMin, glyph.xMin);
            yMin = std::min(yMin, glyph.yMin);
            xMax = std::max(xMax, glyph.xMax);
            yMax = std::max(yMax, glyph.yMax);
        }
    }
    PutU32(loca, quint32(glyf.size()));
    // With no outline at all, the starting limits would otherwise end up in the tables as extreme
    // boxes and bearings.
    if (!anyInk)
        xMin = yMin = xMax = yMax = minLsb = minRsb = maxExtent = 0;

    // Font-wide values, from the face's tables where it has them.
    const int ascent = int(std::lround(units.ascent()));
    const int descent = int(std::lround(units.descent()));
    const int leading = int(std::lround(units.leading()));
    // A Type 1 face tells its slant only through its style's name.
    const QString style = units.styleName();
    const bool oblique = units.style() != QFont::StyleNormal || style.contains(u"Italic", Qt::CaseInsensitive)
        || style.contains(u"Oblique", Qt::CaseInsensitive);
    const int os2Version = U16(faceOs2, 0);
    // Without OS/2 (a Type 1 face), Qt may report a bold style's weight as normal.
    int weight = faceOs2.size() >= 6 && U16(faceOs2, 4) > 0 ? U16(faceOs2, 4) : units.weight();
    if (faceOs2.isEmpty() && style.contains(u"Bold", Qt::CaseInsensitive))
        weight = std::max(weight, int(QFont::Bold));
    const bool bold = weight >= 600;
    font.ascent = ascent * toThousandths;
    // Forced negative whichever sign the descent arrives with, since PDF measures it upwards from
    // the baseline.
    font.descent = -std::abs(descent) * toThousandths;
    // Any one sign is enough: Qt's style or the style's name, the italic bit of 'head', or that of
    // OS/2.
    font.italic = oblique || (haveHead && (U16(faceHead, 44) & 0x2)) || (faceOs2.size() >= 64 && (U16(faceOs2, 62) & 0x1));
    // The angle in 'post' wins even if it is 0; the -12 is an assumption for slanted faces without
    // that table.
    font.italicAngle = havePost ? Fixed(U32(facePost, 4)) : font.italic ? -12 : 0;
    // An estimate from the weight, as none of the tables read here gives a stem width: 400 yields
    // 88 and 700 yields 166.
    font.stemV = std::round(50 + std::pow(weight / 65.0, 2));
    if (faceOs2.size() >= 42) {
        // The family class decides when it is set; only an unclassified face falls back on its
        // PANOSE bytes.
        const int familyClass = U16(faceOs2, 30) >> 8;
        const int panoseFamily = uchar(faceOs2[32]), panoseSerif = uchar(faceOs2[33]);
        font.serif = (familyClass >= 1 && familyClass <= 5) || familyClass == 7
            || (familyClass == 0 && panoseFamily == 2 && panoseSerif >= 2 && panoseSerif <= 10);
    }
    // Not every monospaced face says so in 'post' or in its PANOSE proportion; no
    // proportional one gives i and W the same advance.
    const QList<quint32> probe = units.glyphIndexesForString(QStringLiteral("iWH"));
    font.fixedPitch = (havePost && U32(facePost, 12) != 0) || (faceOs2.size() >= 42 && uchar(faceOs2[35]) == 9);
    if (!font.fixedPitch && probe.size() == 3 && probe[0] != 0 && probe[1] != 0) {
        const QList<QPointF> widths = units.advancesForGlyphIndexes(probe.first(2), QRawFont::UseDesignMetrics);
        font.fixedPitch = widths.size() == 2 && widths[0].x() == widths[1].x();
    }
    // The OS/2 field exists from version 2 on. Failing that, the height of the outline of H is
    // measured, negated because Qt's y points down, and a face without H gets its ascent.
    int capHeight = os2Version >= 2 && faceOs2.size() >= 90 ? I16(faceOs2, 88) : 0;
    if (capHeight <= 0 && probe.size() == 3 && probe[2] != 0)
        capHeight = int(std::lround(-units.pathForGlyph(probe[2]).boundingRect().top()));
    if (capHeight <= 0)
        capHeight = ascent;
    font.capHeight = capHeight * toThousandths;
    if (haveHead) {
        // The rectangle is kept y up, so its top() is the lowest y and its bottom() the highest.
        font.box = QRectF(QPointF(I16(faceHead, 36), I16(faceHead, 38)) * toThousandths,
                          QPointF(I16(faceHead, 40), I16(faceHead, 42)) * toThousandths);
    } else {
        // No whole-face box to copy: what the glyphs used and a line of the face cover.
        font.box = QRectF(QPointF(std::min(xMin, 0), std::min(yMin, -std::abs(descent))) * toThousandths,
                          QPointF(std::max(xMax, advanceMax), std::max(yMax, ascent)) * toThousandths);
    }

    const QString family = units.familyName();
    // The face's own PostScript name comes first, then family and style joined by a hyphen: "Foo
    // Bar" with "Bold" becomes FooBar-Bold. The literal below keeps the name from ever being
    // empty.
    font.postScriptName = PdfNameCharacters(NameString(faceName, 6));
    if (font.postScriptName.isEmpty()) {
        font.postScriptName = PdfNameCharacters(family);
        const QByteArray styleName = PdfNameCharacters(style);
        if (!styleName.isEmpty())
            font.postScriptName += (font.postScriptName.isEmpty() ? "" : "-") + styleName;
    }
    if (font.postScriptName.isEmpty())
        font.postScriptName = "Font";

    QByteArray head;
    if (haveHead) {
        head = faceHead.first(54);
    } else {
        PutU32(head, 0x00010000);   // version
        PutU32(head, 0x00010000);   // fontRevision
        PutU32(head, 0);            // checksumAdjustment
        PutU32(head, 0x5F0F3CF5);   // magicNumber
        PutU16(head, 0x000B);       // baseline and left sidebearing at 0, integer scaling
        PutU16(head, quint32(upem));
        head.append(16, '\0');      // created, modified: unknown, and the bytes stay the same
        head.append(8, '\0');       // box, below
        PutU16(head, (bold ? 0x1 : 0) | (font.italic ? 0x2 : 0));
        PutU16(head, 8);            // lowestRecPPEM
        PutI16(head, 2);            // fontDirectionHint
        PutI16(head, 1);
        PutI16(head, 0);
    }
    // From here on both kinds of 'head' are treated alike. The adjustment must be 0 before Sfnt()
    // sums the table, and the box has to describe the chosen glyphs, not the whole face.
    SetU32(head, 8, 0);
    SetU32(head, 12, 0x5F0F3CF5);
    SetU16(head, 16, U16(head, 16) & ~0x10u);   // no instructions that could change advances
    SetU16(head, 18, quint32(upem));
    SetI16(head, 36, xMin);
    SetI16(head, 38, yMin);
    SetI16(head, 40, xMax);
    SetI16(head, 42, yMax);
    // Must agree with the 32-bit offsets written to loca above; a reader would otherwise take each
    // one for two short offsets.
    SetI16(head, 50, 1);   // long loca offsets
    SetI16(head, 52, 0);

    QByteArray hhea;
    if (haveHhea) {
        hhea = faceHhea.first(36);
    } else {
        PutU32(hhea, 0x00010000);
        PutI16(hhea, ascent);
        PutI16(hhea, -std::abs(descent));
        PutI16(hhea, leading);
        hhea.append(8, '\0');   // metrics, below
        PutI16(hhea, 1);        // caretSlopeRise
        PutI16(hhea, 0);        // caretSlopeRun
        hhea.append(14, '\0');  // caretOffset, reserved, metricDataFormat, numberOfHMetrics
    }
    // The extremes are those of the chosen glyphs, while a copied table keeps the face's own line
    // metrics.
    SetU16(hhea, 10, quint32(std::clamp(advanceMax, 0, 65535)));
    SetI16(hhea, 12, minLsb);
    SetI16(hhea, 14, minRsb);
    SetI16(hhea, 16, maxExtent);
    SetI16(hhea, 32, 0);
    // Every glyph has its own advance and bearing pair in hmtx, so the count is n, without the
    // shortened tail of bearings that the format allows.
    SetU16(hhea, 34, quint32(n));

    QByteArray maxp;
    PutU32(maxp, 0x00010000);
    PutU16(maxp, quint32(n));
    PutU16(maxp, quint32(std::min(maxPoints, 65535)));
    PutU16(maxp, quint32(maxContours));
    PutU16(maxp, 0);   // maxCompositePoints
    PutU16(maxp, 0);   // maxCompositeContours
    PutU16(maxp, 2);   // maxZones
    // The zeros fill the table to its 32 bytes and hold true because EncodeGlyph() writes neither
    // instructions nor composite glyphs.
    maxp.append(16, '\0');   // twilight points, storage, definitions, stack, instructions, components

    // A face's own table is taken over unchanged. The made-up one is a version 4 table of 96
    // bytes, whose fields have no tags, so the order of these calls is its layout.
    QByteArray os2 = faceOs2;
    if (os2.isEmpty()) {
        const int average = int(std::lround(units.averageCharWidth()));
        PutU16(os2, 4);
        PutI16(os2, average);
        PutU16(os2, quint32(std::clamp(weight, 1, 1000)));
        PutU16(os2, 5);   // normal width
        PutU16(os2, 0);   // installable embedding
        // Subscript width, height and offsets, then the same for superscript, as fractions of the
        // em: 1000 units give 650, 600, 0, 75 and so on.
        for (const double size : {0.65, 0.6, 0.0, 0.075, 0.65, 0.6, 0.0, 0.35})
            PutI16(os2, int(std::lround(size * upem)));
        PutI16(os2, int(std::lround(units.lineThickness())));
        PutI16(os2, int(std::lround(units.xHeight() / 2)));
        PutI16(os2, 0);   // family class
        os2.append(10 + 16, '\0');   // panose, Unicode ranges
        os2.append("    ", 4);
        // The regular bit is set only when neither italic nor bold is.
        PutU16(os2, (font.italic ? 0x01 : 0) | (bold ? 0x20 : 0) | (!font.italic && !bold ? 0x40 : 0));
        PutU16(os2, 0x20);
        PutU16(os2, 0xFFFF);
        PutI16(os2, ascent);
        PutI16(os2, -std::abs(descent));
        PutI16(os2, leading);
        PutU16(os2, quint32(std::clamp(ascent, 0, 65535)));
        PutU16(os2, quint32(std::clamp(std::abs(descent), 0, 65535)));
        os2.append(8, '\0');   // code pages
        PutI16(os2, int(std::lround(units.xHeight())));
        PutI16(os2, capHeight);
        PutU16(os2, 0);
        PutU16(os2, 0x20);
        PutU16(os2, 0);
    }

    QByteArray post;
    // Version 3 carries no glyph names, so the face's names need not be matched to the new
    // numbering.
    PutU32(post, 0x00030000);
    if (havePost) {
        // Takes over the italic angle, underline position and thickness, and the fixed-pitch field
        // in one piece; the branch below writes the same 12 bytes from Qt's values.
        post += facePost.mid(4, 12);
    } else {
        PutU32(post, quint32(qint32(std::lround(font.italicAngle * 65536))));
        PutI16(post, int(std::lround(units.underlinePosition())));
        PutI16(post, int(std::lround(units.lineThickness())));
        PutU32(post, font.fixedPitch ? 1 : 0);
    }
    post.append(16, '\0');

    // Filled in ascending order of name number, the order a 'name' table needs, because
    // NameTable() writes the records as they come.
    std::vector<std::pair<int, QString>> names;
    const QString copyright = NameString(faceName, 0);
    if (!copyright.isEmpty())
        names.emplace_back(0, copyright);
    const QString psName = QString::fromLatin1(font.postScriptName);
    QString fullName = NameString(faceName, 4);
    if (fullName.isEmpty())
        fullName = style.isEmpty() ? family : family + QLatin1Char(' ') + style;
    names.emplace_back(1, family);
    names.emplace_back(2, style);
    names.emplace_back(3, psName);
    names.emplace_back(4, fullName);
    names.emplace_back(6, psName);

    font.program = Sfnt({{"OS/2", os2},
                         {"glyf", glyf},
                         {"head", head},
                         {"hhea", hhea},
                         {"hmtx", hmtx},
                         {"loca", loca},
                         {"maxp", maxp},
                         {"name", NameTable(names)},
                         {"post", post}});
    return font;
}

} // namespace mavrelon::print
