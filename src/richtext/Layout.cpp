#include "Layout.h"

#include "Bidi.h"
#include "TextMeasure.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {

QString ContinuationSign()
{
    return u" …"_s;
}

namespace {

// A segment's runs joined, where each run starts in it, and where its lines may break:
// worked out once for both breaks of an extract that has to make room for its sign.
struct SegmentText final {
    QString text;
    QList<int> starts;
    std::vector<int> breaks;  // line boundaries after 0, in order; the last one at the end
    int scanned = 0;          // the boundaries are known up to here (all of them at the end)
    bool ready = false;
};

// An extract shows a few lines of what may be a long passage, and finding line boundaries
// costs the whole text: they are found in a leading stretch first, and only those well
// inside it are kept. The line-breaking rules look ahead no more than a few characters;
// the margin is far more. Text with characters whose breaks need a dictionary or a
// script's tailoring is always looked at whole.
constexpr int FirstStretch = 768;
constexpr int StretchMargin = 64;

bool BreaksByRulesAlone(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x0800 && !(u >= 0x2000 && u < 0x2070) && !(u >= 0xF000 && u < 0xF100))
            return false;
    }
    return true;
}

// The boundaries of text in [0, scanned), looking at its first `stretch` characters.
void FindBreaks(SegmentText &st, int stretch)
{
    const int size = int(st.text.size());
    stretch = std::min(stretch, size);
    const bool whole = stretch == size;
    const QString part = whole ? st.text : QString::fromRawData(st.text.constData(), stretch);
    const int keep = whole ? size : stretch - StretchMargin;
    st.breaks.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, part);
    for (int a = 0; a < size;) {
        int b = int(finder.toNextBoundary());
        if (b <= a || b > stretch)
            b = stretch;
        if (b > keep)
            break;
        st.breaks.push_back(b);
        a = b;
    }
    st.scanned = keep;
}

class Breaker final
{
public:
    Breaker(const Paragraph &p, const TextMeasure &m, double width, int maxLines, double reserve, bool rtl,
            bool placeRuns, std::vector<SegmentText> &segments)
        : m_p(p), m_m(m), m_width(width), m_maxLines(maxLines), m_reserve(reserve), m_avg(m.AverageLetterWidth()),
          m_rtl(rtl), m_placeRuns(placeRuns), m_segments(segments)
    {
        m_segments.resize(p.segments.size());
    }

    ParagraphLayout Break()
    {
        // Only placing the runs reads the levels.
        if (m_placeRuns)
            ResolveParagraph();
        for (int s = 0; s < m_p.segments.size() && !m_out.truncated; ++s)
            PlaceSegment(s);
        if (!m_out.truncated && (m_hasContent || m_out.lines.isEmpty()))
            FinishLine();
        if (!m_out.lines.isEmpty())
            m_out.lines.last().last = true;
        return m_out;
    }

private:
    double Units(double v) const
    {
        if (m_avg <= 0)
            return v;
        return std::ceil(v / m_avg - 1e-6) * m_avg;
    }

    double Limit() const
    {
        return m_out.lines.size() == m_maxLines - 1 ? m_width - m_reserve : m_width;
    }

    const SegmentText &Prepared(int s)
    {
        SegmentText &st = m_segments[s];
        if (st.ready)
            return st;
        st.ready = true;
        for (const Run &r : m_p.segments.at(s).runs) {
            st.starts.append(int(st.text.size()));
            st.text += r.text;
        }
        if (st.text.isEmpty())
            return st;
        const bool stretches = m_maxLines != INT_MAX && st.text.size() > FirstStretch + 2 * StretchMargin
            && BreaksByRulesAlone(st.text);
        FindBreaks(st, stretches ? FirstStretch : int(st.text.size()));
        return st;
    }

    // Whether segment s has a k-th line boundary, looking further into it if need be.
    bool HasBreak(int s, size_t k)
    {
        SegmentText &st = m_segments[s];
        while (k >= st.breaks.size() && st.scanned < st.text.size())
            FindBreaks(st, (st.scanned + StretchMargin) * 2);
        return k < st.breaks.size();
    }

