/*
 * Turns glyph runs, lines and filled paths into a PDF 1.4 file. Begin starts a second thread;
 * Draw, Line and Fill append operators to the current page's content in memory, and FinishPage
 * hands the finished page over through a bounded queue. The thread compresses the pieces, writes
 * them and notes the offset of each object. Object numbers are given out before the objects are
 * queued, so one object can name another that comes later. Finish ends the last page, writes the
 * fonts once their glyph lists are complete, joins the thread, and then writes the cross-reference
 * table from the offsets.
 */
#include "PdfWriter.h"

#include "PdfFont.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <mutex>
#include <charconv>
#include <cmath>

namespace mavrelon::print {

namespace {

constexpr double TwipsPerPoint = 20;
// How far a glyph may sit from where the reader will put it before its position is
// written: a 128th of a twip, far below anything a printer or a screen can show.
constexpr double Slack = 1.0 / 128;

void Number(QByteArray &out, double value, int decimals = 4)
{
    // A number a reader cannot parse would spoil the whole page.
    if (!std::isfinite(value))
        value = 0;
    char buffer[48];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A value too long for the buffer, such as 1e50, becomes 0 as well.
    if (error != std::errc()) {
        out += '0';
        return;
    }
    char *last = end;
    // Without decimals there is no point to stop at, and trimming would turn 100 into 1.
    if (decimals > 0) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    // Tiny negative values round to -0.0000 and are trimmed to -0.
    if (last - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
        out += '0';
        return;
    }
    out.append(buffer, last - buffer);
}

// A value as the file will hold it, so that the writer follows the reader's arithmetic.
double AsWritten(double value, int decimals = 4)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Keeps the low 16 bits: 0x1A2 gives 01A2.
void Hex4(QByteArray &out, unsigned value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[4] = {digits[(value >> 12) & 15], digits[(value >> 8) & 15], digits[(value >> 4) & 15],
                          digits[value & 15]};
    out.append(text, 4);
}

QByteArray Deflated(const QByteArray &data)
{
    // qCompress puts the length in front of the zlib stream that the file holds.
    QByteArray packed = qCompress(data, 6);
    packed.remove(0, 4);
    return packed;
}

// Goes by UTF-16 units, so a character above U+FFFF becomes two groups of four digits: U+1F600
// gives D83DDE00.
QByteArray Utf16Hex(QStringView text)
{
    QByteArray out;
    for (const QChar c : text)
        Hex4(out, c.unicode());
    return out;
}

// PDF text strings: ASCII as literal strings, anything else as UTF-16 with its mark.
QByteArray TextString(const QString &text)
{
    // Control characters count as not ASCII here, so a title with a line break takes the
    // hexadecimal form.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii) {
        QByteArray out = "(";
        for (const QChar c : text) {
            // An unescaped parenthesis or backslash could end the string early or change what
            // follows it: a(b is written as (a\(b).
            if (c == u'(' || c == u')' || c == u'\\')
                out += '\\';
            out += char(c.unicode());
        }
        return out + ')';
    }
    return "<FEFF" + Utf16Hex(text) + '>';
}

// The six capital letters that name a subset, from what it holds.
QByteArray SubsetTag(const QByteArray &name, const QList<quint32> &glyphs)
{
    size_t hash = qHash(name);
    // The product is taken before the exclusive or, so the order of the glyphs counts as well as
    // their values.
    for (const quint32 glyph : glyphs)
        hash = hash * 1000003u ^ glyph;
    QByteArray tag(6, 'A');
    // The letters are the hash's digits in base 26, lowest first: 27 gives BBAAAA.
    for (char &c : tag) {
        c = char('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// Big-endian value at a byte offset. Past the end of the table it is 0, so the flag tests below
// also work on a missing or short table. The casts to quint8 keep bytes from 0x80 up from being
// sign-extended.
quint16 Big16(const QByteArray &table, qsizetype at)
{
    return table.size() >= at + 2 ? quint16(quint8(table[at]) << 8 | quint8(table[at + 1])) : 0;
}

bool StyleNameSays(const QRawFont &face, std::initializer_list<const char16_t *> words)
{
    const QString style = face.styleName();
    return std::any_of(words.begin(), words.end(),
                       [&](const char16_t *word) { return style.contains(QStringView(word), Qt::CaseInsensitive); });
}

// Whether a face is bold or italic of its own, as the font engine decides whether to
// thicken or slant it: by its tables, or for a face without them by its style's name.
bool FaceIsBold(const QRawFont &face)
{
    const QByteArray os2 = face.fontTable("OS/2");
    const QByteArray head = face.fontTable("head");
    if (os2.isEmpty() && head.isEmpty())
        return StyleNameSays(face, {u"bold", u"black", u"heavy", u"demi", u"semi"});
    // Bit 5 of fsSelection in OS/2, or bit 0 of macStyle in head.
    return (Big16(os2, 62) & 0x20) || (Big16(head, 44) & 1);
}

bool FaceIsItalic(const QRawFont &face)
{
    const QByteArray os2 = face.fontTable("OS/2");
    const QByteArray head = face.fontTable("head");
    if (os2.isEmpty() && head.isEmpty())
        return StyleNameSays(face, {u"italic", u"oblique"});
    // In fsSelection, bit 0 is italic and bit 9 oblique; in macStyle, bit 1 is italic.
    return (Big16(os2, 62) & 0x201) || (Big16(head, 44) & 2);
}

} // namespace

// One embedded subset, shared by all sizes of a face. A glyph gets the next free CID when it is
// first drawn; `glyphs`, `widths` and `texts` then grow by one entry together, so a CID indexes
// all three. `cidOf` is the way back from the face's glyph number to the CID.
struct PdfWriter::Face {
    QRawFont raw;
    int object = 0;                  // the font dictionary
    int index = 0;                   // its resource name is /F<index + 1>
    int lastPage = -1;               // the last page that uses it
    std::vector<quint16> cidOf;      // by glyph; glyph 0 is CID 0, 0 elsewhere: none yet
    QList<quint32> glyphs{0};        // by CID
    QList<double> widths;            // by CID, in thousandths of the em as the file holds them
    QList<QString> texts{QString()}; // by CID: what copying the glyph gives
    // Holds 0 for characters the face lacks, so that they are not looked up again.
    QHash<char32_t, quint32> glyphOfChar;
    QHash<quint32, char32_t> charOfGlyph;   // the whole character map, read when first needed
    bool charsRead = false;
    QRawFont units;                  // the face at one pixel per font unit
    double unitsPerEm = 1000;
};

PdfWriter::PdfWriter() = default;

// Covers a writer dropped before Finish: destroying a std::thread that is still joinable ends the
// program, and the thread uses the members of this object.
PdfWriter::~PdfWriter()
{
    StopWriting();
}

bool PdfWriter::Begin(const QString &path, const Page &page, const QString &title)
{
    m_page = page;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    // From here on the thread owns the file, until StopWriting has joined it; the other methods
    // reach it through Queue.
    m_open = true;
    m_thread = std::thread([this] { WriteQueued(); });
    // Object number 0 marks bytes written as they are, without obj and endobj around them. The
    // bytes above 0x7F in the second line tell other programs that the file is binary.
    Queue({0, "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"});
    // This must stay the first number taken: the trailer names the information dictionary as 1 0
    // R.
    const int info = NewObject();
    QByteArray dictionary = "<<\n/Producer (Mavrelon)\n";
    if (!title.isEmpty())
        dictionary += "/Title " + TextString(title) + '\n';
    dictionary += "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toLatin1()
        + "Z)\n>>\n";
    Queue({info, dictionary});
    // Reserved now because every page names its parent; the tree itself can be queued only in
    // Finish, when the pages are known.
    m_pages = NewObject();

    // One unit a twip, y down from the printable area's top left corner.
    m_header = "q 0.05 0 0 -0.05 ";
    // With a left and a top margin of 720 twips on a page 842 points high, the origin lands at 36,
    // 806 points.
    Number(m_header, page.areaLeftTwips / TwipsPerPoint);
    m_header += ' ';
    Number(m_header, page.heightPoints - page.areaTopTwips / TwipsPerPoint);
    m_header += " cm 0 J 0 g 0 G\n";
    m_content = m_header;
    // No real width equals -1, so the first line of the page writes its own.
    m_lineWidth = -1;
    return !m_failed;
}

// Each number taken needs an object queued under it, since the cross-reference table has an entry
// for every number up to the last.
int PdfWriter::NewObject()
{
    return ++m_lastObject;
}

// Blocks the caller while eight pieces are waiting. Pieces are written in the order they are
// queued.
void PdfWriter::Queue(Piece piece)
{
    std::unique_lock lock(m_mutex);
    // A few pages ahead at most, so that memory does not grow when the disk is slow.
    m_room.wait(lock, [this] { return m_queue.size() < 8; });
    m_queue.push_back(std::move(piece));
    m_ready.notify_one();
}

void PdfWriter::WriteQueued()
{
    for (;;) {
        Piece piece;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return !m_queue.empty() || m_closing; });
            // The wait ends with an empty queue only when closing, so everything queued before
            // StopWriting is still handled.
            if (m_queue.empty())
                return;
            // The piece is taken out under the lock but compressed and written without it, so that
            // drawing can go on meanwhile.
            piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_room.notify_one();
        }
        // After a failure the queue is still emptied; otherwise Queue would wait for room for
        // ever.
        if (m_failed)
            continue;
        if (piece.object > 0) {
            // Objects do not come in the order of their numbers: the page tree is number 2 but is
            // queued near the end. Gaps hold -1 until their object arrives.
            if (m_offsets.size() < size_t(piece.object))
                m_offsets.resize(piece.object, -1);
            m_offsets[piece.object - 1] = m_offset;
            Write(QByteArray::number(piece.object) + " 0 obj\n");
        }
        if (piece.deflate) {
            const QByteArray packed = Deflated(piece.bytes);
            Write("<< /Length " + QByteArray::number(packed.size()) + " /Filter /FlateDecode" + piece.extra
                  + " >>\nstream\n");
            Write(packed);
            // The line break before endstream is not part of the data and is not counted in
            // /Length.
            Write("\nendstream\n");
        } else {
            Write(piece.bytes);
        }
        if (piece.object > 0)
            Write("endobj\n");
    }
}

