/*
 * Draws a laid-out document on a QPainter and keeps the shaped text of the lines it has drawn.
 * Paint turns a document position into the paragraphs that meet the area, draws the selection and
 * the hairlines, and hands each paragraph to PaintParagraph, which gets the shaped runs of its
 * visible lines from Groups. Positions along a line are offsets from the start edge and become
 * painter coordinates only when drawn. The cache knows a line by paragraph and line index alone,
 * so Clear must follow a change of document, styles, fonts or layout.
 */
#include "DocumentPainter.h"

#include "FontResolver.h"
#include "TextMeasure.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

const QColor SelectionFill(0xe8, 0xf0, 0xfd);
const QColor SelectionEdge(0x3b, 0x6e, 0xd8);
const QColor MarkedColor(0xc6, 0x28, 0x28);
const QColor ShownColor(0x2e, 0x7d, 0x32);
const QColor SignColor(0x75, 0x75, 0x75);
const QColor RuleColor(0xe3, 0xe3, 0xe3);

constexpr QChar LeftToRightOverride = QChar(char16_t(0x202D));

} // namespace

// Only references are kept, so the document, the styles and the measure must outlive the painter.
DocumentPainter::DocumentPainter(const Document &doc, const ViewStyles &styles, const ScreenMeasure &measure)
    : m_doc(doc), m_styles(styles), m_measure(measure)
{
}

// Defined here because the cache owns QTextLayout objects, a type the header only declares;
// destroying them needs the complete type.
DocumentPainter::~DocumentPainter() = default;

void DocumentPainter::Clear()
{
    m_cache.clear();
}

void DocumentPainter::SetVisualOrder(bool visual)
{
    // The two orders split a line differently (whole pieces or runs) and place it differently, so
    // shaped lines of one cannot serve the other.
    if (visual != m_visualOrder)
        m_cache.clear();
    m_visualOrder = visual;
}

void DocumentPainter::SetPageColor(const QColor &color)
{
    // Whether a run's background is painted is settled when the run is shaped, by comparing it
    // with the page colour, so a new colour makes the kept formats stale.
    if (color != m_page)
        m_cache.clear();
    m_page = color;
}

double DocumentPainter::NumberEnd(const ParagraphLayout &pl)
{
    return pl.lines.isEmpty() ? 0 : pl.lines.first().end;
}

// Text in display order reads left to right across the pieces of a segment, which stands
// at its column: on a right-to-left line the last piece is the one nearest the start edge.
double DocumentPainter::VisualX(const LayoutLine &line, int piece, bool rtl)
{
    const LinePiece &p = line.pieces[piece];
    if (!rtl)
        return p.x;
    int first = piece, last = piece;
    while (first > 0 && line.pieces[first - 1].segment == p.segment)
        --first;
    while (last + 1 < line.pieces.size() && line.pieces[last + 1].segment == p.segment)
        ++last;
    double after = 0;
    for (int k = piece + 1; k <= last; ++k)
        after += line.pieces[k].width;
    return line.pieces[first].x + after;
}

// The reference returned holds until the cache is next emptied, which a later call may do; use it
// before asking for another line.
std::vector<DocumentPainter::Group> &DocumentPainter::Groups(int paragraph, const ParagraphLayout &pl, int l)
{
    const qint64 key = (qint64(paragraph) << 32) | quint32(l);
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return it->second;
    // A few screens of lines.
    if (m_cache.size() > 4000)
        m_cache.clear();
    std::vector<Group> groups;
    const Paragraph &p = m_doc.paragraphs.at(paragraph);
    const bool rtl = m_doc.header.rightToLeft;
    // Each run is shaped on its own in its own direction, where the layout put it: the
    // order is the paragraph's, resolved once, not what shaping a line alone would give.
    // Text already in display order is drawn piece by piece without reordering.
    {
        const LayoutLine &line = pl.lines.at(l);
        const qsizetype count = m_visualOrder ? line.pieces.size() : line.runs.size();
        for (qsizetype i = 0; i < count; ++i) {
            const LinePiece &piece = line.pieces[m_visualOrder ? int(i) : line.runs[i].piece];
            const int begin = m_visualOrder ? piece.begin : line.runs[i].begin;
            const int end = m_visualOrder ? piece.end : line.runs[i].end;
            const Run &run = p.segments[piece.segment].runs[piece.run];
            // The bounds count characters of the stored run, so the stretch is cut before
            // DrawableText changes it.
            QString text = DrawableText(run.text.mid(begin, end - begin));
            if (m_visualOrder)
                text.prepend(LeftToRightOverride);
            QTextCharFormat format;
            format.setFont(m_measure.Font(run.style));
            // A colour number out of range takes the nearest pair instead of reading past the
            // array.
            const ColorPair &cp = m_styles.colors[std::clamp(run.color, 0, ColorCount - 1)];
            format.setForeground(cp.fore);
            if (cp.back.isValid() && cp.back != m_page)
                format.setBackground(cp.back);
            auto layout = std::make_unique<QTextLayout>(text, m_measure.Font(run.style));
            // The format's length is taken after the override is prepended, so it reaches the last
            // character.
            layout->setFormats({{0, int(text.size()), format}});
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            const bool runRtl = m_visualOrder ? false : line.runs[i].rightToLeft;
            option.setTextDirection(runRtl ? Qt::RightToLeft : Qt::LeftToRight);
            // AlignAbsolute keeps left and right as they are; without it Qt would swap them for a
            // run drawn right to left.
            option.setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
            layout->setTextOption(option);
            // Qt otherwise drops most of the shaping at endLayout and would repeat it at each
            // draw.
            layout->setCacheEnabled(true);
            layout->beginLayout();
            QTextLine tl = layout->createLine();
            if (tl.isValid())
                tl.setLineWidth(1e5);
            layout->endLayout();
            groups.push_back(Group{std::move(layout), int(l), m_visualOrder ? VisualX(line, int(i), rtl) : line.runs[i].x});
        }
    }
    return m_cache.emplace(key, std::move(groups)).first->second;
}