    void PlaceSegment(int s)
    {
        const Segment &seg = m_p.segments.at(s);
        const SegmentText &prepared = Prepared(s);
        const QString &text = prepared.text;
        const QList<int> &starts = prepared.starts;
        if (text.isEmpty())
            return;
        const double column = seg.column * m_avg;
        m_column = column;
        if (m_hasContent) {
            // A label wider than the column: the value follows it after a blank.
            const double start = m_x <= column ? column : Units(m_x + m_m.Width(u" "_s, 0));
            if (start >= m_width - m_avg) {
                if (!NewLine())
                    return;
            } else {
                m_x = start;
            }
        } else {
            m_x = column;
            m_line.start = column;
        }
        m_segmentStart = true;

        int a = 0;
        for (size_t k = 0; HasBreak(s, k); ++k) {
            const int b = prepared.breaks[k];
            int trimEnd = b;
            while (trimEnd > a && text.at(trimEnd - 1).isSpace())
                --trimEnd;
            if (!m_hasContent && trimEnd == a) {
                a = b;  // blanks at the start of a line
                continue;
            }
            const double wTrim = Measure(seg, starts, text, a, trimEnd);
            if (m_hasContent && m_x + wTrim > Limit()) {
                if (!NewLine())
                    return;
                if (trimEnd == a) {
                    a = b;
                    continue;
                }
            }
            Append(s, seg, starts, text, a, b);
            a = b;
        }
    }

    // The characters [from, to) of a text that outlives the measuring, without a copy: a
    // paragraph is measured word by word.
    static QString Slice(const QString &text, int from, int to)
    {
        return QString::fromRawData(text.constData() + from, to - from);
    }

    // The first run that ends after position a: a segment of thousands of runs (a long
    // passage with many marked names) is not walked from its start for every word.
    static int FirstRunAfter(const QList<int> &starts, int a)
    {
        const auto it = std::upper_bound(starts.cbegin(), starts.cend(), a);
        return it == starts.cbegin() ? 0 : int(it - starts.cbegin()) - 1;
    }

    double Measure(const Segment &seg, const QList<int> &starts, const QString &text, int a, int b) const
    {
        double w = 0;
        for (int r = FirstRunAfter(starts, a); r < seg.runs.size() && starts[r] < b; ++r) {
            const int rs = starts[r];
            const int re = rs + int(seg.runs[r].text.size());
            const int from = std::max(a, rs), to = std::min(b, re);
            if (from < to)
                w += m_m.Width(Slice(text, from, to), seg.runs[r].style);
        }
        return w;
    }

    void Append(int s, const Segment &seg, const QList<int> &starts, const QString &text, int a, int b)
    {
        for (int r = FirstRunAfter(starts, a); r < seg.runs.size() && starts[r] < b; ++r) {
            const int rs = starts[r];
            const int re = rs + int(seg.runs[r].text.size());
            const int from = std::max(a, rs), to = std::min(b, re);
            if (from >= to)
                continue;
            const double w = m_m.Width(Slice(text, from, to), seg.runs[r].style);
            if (!m_line.pieces.isEmpty() && !m_segmentStart) {
                LinePiece &last = m_line.pieces.last();
                if (last.segment == s && last.run == r && last.end == from - rs) {
                    last.end = to - rs;
                    last.width += w;
                    m_x += w;
                    continue;
                }
            }
            LinePiece piece;
            piece.segment = s;
            piece.run = r;
            piece.begin = from - rs;
            piece.end = to - rs;
            piece.x = m_x;
            piece.width = w;
            piece.segmentStart = m_segmentStart;
            m_segmentStart = false;
            m_line.pieces.append(piece);
            m_x += w;
        }
        m_hasContent = true;
    }

    // False when the paragraph is cut here (an extract at its line limit).
    bool NewLine()
    {
        FinishLine();
        if (m_out.lines.size() >= m_maxLines) {
            m_out.truncated = true;
            return false;
        }
        m_x = m_column;
        m_line.start = m_column;
        m_segmentStart = true;
        return true;
    }