// Lets the thread finish the queue and waits for it. After the join the caller may read the
// offsets and use the file without a lock. A second call finds no joinable thread and returns.
void PdfWriter::StopWriting()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so that the thread cannot miss it between testing its condition and
        // going to sleep.
        m_closing = true;
        m_ready.notify_one();
    }
    m_thread.join();
}

// Runs on the writing thread, and on the caller's for the final table, after the join. The offset
// counts the bytes written so far, which makes it the position of the next object.
void PdfWriter::Write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size()) {
        m_error = m_file.errorString();
        m_failed = true;
        return;
    }
    m_offset += bytes.size();
}

const PdfWriter::Drawn &PdfWriter::DrawnOf(const QRawFont &raw)
{
    // Found by the font as given, size included, so the tables are read and compared only for a
    // font not seen before.
    for (const Drawn &known : m_drawn) {
        if (known.raw == raw)
            return known;
    }
    // What the engine was asked for is in its font's weight and style.
    Drawn drawn{raw, nullptr, raw.weight() > QFont::Medium && !FaceIsBold(raw),
                raw.style() != QFont::StyleNormal && !FaceIsItalic(raw)};
    // A face comes back at each size as a font of its own: they share one subset.
    const QByteArray head = raw.fontTable("head");
    for (const auto &face : m_faces) {
        // A face slanted by the font engine has slanted outlines: a subset of its own.
        if (face->raw.familyName() == raw.familyName() && face->raw.styleName() == raw.styleName()
            && face->raw.style() == raw.style() && face->raw.fontTable("head") == head
            && face->raw.unitsPerEm() == raw.unitsPerEm()) {
            drawn.face = face.get();
            break;
        }
    }
    // Only the number of the font dictionary is taken here; WriteFace queues the object once all
    // glyphs are known.
    if (!drawn.face) {
        auto face = std::make_unique<Face>();
        face->raw = raw;
        face->object = NewObject();
        face->index = int(m_faces.size());
        face->unitsPerEm = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 1000;
        face->units = raw;
        // At this size an advance comes in font units: 1024 of 2048 units per em gives a width of
        // 500.
        face->units.setPixelSize(face->unitsPerEm);
        QPointF advance;
        const quint32 missing = 0;
        face->units.advancesForGlyphIndexes(&missing, &advance, 1);
        // Fills the entry of CID 0, which `glyphs` and `texts` have from the start; without it
        // every later width would sit one CID too low.
        face->widths.append(AsWritten(advance.x() * 1000 / face->unitsPerEm, 3));
        // The pointer stays good when the vector grows, as the Face itself lies on the heap.
        drawn.face = face.get();
        m_faces.push_back(std::move(face));
    }
    m_drawn.push_back(std::move(drawn));
    return m_drawn.back();
}

