#include "Exports.h"

#include "FontResolver.h"
#include "Layout.h"
#include "TextMeasure.h"
#include "core/Codec1255.h"

#include <QList>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

const QString CrLf = u"\r\n"_s;

bool Included(const Document &doc, int paragraph, const ExportRequest &r)
{
    const int source = doc.paragraphs.at(paragraph).source;
    return !r.markedOnly || source < 0 || r.marked.contains(source);
}

// A stretch of one run as a paragraph shows it.
struct Chunk final {
    int segment = 0;
    int run = 0;
    QString text;  // drawable: legacy-layout characters decoded
};

// What a laid-out paragraph shows, in reading order: for each segment the source's own
// characters from where its first line piece begins to where its last one ends, so that
// a soft line break adds nothing and takes nothing away. Blanks where a line was broken
// at the paragraph's start or end are left out, as the view shows them.
QList<Chunk> Chunks(const Paragraph &p, const ParagraphLayout &pl)
{
    struct Span {
        int firstRun = -1, begin = 0, lastRun = -1, end = 0;
    };
    QList<Span> spans(p.segments.size());
    for (const LayoutLine &line : pl.lines) {
        for (const LinePiece &piece : line.pieces) {
            Span &span = spans[piece.segment];
            if (span.firstRun < 0) {
                span.firstRun = piece.run;
                span.begin = piece.begin;
            }
            span.lastRun = piece.run;
            span.end = piece.end;
        }
    }
    QList<Chunk> chunks;
    for (int s = 0; s < spans.size(); ++s) {
        const Span &span = spans[s];
        for (int r = span.firstRun; r >= 0 && r <= span.lastRun; ++r) {
            const QString &text = p.segments[s].runs[r].text;
            const int from = r == span.firstRun ? span.begin : 0;
            const int to = r == span.lastRun ? span.end : int(text.size());
            if (from < to)
                chunks.append(Chunk{s, r, DrawableText(text.mid(from, to - from))});
        }
    }
    return chunks;
}

// Whether a blank line goes before this paragraph: it numbers a source and an earlier
// source has been written. Keeps the last source written in *lastSource.
bool OpensNextSource(const Paragraph &p, int *lastSource)
{
    const bool gap = p.numberLine && *lastSource >= 0;
    if (p.source >= 0)
        *lastSource = p.source;
    return gap;
}

// The text exports read only which characters each paragraph shows; the print text
// also places the runs of every line.
LayoutOptions Options(const ExportRequest &r, double width, bool placeRuns = false)
{
    LayoutOptions o;
    o.width = width;
    o.placeRuns = placeRuns;
    o.extractLines = r.extractLines;
    o.limitExtracts = r.limitExtracts;
    return o;
}

// What one paragraph shows, as the text exports write it.
struct Shown final {
    QList<Chunk> chunks;
    bool truncated = false;
};

Shown ShowParagraph(const Document &doc, int paragraph, const TextMeasure &measure, const LayoutOptions &options)
{
    const Paragraph &p = doc.paragraphs.at(paragraph);
    const ParagraphLayout pl = LayoutParagraph(p, doc, measure, options);
    return Shown{Chunks(p, pl), pl.truncated};
}