    void FinishLine()
    {
        // The blanks a line breaks at are not part of it.
        while (!m_line.pieces.isEmpty()) {
            LinePiece &last = m_line.pieces.last();
            const Run &run = m_p.segments[last.segment].runs[last.run];
            int end = last.end;
            while (end > last.begin && run.text.at(end - 1).isSpace())
                --end;
            if (end == last.begin) {
                m_line.pieces.removeLast();
                continue;
            }
            if (end != last.end) {
                last.end = end;
                // Only positions need the trimmed width, and the last line an extract can
                // show: whether the continuation sign fits is decided by where it ends.
                if (m_placeRuns || m_out.lines.size() + 1 >= m_maxLines)
                    last.width = m_m.Width(run.text.mid(last.begin, end - last.begin), run.style);
            }
            break;
        }
        double ascent = 0, descent = 0;
        for (const LinePiece &piece : std::as_const(m_line.pieces)) {
            const int style = m_p.segments[piece.segment].runs[piece.run].style;
            ascent = std::max(ascent, m_m.Ascent(style));
            descent = std::max(descent, m_m.Descent(style));
        }
        if (m_line.pieces.isEmpty()) {
            ascent = m_m.Ascent(0);
            descent = m_m.Descent(0);
        }
        m_line.ascent = ascent;
        m_line.descent = descent;
        m_line.end = m_line.pieces.isEmpty() ? m_line.start : m_line.pieces.last().x + m_line.pieces.last().width;
        if (m_placeRuns)
            OrderLine(m_line);
        m_out.lines.append(m_line);
        m_line = LayoutLine();
        m_hasContent = false;
    }

    // The levels are resolved over the whole paragraph, never per line: where a line
    // breaks changes nothing in the direction of its characters.
    void ResolveParagraph()
    {
        int size = 0;
        m_flat = true;
        for (qsizetype s = 0; s < m_p.segments.size(); ++s) {
            size += s > 0 ? 1 : 0;
            QList<int> starts;
            for (const Run &r : m_p.segments[s].runs) {
                starts.append(size);
                size += int(r.text.size());
                m_flat = m_flat && !HasOtherDirection(r.text, m_rtl);
            }
            m_out.offsets.append(starts);
        }
        if (m_flat) {
            m_out.levels = QByteArray(size, char(m_rtl ? 1 : 0));
            return;
        }
        QString text;
        text.reserve(size);
        for (qsizetype s = 0; s < m_p.segments.size(); ++s) {
            if (s > 0)
                text += u'\t';
            for (const Run &r : m_p.segments[s].runs)
                text += r.text;
        }
        m_out.levels = ResolveLevels(text, m_rtl);
    }

    QString Text(const LinePiece &piece, int begin, int end) const
    {
        return m_p.segments[piece.segment].runs[piece.run].text.mid(begin, end - begin);
    }

    QByteArray Levels(const LinePiece &piece, int begin, int end) const
    {
        return m_out.levels.mid(m_out.offsets[piece.segment][piece.run] + begin, end - begin);
    }