void PdfWriter::Draw(const Glyphs &run)
{
    if (!m_open || run.count <= 0 || !run.face)
        return;
    const Drawn &drawn = DrawnOf(*run.face);
    Face &face = *drawn.face;
    // The number of finished pages is the index of the current one, so a face enters the page's
    // font list once, at its first run.
    if (face.lastPage != m_kids.size()) {
        face.lastPage = int(m_kids.size());
        m_pageFaces.append(face.index);
    }
    const double size = run.face->pixelSize();
    if (size <= 0)
        return;

    // Characters of the run by their glyphs, for the text copied from a glyph seen first here.
    auto textOf = [&](quint32 glyph) -> QString {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            char32_t c = run.text.at(i).unicode();
            qsizetype length = 1;
            // A surrogate pair is looked up as one character; a lone half goes by itself.
            if (QChar::isHighSurrogate(c) && i + 1 < run.text.size() && run.text.at(i + 1).isLowSurrogate()) {
                c = QChar::surrogateToUcs4(run.text.at(i), run.text.at(i + 1));
                length = 2;
            }
            auto known = face.glyphOfChar.constFind(c);
            if (known == face.glyphOfChar.constEnd()) {
                const QList<quint32> indexes = face.raw.glyphIndexesForString(run.text.mid(i, length).toString());
                known = face.glyphOfChar.insert(c, indexes.isEmpty() ? 0 : indexes.first());
            }
            // Glyph 0 stands for every character the face lacks, so it can tell nothing about the
            // text.
            if (known.value() == glyph && glyph != 0)
                return run.text.mid(i, length).toString();
            i += length - 1;
        }
        // A glyph the shaping substituted (a letter with its point as one form): the first
        // character the face maps to it.
        if (!face.charsRead) {
            face.charsRead = true;
            QString all;
            for (char16_t c = 0x20; c < 0xFFFE; ++c) {
                // Leaving the surrogates out keeps one glyph index per UTF-16 unit, so that index
                // k belongs to character k.
                if (c < 0xD800 || c >= 0xE000)
                    all += QChar(c);
            }
            const QList<quint32> indexes = face.raw.glyphIndexesForString(all);
            for (qsizetype k = 0; k < indexes.size() && k < all.size(); ++k) {
                // The lowest character wins where several share a glyph: a space rather than a
                // no-break space.
                if (indexes[k] != 0 && !face.charOfGlyph.contains(indexes[k]))
                    face.charOfGlyph.insert(indexes[k], all.at(k).unicode());
            }
        }
        const auto found = face.charOfGlyph.constFind(glyph);
        if (found == face.charOfGlyph.constEnd())
            return QString();
        const char32_t c = found.value();
        return QString::fromUcs4(&c, 1);
    };
    auto cidOf = [&](quint32 glyph) -> quint16 {
        if (glyph == 0)
            return 0;
        if (glyph >= face.cidOf.size())
            face.cidOf.resize(glyph + 1, 0);
        // The reference stays valid to the end because textOf does not touch `cidOf`.
        quint16 &cid = face.cidOf[glyph];
        // CIDs must fit in 16 bits. Once the subset is full, a new glyph keeps CID 0 and is drawn
        // as the missing glyph.
        if (cid == 0 && face.glyphs.size() < 0xFFFF) {
            cid = quint16(face.glyphs.size());
            face.glyphs.append(glyph);
            QPointF advance;
            face.units.advancesForGlyphIndexes(&glyph, &advance, 1);
            face.widths.append(AsWritten(advance.x() * 1000 / face.unitsPerEm, 3));
            face.texts.append(textOf(glyph));
        }
        return cid;
    };

    QByteArray &out = m_content;
    // Writes the run once, moved sideways by `shift`. It follows the position the reader reaches
    // from the widths in the file and writes a correction only where the layout differs by more
    // than Slack.
    auto pass = [&](double shift) {
        out += "BT /F";
        out += QByteArray::number(face.index + 1);
        out += ' ';
        Number(out, size);
        out += " Tf\n";
        bool inArray = false;
        double x = 0;   // where the reader puts the next glyph
        double y = 0;
        for (qsizetype n = 0; n < run.count; ++n) {
            // In the layout's order, which is the text's: a reader copies them so.
            const qsizetype i = n;
            const double gx = run.positions[i].x() + shift;
            const double gy = run.positions[i].y();
            const quint16 cid = cidOf(run.glyphs[i]);
            // TJ can move only along the line, so a change of height closes the array and sets a
            // new text matrix. Slack is far above the rounding of the written y, so glyphs on one
            // line stay in one array.
            if (!inArray || std::abs(gy - y) > Slack) {
                if (inArray)
                    out += "] TJ\n";
                // The page's y axis points down, so the -1 turns the glyphs upright again; the
                // third number leans them to the right.
                out += drawn.slanted ? "1 0 0.08745 -1 " : "1 0 0 -1 ";
                const double ax = AsWritten(gx);
                const double ay = AsWritten(gy);
                Number(out, ax);
                out += ' ';
                Number(out, ay);
                out += " Tm [";
                inArray = true;
                // The rounded value is kept, as that is where the reader starts.
                x = ax;
                y = ay;
            } else if (std::abs(gx - x) > Slack) {
                // A positive number moves the next glyph back, in thousandths of the size.
                const double adjust = AsWritten((x - gx) * 1000 / size, 3);
                // At size 200, a glyph due 2 twips further right gets -10, and x then grows by 10
                // * 200 / 1000 = 2.
                Number(out, adjust, 3);
                x -= adjust * size / 1000;
            }
            out += '<';
            Hex4(out, cid);
            out += '>';
            // The same rounded width as in /W, so that errors do not add up along the run: width
            // 500 at size 200 moves on by 100.
            x += face.widths[cid] * size / 1000;
        }
        if (inArray)
            out += "] TJ\n";
        out += "ET\n";
    };
    pass(0);
    if (drawn.emboldened) {
        // A second pass a little to the left thickens the strokes; it copies as nothing.
        out += "/Span << /ActualText () >> BDC\n";
        pass(-run.face->lineThickness() / 2);
        out += "EMC\n";
    }
}

