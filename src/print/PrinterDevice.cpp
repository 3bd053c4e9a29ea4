/*
 * Keeps the print position, font and pending line on behalf of a concrete device, and turns
 * printing calls into that device's drawing hooks. Print queues texts, and FinishLine draws them
 * once the line ends, the next text has another y, or the page or document closes. A trace gets
 * each operation at the call, so its order is call order, while a ruled line reaches the device at
 * once, even ahead of texts still queued.
 */
#include "PrinterDevice.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mavrelon::print {
namespace {

// Doubling the backslash keeps a real tab (\t) distinct from a typed backslash and t (\\t); a raw
// tab or line break would split the trace line.
QString Escaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += u"\\\\"_s; break;
        case u'\t': out += u"\\t"_s; break;
        case u'\r': out += u"\\r"_s; break;
        case u'\n': out += u"\\n"_s; break;
        default: out += c;
        }
    }
    return out;
}

QChar Flag(bool on)
{
    return on ? u'1' : u'0';
}

} // namespace

QString FormatTwips(double value)
{
    QString s = QString::number(value, 'f', 3);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative such as -0.0004 is formatted as "-0.000" and stripped to "-0", so the sign
    // goes here.
    if (s == u"-0")
        s = u"0"_s;
    return s;
}

QString FormatOperation(const Operation &op)
{
    switch (op.kind) {
    case Operation::Text:
        return QStringList{u"text"_s,
                           FormatTwips(op.x),
                           FormatTwips(op.y),
                           op.rightToLeft ? u"rtl"_s : u"ltr"_s,
                           op.endLine ? u"end"_s : u"stay"_s,
                           Escaped(op.font.face),
                           QString::number(op.font.size),
                           QString() + Flag(op.font.bold) + Flag(op.font.italic) + Flag(op.font.underline),
                           QString::number(op.font.charset),
                           Escaped(op.text)}
            .join(u'\t');
    case Operation::Line:
        return QStringList{u"line"_s, FormatTwips(op.x), FormatTwips(op.y), FormatTwips(op.x2),
                           FormatTwips(op.y2), FormatTwips(op.thickness)}
            .join(u'\t');
    case Operation::Page:
        return u"page"_s;
    case Operation::End:
        return u"end"_s;
    }
    return {};
}

void PrinterDevice::SetFontCharset(qint32 charset)
{
    if (m_font.charset == charset)
        return;
    m_font.charset = charset;
    FontChanged();
}

void PrinterDevice::SetFontName(const QString &face)
{
    if (m_font.face == face)
        return;
    m_font.face = face;
    FontChanged();
}

void PrinterDevice::SetFontSize(qint32 points)
{
    // Limited before the comparison, so asking for too large a size twice reports one change. Zero
    // and negative sizes pass through.
    points = qMin(points, settings::MaxFontSize);
    if (m_font.size == points)
        return;
    m_font.size = points;
    FontChanged();
}

void PrinterDevice::SetFontBold(bool on)
{
    if (m_font.bold == on)
        return;
    m_font.bold = on;
    FontChanged();
}

void PrinterDevice::SetFontItalic(bool on)
{
    if (m_font.italic == on)
        return;
    m_font.italic = on;
    FontChanged();
}

void PrinterDevice::SetFontUnderline(bool on)
{
    if (m_font.underline == on)
        return;
    m_font.underline = on;
    FontChanged();
}

// A device builds its font again on every change; the engine sets the same style over
// and over, one field at a time.
void PrinterDevice::SetFont(const settings::FontStyle &style)
{
    settings::FontStyle font = style;
    font.size = qMin(font.size, settings::MaxFontSize);
    if (m_font == font)
        return;
    m_font = font;
    FontChanged();
}

void PrinterDevice::Print(const QString &text, LineEnd end)
{
    Operation op;
    op.kind = Operation::Text;
    op.x = m_x;
    op.y = m_y;
    op.rightToLeft = m_rightToLeft;
    op.endLine = end == EndLine;
    op.font = m_font;
    op.text = text;
    // Recorded before the position moves, and for empty text too, which draws nothing but can
    // still end the line.
    Record(op);

    if (!text.isEmpty()) {
        // SetCurrentY may have moved the position with texts still queued; FinishLine needs them
        // all to share one top.
        if (!m_line.isEmpty() && m_line.last().y != m_y)
            FinishLine();
        m_line.append(PlacedText{text, m_x, m_y, m_rightToLeft, m_font});
    }
    if (end == EndLine) {
        FinishLine();
        m_x = 0;
        // The font current now decides the step, even if a larger one was used earlier on the
        // line.
        m_y += LineHeight();
    } else {
        m_x += TextWidth(text);
    }
}

void PrinterDevice::Line(double x1, double y1, double x2, double y2)
{
    Operation op;
    op.kind = Operation::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.thickness = m_drawWidth;
    Record(op);
    DrawLine(x1, y1, x2, y2);
}

void PrinterDevice::NewPage()
{
    Operation op;
    op.kind = Operation::Page;
    Record(op);
    // Queued texts belong to the old page, so they are drawn before the device leaves it.
    FinishLine();
    StartNewPage();
    m_x = 0;
    m_y = 0;
}

bool PrinterDevice::EndDoc()
{
    Operation op;
    op.kind = Operation::End;
    Record(op);
    FinishLine();
    return FinishDocument();
}

void PrinterDevice::FinishLine()
{
    if (m_line.isEmpty())
        return;
    double ascent = 0;
    for (const PlacedText &t : std::as_const(m_line))
        ascent = std::max(ascent, Ascent(t.font));
    // With a top of 1000 and ascents of 180 and 240, both texts get baseline 1240.
    const double baseline = m_line.first().y + ascent;
    for (const PlacedText &t : std::as_const(m_line))
        DrawText(t, baseline);
    // Emptied so that a later call cannot draw these texts again.
    m_line.clear();
}

void PrinterDevice::Record(const Operation &op)
{
    if (m_trace)
        m_trace->append(op);
}

} // namespace mavrelon::print