// The included paragraphs of a document as they show, laid out ahead of the writer on
// other threads when the document is long: paragraphs break independently of each other,
// the writer takes them in order, and no more than a window of them waits at a time.
// Each thread measures with its own fonts; the widths are shared, so a word is mostly
// shaped once. A short document is laid out on the calling thread.
class ShownParagraphs final
{
public:
    ShownParagraphs(const Document &doc, const ExportRequest &r,
                    const std::array<settings::FontStyle, StyleCount> &fonts, const ScreenMeasure &measure,
                    const LayoutOptions &options)
        : m_doc(doc), m_fonts(fonts), m_measure(measure), m_options(options)
    {
        for (int i = 0; i < int(doc.paragraphs.size()); ++i) {
            if (Included(doc, i, r))
                m_paragraphs.append(i);
        }
        const int batches = int((m_paragraphs.size() + Batch - 1) / Batch);
        const int allowed = r.layoutThreads > 0 ? r.layoutThreads : QThread::idealThreadCount();
        const int threads = std::min({allowed, MaxThreads, batches / 4});
        if (threads < 2)
            return;
        m_slots.resize(Window);
        m_ready.assign(Window, false);
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, batches] { Work(batches); });
    }

    ~ShownParagraphs()
    {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    int Count() const { return int(m_paragraphs.size()); }
    int Paragraph(int k) const { return m_paragraphs[k]; }

    // The k-th included paragraph; k goes up by one from 0.
    Shown Take(int k)
    {
        if (m_threads.empty())
            return ShowParagraph(m_doc, m_paragraphs[k], m_measure, m_options);
        if (k % Batch == 0) {
            const int batch = k / Batch;
            std::unique_lock<std::mutex> guard(m_lock);
            m_done.wait(guard, [&] { return bool(m_ready[batch % Window]); });
            m_current = std::move(m_slots[batch % Window]);
            m_ready[batch % Window] = false;
            m_taken = batch + 1;
            guard.unlock();
            m_wake.notify_all();
        }
        return std::move(m_current[k % Batch]);
    }

private:
    static constexpr int MaxThreads = 8;
    static constexpr int Batch = 16;   // paragraphs a thread takes at a time
    static constexpr int Window = 32;  // batches laid out ahead of the writer

    void Work(int batches)
    {
        const ScreenMeasure measure(m_fonts, m_measure, &m_shared);
        for (;;) {
            int batch = 0;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                m_wake.wait(guard, [&] { return m_stop || m_next >= batches || m_next < m_taken + Window; });
                if (m_stop || m_next >= batches)
                    return;
                batch = m_next++;
            }
            std::vector<Shown> shown;
            const int end = std::min(Count(), (batch + 1) * Batch);
            for (int k = batch * Batch; k < end; ++k)
                shown.push_back(ShowParagraph(m_doc, m_paragraphs[k], measure, m_options));
            {
                const std::lock_guard<std::mutex> guard(m_lock);
                m_slots[batch % Window] = std::move(shown);
                m_ready[batch % Window] = true;
            }
            m_done.notify_one();
        }
    }

    const Document &m_doc;
    const std::array<settings::FontStyle, StyleCount> &m_fonts;
    const ScreenMeasure &m_measure;
    const LayoutOptions m_options;
    QList<int> m_paragraphs;
    SharedWidths m_shared;
    std::vector<std::vector<Shown>> m_slots;
    std::vector<char> m_ready;
    std::vector<Shown> m_current;  // the writer's batch
    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake;  // for the threads: room in the window, or stop
    std::condition_variable m_done;  // for the writer: a batch is ready
    int m_next = 0;
    int m_taken = 0;
    bool m_stop = false;
};

// What the reader sees: a paragraph a line; a tab where the value column starts.
// The exports lay each paragraph out when they reach it and keep no layout: a long
// document's layouts would outweigh its text.
QString PlainText(const Document &doc, const ExportRequest &r)
{
    const ViewStyles styles = ReadViewStyles(r.settingsRoot, doc.StyleKey(), r.colors);
    const ScreenMeasure measure(styles.fonts);
    ShownParagraphs shown(doc, r, styles.fonts, measure, Options(r, r.width));
    QStringList lines;
    int lastSource = -1;
    for (int k = 0; k < shown.Count(); ++k) {
        const Paragraph &p = doc.paragraphs.at(shown.Paragraph(k));
        if (OpensNextSource(p, &lastSource))
            lines.append(QString());
        const Shown pl = shown.Take(k);
        QString text;
        int segment = -1;
        for (const Chunk &chunk : pl.chunks) {
            if (segment >= 0 && chunk.segment != segment)
                text += u'\t';
            segment = chunk.segment;
            text += chunk.text;
        }
        if (pl.truncated)
            text += ContinuationSign();
        lines.append(text);
    }
    return lines.join(CrLf);
}

// Decimal digits without a temporary string: RTF writes one number per character.
void AppendNumber(QString &out, int n)
{
    if (n < 0) {
        out += u'-';
        n = -n;
    }
    char16_t digits[12];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0)
        out += QChar(digits[--count]);
}

QString RtfEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u >= 32 && u < 128) {
            out += c;
        } else {
            out += u"\\u";
            AppendNumber(out, qint16(u));
            const int code = core::cp1255::IsLegacy(c) ? -1 : core::cp1255::CodeOf(c);
            if (code >= 128) {
                static constexpr char16_t hex[] = u"0123456789abcdef";
                out += u"\\'";
                out += QChar(hex[code >> 4]);
                out += QChar(hex[code & 15]);
            } else {
                out += u'?';
            }
        }
    }
    return out;
}