void PdfWriter::Line(double x1, double y1, double x2, double y2, double width)
{
    if (!m_open)
        return;
    QByteArray &out = m_content;
    // The width lasts in the graphics state until it is changed or the page ends, so it is written
    // only when it differs.
    if (width != m_lineWidth) {
        Number(out, width);
        out += " w\n";
        m_lineWidth = width;
    }
    Number(out, x1);
    out += ' ';
    Number(out, y1);
    out += " m ";
    Number(out, x2);
    out += ' ';
    Number(out, y2);
    out += " l S\n";
}

void PdfWriter::Fill(const QPainterPath &path)
{
    if (!m_open || path.isEmpty())
        return;
    QByteArray &out = m_content;
    auto point = [&](const QPainterPath::Element &e) {
        Number(out, e.x);
        out += ' ';
        Number(out, e.y);
        out += ' ';
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            // Closes the subpath before the next one begins.
            if (i > 0)
                out += "h\n";
            point(e);
            out += "m\n";
            break;
        case QPainterPath::LineToElement:
            point(e);
            out += "l\n";
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic curve as three elements: this one with the first control point,
            // then two data elements with the second control point and the end. All three are used
            // up here.
            if (i + 2 < path.elementCount()) {
                point(e);
                point(path.elementAt(i + 1));
                point(path.elementAt(i + 2));
                out += "c\n";
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    // f fills by the nonzero winding rule, f* by the even-odd rule.
    out += path.fillRule() == Qt::WindingFill ? "h f\n" : "h f*\n";
}

void PdfWriter::FinishPage()
{
    // Matches the q at the start of the page header.
    m_content += "Q\n";
    const int contents = NewObject();
    Queue({contents, std::move(m_content), true});
    const int page = NewObject();
    QByteArray dictionary = "<< /Type /Page /Parent " + QByteArray::number(m_pages) + " 0 R /MediaBox [0 0 ";
    Number(dictionary, m_page.widthPoints);
    dictionary += ' ';
    Number(dictionary, m_page.heightPoints);
    dictionary += "]\n/Resources << /Font <<";
    // The names must be those Draw wrote after BT, /F with the index plus one.
    for (const int index : std::as_const(m_pageFaces))
        dictionary += " /F" + QByteArray::number(index + 1) + ' ' + QByteArray::number(m_faces[index]->object) + " 0 R";
    dictionary += " >> >>\n/Contents " + QByteArray::number(contents) + " 0 R >>\n";
    Queue({page, dictionary});
    // Also moves Draw on to the next page index, so each face is listed afresh there.
    m_kids.append(page);
    m_pageFaces.clear();
    m_content = m_header;
    m_lineWidth = -1;
}

// Ends the current page; the next is open at once, with the header as its content. Finish ends a
// page too, so three pages take two calls, and a call after the last page adds a blank one.
void PdfWriter::NewPage()
{
    if (m_open)
        FinishPage();
}

// Must come after the last page, since any Draw may still add glyphs. Queues five objects: the
// font dictionary under the number the pages already use, its descendant font, the descriptor, the
// font program and the map from CIDs to text.
void PdfWriter::WriteFace(Face &face)
{
    const EmbeddedFont font = BuildEmbeddedFont(face.raw, face.glyphs);
    const QByteArray name = SubsetTag(font.postScriptName, face.glyphs) + '+' + font.postScriptName;
    const int descendant = NewObject();
    const int descriptor = NewObject();
    const int program = NewObject();
    const int toUnicode = NewObject();

    Queue({face.object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                            + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant)
                            + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\n"});

    // The embedded program numbers its glyphs as the CIDs, hence the identity map. /W gives one
    // run of widths starting at CID 0.
    QByteArray widths = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
        + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity\n/W [0 [";
    for (qsizetype cid = 0; cid < face.widths.size(); ++cid) {
        if (cid % 16 == 15)
            widths += '\n';
        else if (cid)
            widths += ' ';
        Number(widths, face.widths[cid], 3);
    }
    widths += "]] >>\n";
    Queue({descendant, widths});

    // The flags are bits: a serif italic face gives 4 + 2 + 64 = 70.
    int flags = 4;   // symbolic: the glyphs are named by number, not by a standard encoding
    if (font.fixedPitch)
        flags |= 1;
    if (font.serif)
        flags |= 2;
    if (font.italic)
        flags |= 64;
    QByteArray described = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags)
        + " /FontBBox [";
    // /FontBBox wants left, lower, right, upper. The box has y up, so its top() is the smaller y,
    // the lower edge.
    Number(described, font.box.left(), 0);
    described += ' ';
    Number(described, font.box.top(), 0);
    described += ' ';
    Number(described, font.box.right(), 0);
    described += ' ';
    Number(described, font.box.bottom(), 0);
    described += "] /ItalicAngle ";
    Number(described, font.italicAngle, 2);
    described += " /Ascent ";
    Number(described, font.ascent, 0);
    described += " /Descent ";
    Number(described, font.descent, 0);
    described += " /CapHeight ";
    Number(described, font.capHeight, 0);
    described += " /StemV ";
    Number(described, font.stemV, 0);
    described += " /FontFile2 " + QByteArray::number(program) + " 0 R >>\n";
    Queue({descriptor, described});
    // /Length1 is the size before compression.
    Queue({program, font.program, true, " /Length1 " + QByteArray::number(font.program.size())});

    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    QList<qsizetype> mapped;
    // CID 0 has no text, and glyphs without a known character are left out.
    for (qsizetype cid = 1; cid < face.texts.size(); ++cid) {
        if (!face.texts[cid].isEmpty())
            mapped.append(cid);
    }
    // A bfchar section may hold at most 100 entries: 250 glyphs give sections of 100, 100 and 50.
    for (qsizetype from = 0; from < mapped.size(); from += 100) {
        const qsizetype count = std::min<qsizetype>(100, mapped.size() - from);
        map += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype k = from; k < from + count; ++k) {
            map += '<';
            // CID 5 standing for A gives <0005> <0041>.
            Hex4(map, unsigned(mapped[k]));
            map += "> <" + Utf16Hex(face.texts[mapped[k]]) + ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    Queue({toUnicode, map, true});
}

bool PdfWriter::Finish()
{
    if (!m_open)
        return false;
    FinishPage();
    for (const auto &face : m_faces)
        WriteFace(*face);

    QByteArray tree = "<< /Type /Pages /Count " + QByteArray::number(m_kids.size()) + " /Kids [";
    for (qsizetype i = 0; i < m_kids.size(); ++i) {
        tree += i % 10 == 9 ? '\n' : ' ';
        tree += QByteArray::number(m_kids[i]) + " 0 R";
    }
    tree += "] >>\n";
    Queue({m_pages, tree});
    const int catalog = NewObject();
    Queue({catalog, "<< /Type /Catalog /Pages " + QByteArray::number(m_pages) + " 0 R >>\n"});
    // Joins the thread first: the final offset and the table of offsets are complete only once the
    // queue is written.
    StopWriting();

    const qint64 xref = m_offset;
    m_offsets.resize(m_lastObject, -1);
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects.
    QByteArray table = "xref\n0 " + QByteArray::number(m_lastObject + 1) + "\n0000000000 65535 f \n";
    // Every entry must be exactly 20 bytes, with the space before the line break: offset 1234
    // gives 0000001234 00000 n.
    for (const qint64 offset : m_offsets)
        table += QByteArray::number(qMax<qint64>(offset, 0)).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + QByteArray::number(m_lastObject + 1) + " /Root " + QByteArray::number(catalog)
        + " 0 R /Info 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    if (!m_failed)
        Write(table);
    m_open = false;
    // Buffered data may fail to reach the disk only now or on closing, so both are checked. An
    // earlier error is kept, as it is the cause.
    if (!m_file.flush() && !m_failed) {
        m_failed = true;
        m_error = m_file.errorString();
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError && !m_failed) {
        m_failed = true;
        m_error = m_file.errorString();
    }
    return !m_failed;
}

} // namespace mavrelon::print