    // The line's runs: each piece cut where its level changes, the cuts put in display
    // order (rule L2), and a piece kept whole where it is drawn so right on its own, so
    // that a line that needs no cut is written as before.
    void OrderLine(LayoutLine &line) const
    {
        line.runs.clear();
        // The common line: every character at the paragraph's level, so its pieces show
        // in reading order, each drawn whole in the paragraph's direction.
        const char base = m_rtl ? 1 : 0;
        bool flat = true;
        for (qsizetype k = 0; k < line.pieces.size() && flat && !m_flat; ++k) {
            const LinePiece &piece = line.pieces[k];
            const int at = m_out.offsets[piece.segment][piece.run];
            for (int i = piece.begin; i < piece.end && flat; ++i)
                flat = m_out.levels.at(at + i) == base;
        }
        if (flat) {
            for (qsizetype k = 0; k < line.pieces.size(); ++k) {
                const LinePiece &piece = line.pieces[k];
                line.runs.append(LineRun{int(k), piece.begin, piece.end, piece.x, piece.width, m_rtl, piece.segmentStart});
            }
            return;
        }
        for (qsizetype first = 0; first < line.pieces.size();) {
            // One segment's pieces: the tab between segments keeps its place.
            qsizetype last = first + 1;
            while (last < line.pieces.size() && line.pieces[last].segment == line.pieces[first].segment)
                ++last;
            QList<LineRun> cuts;
            QList<int> levels;
            for (qsizetype k = first; k < last; ++k) {
                const LinePiece &piece = line.pieces[k];
                const QByteArray l = Levels(piece, piece.begin, piece.end);
                for (int a = 0; a < l.size();) {
                    int b = a + 1;
                    while (b < l.size() && l.at(b) == l.at(a))
                        ++b;
                    LineRun cut;
                    cut.piece = int(k);
                    cut.begin = piece.begin + a;
                    cut.end = piece.begin + b;
                    cuts.append(cut);
                    levels.append(l.at(a));
                    a = b;
                }
            }
            const QList<int> order = OrderFromStartEdge(levels, m_rtl);
            QList<int> place(order.size());
            for (qsizetype i = 0; i < order.size(); ++i)
                place[order[i]] = int(i);
            QList<bool> whole(last - first, false);
            for (qsizetype k = first; k < last; ++k) {
                int lo = INT_MAX, hi = -1, count = 0;
                for (qsizetype c = 0; c < cuts.size(); ++c) {
                    if (cuts[c].piece == k) {
                        lo = std::min(lo, place[c]);
                        hi = std::max(hi, place[c]);
                        ++count;
                    }
                }
                const LinePiece &piece = line.pieces[k];
                const QString text = Text(piece, piece.begin, piece.end);
                whole[k - first] = hi - lo + 1 == count
                    && DrawsAsLevels(text, Levels(piece, piece.begin, piece.end), DrawsRightToLeft(text, m_rtl));
            }
            double x = line.pieces[first].x;
            QList<bool> emitted(last - first, false);
            bool firstRun = true;
            for (int c : order) {
                const LineRun &cut = cuts[c];
                const LinePiece &piece = line.pieces[cut.piece];
                const int k = cut.piece - int(first);
                LineRun run = cut;
                if (whole[k]) {
                    if (emitted[k])
                        continue;
                    emitted[k] = true;
                    run.begin = piece.begin;
                    run.end = piece.end;
                    run.width = piece.width;
                }
                const int style = m_p.segments[piece.segment].runs[piece.run].style;
                const QString text = Text(piece, run.begin, run.end);
                QList<LineRun> parts{run};
                if (!whole[k] && !DrawsAsLevels(text, Levels(piece, run.begin, run.end), DrawsRightToLeft(text, m_rtl)))
                    parts = Clusters(run, text);  // neutrals and digits that take the other direction here
                // A cut of one level shows its characters in one direction: from the start
                // edge, the last first when that direction is not the paragraph's.
                if ((levels[c] % 2 == 1) != m_rtl)
                    std::reverse(parts.begin(), parts.end());
                for (LineRun &part : parts) {
                    const QString partText = Text(piece, part.begin, part.end);
                    if (!whole[k])
                        part.width = m_m.Width(partText, style);
                    part.x = x;
                    part.rightToLeft = DrawsRightToLeft(partText, m_rtl);
                    part.segmentStart = firstRun && line.pieces[first].segmentStart;
                    firstRun = false;
                    x += part.width;
                    line.runs.append(part);
                }
            }
            first = last;
        }
    }

    // A run cut into its characters (with their marks).
    static QList<LineRun> Clusters(const LineRun &run, const QString &text)
    {
        QList<LineRun> parts;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        int a = 0;
        while (a < text.size()) {
            int b = int(finder.toNextBoundary());
            if (b <= a)
                b = int(text.size());
            LineRun part = run;
            part.begin = run.begin + a;
            part.end = run.begin + b;
            parts.append(part);
            a = b;
        }
        return parts;
    }

    const Paragraph &m_p;
    const TextMeasure &m_m;
    const double m_width;
    const int m_maxLines;
    const double m_reserve;
    const double m_avg;
    const bool m_rtl;
    const bool m_placeRuns;
    std::vector<SegmentText> &m_segments;
    bool m_flat = true;  // the whole paragraph at the paragraph level
    ParagraphLayout m_out;
    LayoutLine m_line;
    double m_x = 0;
    double m_column = 0;
    bool m_hasContent = false;
    bool m_segmentStart = true;
};

int MaxLines(const Paragraph &p, const LayoutOptions &options)
{
    if (!options.limitExtracts || !p.extract || options.extractLines >= 32000)
        return INT_MAX;
    return std::max(1, options.extractLines);
}

} // namespace