QString RichText(const Document &doc, const ExportRequest &r)
{
    const ViewStyles styles = ReadViewStyles(r.settingsRoot, doc.StyleKey(), r.colors);
    const ScreenMeasure measure(styles.fonts);
    ShownParagraphs shown(doc, r, styles.fonts, measure, Options(r, r.width));

    QString fonts;
    for (int k = 0; k < StyleCount; ++k) {
        // Pointed text is written as Unicode letters and points, so it goes with a
        // Unicode face that has them.
        const settings::FontStyle &f = styles.fonts[k];
        const bool pointed = f.face.trimmed().compare(QString::fromUtf16(PointedFontFace), Qt::CaseInsensitive) == 0;
        const QString face = pointed ? ResolvedFamily(f.face) : f.face.trimmed();
        fonts += u"{\\f"_s + QString::number(k) + u"\\fnil\\fcharset177 "_s + RtfEscape(face) + u";}"_s;
    }
    QList<QColor> colors;
    auto colorIndex = [&colors](const QColor &c) {
        qsizetype i = colors.indexOf(c);
        if (i < 0) {
            colors.append(c);
            i = colors.size() - 1;
        }
        return int(i) + 1;
    };
    const int column = qRound(ValueColumn * measure.AverageLetterWidth() * 1440.0 / (measure.Points(72.0)));
    const QString tab = u"\\tx"_s + QString::number(column);
    // The indent is on the start side: \lin for readers that take \li as the left side.
    const QString hanging = u"\\fi-"_s + QString::number(column) + u"\\li"_s + QString::number(column) + u"\\lin"_s
        + QString::number(column);
    const QString direction = doc.header.rightToLeft ? u"\\rtlpar\\qr"_s : u"\\ltrpar\\ql"_s;
    const QString spacing = u"\\sa"_s + QString::number(doc.header.paragraphSpace * 20);
    QString body;
    for (int k = 0; k < shown.Count(); ++k) {
        const Paragraph &p = doc.paragraphs.at(shown.Paragraph(k));
        const Shown pl = shown.Take(k);
        // A label and its value: lines after the first hang at the value column.
        const bool hangs = std::any_of(p.segments.cbegin(), p.segments.cend(),
                                       [](const Segment &seg) { return seg.column > 0; });
        body += u"\\pard"_s + direction + spacing + tab + (hangs ? hanging : QString()) + u' ';
        int segment = -1;
        for (const Chunk &chunk : pl.chunks) {
            if (segment >= 0 && chunk.segment != segment)
                body += u"\\tab "_s;
            segment = chunk.segment;
            const Run &run = p.segments[chunk.segment].runs[chunk.run];
            const settings::FontStyle &f = styles.fonts[run.style];
            const ColorPair &cp = styles.colors[run.color];
            body += (doc.header.rightToLeft ? u"{\\rtlch"_s : u"{\\ltrch"_s) + u"\\f"_s
                + QString::number(run.style) + u"\\fs"_s + QString::number(qMax(1, f.size) * 2);
            if (f.bold)
                body += u"\\b"_s;
            if (f.italic)
                body += u"\\i"_s;
            if (f.underline)
                body += u"\\ul"_s;
            body += u"\\cf"_s + QString::number(colorIndex(cp.fore));
            if (cp.back.isValid() && cp.back != Qt::white)
                body += u"\\highlight"_s + QString::number(colorIndex(cp.back));
            body += u' ' + RtfEscape(chunk.text) + u'}';
        }
        if (pl.truncated)
            body += u"{\\f0 "_s + RtfEscape(ContinuationSign()) + u'}';
        body += u"\\par\r\n"_s;
    }
    QString colorTable = u"{\\colortbl;"_s;
    for (const QColor &c : std::as_const(colors)) {
        colorTable += u"\\red"_s + QString::number(c.red()) + u"\\green"_s + QString::number(c.green()) + u"\\blue"_s
            + QString::number(c.blue()) + u';';
    }
    colorTable += u'}';
    return u"{\\rtf1\\ansi\\ansicpg1255\\deff0\\uc1{\\fonttbl"_s + fonts + u'}' + colorTable + u"\r\n"_s + body
        + u'}';
}