void DocumentPainter::Paint(QPainter &painter, DocumentLayout &layout, const QRectF &area, double top,
                            const PaintState &state)
{
    if (layout.Count() == 0)
        return;
    // PaintParagraph leaves its own font, pen and brush set; the restore at the end gives the
    // caller's back.
    painter.save();
    painter.setClipRect(area);
    const double bottom = top + area.height();
    const int first = layout.ParagraphAt(top);

    // The selected source: a light fill with a bar at the start edge.
    if (state.selected >= 0 && state.selected < m_doc.sources.size()) {
        const SourceInfo &s = m_doc.sources.at(state.selected);
        // The result is not used: each paragraph of the source is asked for before the Top values
        // that bound the fill are read.
        for (int i = s.firstParagraph; i < s.firstParagraph + s.paragraphCount; ++i)
            layout.At(i);
        const double y0 = layout.Top(s.firstParagraph) - top + area.top();
        const double y1 = layout.Top(s.firstParagraph + s.paragraphCount) - top + area.top();
        // The fill starts 2 above the source and ends 2 above the next one. With the next source
        // at 100 it ends at 98, and that source's hairline, drawn later, covers 97 to 98.
        const QRectF block(area.left() - 6, y0 - 2, area.width() + 12, y1 - y0);
        painter.fillRect(block, SelectionFill);
        const double barX = m_doc.header.rightToLeft ? block.right() - 3 : block.left();
        painter.fillRect(QRectF(barX, block.top(), 3, block.height()), SelectionEdge);
    }

    for (int i = first; i < layout.Count(); ++i) {
        const ParagraphLayout &pl = layout.At(i);
        const double y = layout.Top(i);
        if (y >= bottom)
            break;
        const Paragraph &p = m_doc.paragraphs.at(i);
        // A hairline between sources.
        if (p.numberLine && p.source > 0) {
            painter.fillRect(QRectF(area.left(), y - top + area.top() - 3, area.width(), 1), RuleColor);
        }
        PaintParagraph(painter, i, pl, area, y - top + area.top(), state);
    }
    painter.restore();
}

void DocumentPainter::PaintParagraph(QPainter &painter, int paragraph, const ParagraphLayout &pl, const QRectF &area,
                                     double y, const PaintState &state)
{
    const bool rtl = m_doc.header.rightToLeft;
    auto edgeX = [&](double offset, double width) {
        // The left of a text `width` wide whose start is `offset` from the start edge.
        return rtl ? area.right() - offset - width : area.left() + offset;
    };
    // Only the lines that meet the area are shaped and drawn; lines run down in order.
    const double clipTop = area.top() - y, clipBottom = area.bottom() - y;
    auto firstVisible = std::partition_point(pl.lines.cbegin(), pl.lines.cend(), [clipTop](const LayoutLine &line) {
        return line.y + line.Height() < clipTop;
    });
    for (auto it = firstVisible; it != pl.lines.cend() && it->y <= clipBottom; ++it) {
        const LayoutLine &line = *it;
        for (Group &g : Groups(paragraph, pl, int(it - pl.lines.cbegin()))) {
            QTextLine tl = g.layout->lineAt(0);
            if (!tl.isValid())
                continue;
            const double baseline = y + line.y + line.ascent;
            // The line is 1e5 wide with its text aligned right, so its left goes far off the area:
            // right edge 600 and x 50 give -99450, and the text ends at 550.
            const double left = rtl ? area.right() - g.x - tl.width() : area.left() + g.x;
            // Runs of different fonts share the line's baseline: each is raised by its own ascent.
            g.layout->draw(&painter, QPointF(left, baseline - tl.ascent()));
        }
    }
    const Paragraph &p = m_doc.paragraphs.at(paragraph);
    if (pl.truncated && !pl.lines.isEmpty()) {
        const LayoutLine &line = pl.lines.last();
        const QString sign = ContinuationSign();
        const double w = m_measure.Width(sign, 0);
        painter.setFont(m_measure.Font(0));
        painter.setPen(SignColor);
        painter.drawText(QPointF(edgeX(line.end, w), y + line.y + line.ascent), sign);
    }
    if (p.numberLine && p.source >= 0 && !pl.lines.isEmpty()) {
        const LayoutLine &line = pl.lines.first();
        double offset = line.end + m_measure.AverageLetterWidth() * 2;
        QFont font = m_measure.Font(0);
        font.setBold(true);
        const QFontMetricsF fm(font);
        painter.setFont(font);
        // Each label moves offset on for the next. With an average letter of 6 and a line end of
        // 40, the first starts at 52; if it is 50 wide, the second starts at 52 + 50 + 12 = 114,
        // leaving 4 between their boxes.
        auto label = [&](const QString &text, const QColor &color) {
            const double w = fm.horizontalAdvance(text);
            const double x = edgeX(offset, w);
            const double base = y + line.y + line.ascent;
            QRectF box(x - 4, base - fm.ascent() - 1, w + 8, fm.height() + 2);
            painter.setPen(Qt::NoPen);
            QColor fill = color;
            fill.setAlpha(28);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(color);
            painter.drawText(QPointF(x, base), text);
            offset += w + m_measure.AverageLetterWidth() * 2;
        };
        // A null set means no label of that kind.
        if (state.marked && state.marked->contains(p.source))
            label(state.markedLabel, MarkedColor);
        if (state.shown && state.shown->contains(p.source))
            label(state.shownLabel, ShownColor);
    }
}

} // namespace mavrelon::richtext