bool ShowsAllAtAnyWidth(const Paragraph &paragraph, const LayoutOptions &options)
{
    if (MaxLines(paragraph, options) != INT_MAX)
        return false;
    // The segments with text, in order: a segment's runs are joined before it is broken.
    const QChar *lastEnd = nullptr;  // the last character of the segment before, if any
    for (const Segment &seg : paragraph.segments) {
        const QChar *first = nullptr, *last = nullptr;
        for (const Run &run : seg.runs) {
            if (run.text.isEmpty())
                continue;
            if (!first)
                first = run.text.constData();
            last = run.text.constData() + run.text.size() - 1;
        }
        if (!first)
            continue;
        if (first->isSpace() || (lastEnd && lastEnd->isSpace()))
            return false;
        lastEnd = last;
    }
    return true;
}

ParagraphLayout LayoutParagraph(const Paragraph &paragraph, const Document &doc, const TextMeasure &measure,
                                const LayoutOptions &options)
{
    const int maxLines = MaxLines(paragraph, options);
    const bool rtl = doc.header.rightToLeft;
    std::vector<SegmentText> segments;
    auto breakWith = [&](double reserve) {
        return Breaker(paragraph, measure, options.width, maxLines, reserve, rtl, options.placeRuns, segments).Break();
    };
    ParagraphLayout out = breakWith(0);
    if (out.truncated) {
        const double sign = measure.Width(ContinuationSign(), 0);
        if (out.lines.last().end + sign > options.width)
            out = breakWith(sign);
    }
    double y = 0;
    for (LayoutLine &line : out.lines) {
        line.y = y;
        y += line.Height();
    }
    out.height = y + measure.Points(doc.header.paragraphSpace);
    out.valid = true;
    return out;
}

DocumentLayout::DocumentLayout(const Document &doc, const TextMeasure &measure, const LayoutOptions &options)
    : m_doc(doc), m_measure(measure), m_options(options)
{
    m_paragraphs.resize(doc.paragraphs.size());
    m_heights.reserve(doc.paragraphs.size());
    for (const Paragraph &p : doc.paragraphs)
        m_heights.push_back(Estimate(p));
}

double DocumentLayout::Estimate(const Paragraph &p) const
{
    const double lineHeight = m_measure.Ascent(0) + m_measure.Descent(0);
    const double charWidth = std::max(1.0, m_measure.AverageLetterWidth() * 0.85);
    double lines = 0;
    bool first = true;
    for (const Segment &seg : p.segments) {
        qsizetype chars = 0;
        for (const Run &r : seg.runs)
            chars += r.text.size();
        if (chars == 0)
            continue;
        const double avail = std::max(charWidth, m_options.width - seg.column * m_measure.AverageLetterWidth());
        const double n = std::max(1.0, std::ceil(chars * charWidth / avail));
        lines += first ? n : n - 1;  // a segment starts on the line before it
        first = false;
    }
    lines = std::max(1.0, lines);
    const int maxLines = MaxLines(p, m_options);
    if (maxLines != INT_MAX)
        lines = std::min<double>(lines, maxLines);
    return lines * lineHeight + m_measure.Points(m_doc.header.paragraphSpace);
}

const ParagraphLayout &DocumentLayout::At(int paragraph)
{
    ParagraphLayout &slot = m_paragraphs[paragraph];
    if (!slot.valid) {
        slot = LayoutParagraph(m_doc.paragraphs.at(paragraph), m_doc, m_measure, m_options);
        if (slot.height != m_heights[paragraph]) {
            m_heights[paragraph] = slot.height;
            m_topsDirty = true;
        }
    }
    return slot;
}

void DocumentLayout::LayoutAll()
{
    for (int i = 0; i < Count(); ++i)
        At(i);
}

void DocumentLayout::UpdateTops()
{
    if (!m_topsDirty)
        return;
    m_tops.resize(m_heights.size() + 1);
    double y = 0;
    for (size_t i = 0; i < m_heights.size(); ++i) {
        m_tops[i] = y;
        y += m_heights[i];
    }
    m_tops[m_heights.size()] = y;
    m_topsDirty = false;
}

double DocumentLayout::Top(int paragraph)
{
    UpdateTops();
    return m_tops[std::clamp<size_t>(size_t(std::max(0, paragraph)), 0, m_heights.size())];
}

double DocumentLayout::Height(int paragraph) const
{
    return m_heights[paragraph];
}

double DocumentLayout::TotalHeight()
{
    UpdateTops();
    return m_tops.back();
}

int DocumentLayout::ParagraphAt(double y)
{
    if (m_heights.empty())
        return -1;
    UpdateTops();
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, Count() - 1);
}

} // namespace mavrelon::richtext