QString CssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The clipboard's HTML: a table of two columns, the labels in the first and their values
// in the second, so that a value that wraps stays in its column; each run with its face,
// size, weight and colours.
QString Html(const Document &doc, const ExportRequest &r)
{
    const ViewStyles styles = ReadViewStyles(r.settingsRoot, doc.StyleKey(), r.colors);
    const ScreenMeasure measure(styles.fonts);
    ShownParagraphs shown(doc, r, styles.fonts, measure, Options(r, r.width));
    const QString dir = doc.header.rightToLeft ? u"rtl"_s : u"ltr"_s;
    auto span = [&](const Run &run, const QString &text) -> QString {
        const settings::FontStyle &f = styles.fonts[run.style];
        const ColorPair &cp = styles.colors[run.color];
        QString style = u"font-family:'"_s + ResolvedFamily(f.face).toHtmlEscaped() + u"';font-size:"_s
            + QString::number(qMax(1, f.size)) + u"pt;color:"_s + CssColor(cp.fore);
        if (cp.back.isValid() && cp.back != Qt::white)
            style += u";background-color:"_s + CssColor(cp.back);
        if (f.bold)
            style += u";font-weight:bold"_s;
        if (f.italic)
            style += u";font-style:italic"_s;
        if (f.underline)
            style += u";text-decoration:underline"_s;
        return u"<span style=\""_s + style + u"\">"_s + text.toHtmlEscaped() + u"</span>"_s;
    };
    QString body;
    int lastSource = -1;
    for (int k = 0; k < shown.Count(); ++k) {
        const Paragraph &p = doc.paragraphs.at(shown.Paragraph(k));
        if (OpensNextSource(p, &lastSource))
            body += u"<tr><td colspan=\"2\">&nbsp;</td></tr>\r\n"_s;
        const Shown pl = shown.Take(k);
        const bool columns = std::any_of(p.segments.cbegin(), p.segments.cend(),
                                         [](const Segment &seg) { return seg.column > 0; });
        QString label, value;
        for (const Chunk &chunk : pl.chunks) {
            const Segment &seg = p.segments[chunk.segment];
            (columns && seg.column == 0 ? label : value) += span(seg.runs[chunk.run], chunk.text);
        }
        if (pl.truncated)
            value += span(Run{}, ContinuationSign());
        if (columns) {
            body += u"<tr><td style=\"vertical-align:top;white-space:nowrap;padding:0 0 0 1em\">"_s + label
                + u"</td><td style=\"vertical-align:top\">"_s + value + u"</td></tr>\r\n"_s;
        } else {
            body += u"<tr><td colspan=\"2\">"_s + value + u"</td></tr>\r\n"_s;
        }
    }
    return u"<html><head><meta charset=\"utf-8\"></head><body dir=\""_s + dir + u"\">\r\n<table dir=\""_s + dir
        + u"\" style=\"border-collapse:collapse\">\r\n"_s + body + u"</table>\r\n</body></html>"_s;
}

QString PrintText(const Document &doc, const ExportRequest &r)
{
    const DefaultPrintMetrics fallback;
    const PrintMetrics &metrics = r.metrics ? *r.metrics : fallback;
    const PrintMeasure measure(ReadPrintStyles(r.settingsRoot, doc.StyleKey()), metrics);
    const double width = r.printWidth > 0 ? r.printWidth * metrics.TwipsPerPixel() : 10500.0;
    const LayoutOptions options = Options(r, width, true);
    const double average = measure.AverageLetterWidth();
    auto units = [average](double x) { return average > 0 ? int(std::lround(x / average)) : 0; };
    const QString marker = QString::fromUtf16(doc.header.rightToLeft ? HebrewLineMarker : EnglishLineMarker);

    QStringList items;
    items << doc.StyleKey() << u"0"_s;
    for (int i = 0; i < int(doc.paragraphs.size()); ++i) {
        if (!Included(doc, i, r))
            continue;
        const Paragraph &p = doc.paragraphs.at(i);
        const ParagraphLayout pl = LayoutParagraph(doc.paragraphs.at(i), doc, measure, options);
        for (const LayoutLine &line : pl.lines) {
            items << marker;
            // In display order from the start edge: the engine places runs one after the
            // other from there.
            for (const LineRun &lineRun : line.runs) {
                if (lineRun.segmentStart && units(lineRun.x) > 0)
                    items << u"*G*"_s + QString::number(units(lineRun.x));
                const LinePiece &piece = line.pieces[lineRun.piece];
                const Run &run = p.segments[piece.segment].runs[piece.run];
                items << QString::number(run.style).rightJustified(2, u'0')
                        + run.text.mid(lineRun.begin, lineRun.end - lineRun.begin);
            }
            if (line.last) {
                if (pl.truncated)
                    items << u"00"_s + ContinuationSign();
                items << QString::fromUtf16(HardReturn);
            } else {
                // The engine moves the last run of a line that does not end a paragraph
                // to its column; a wrapped line keeps its place when its last item is a
                // position code, which prints nothing.
                items << u"*G*"_s + QString::number(units(line.start));
            }
        }
    }
    items << marker;
    return items.join(CrLf) + CrLf;
}

} // namespace

QString ExportDocument(const Document &doc, const ExportRequest &request)
{
    switch (request.kind) {
    case ExportKind::RichText: return RichText(doc, request);
    case ExportKind::PrintText: return PrintText(doc, request);
    case ExportKind::Html: return Html(doc, request);
    case ExportKind::PlainText: break;
    }
    return PlainText(doc, request);
}

} // namespace mavrelon::richtext
