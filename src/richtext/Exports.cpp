#include "Exports.h"

#include "FontResolver.h"
#include "Layout.h"
#include "TextMeasure.h"
#include "core/Codec1255.h"

#include <QList>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

const QString CrLf = u"\r\n"_s;

bool Included(const Paragraph &p, const ExportRequest &r)
{
    return !r.markedOnly || p.source < 0 || r.marked.contains(p.source);
}

// A stretch of one run as a paragraph shows it: [begin, end) of its Shown's text.
struct Chunk final {
    int segment = 0;
    int run = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// What one paragraph shows, as the text exports write it: the chunks' text one after the
// other (drawable: legacy-layout characters decoded), a tab before a chunk of another
// segment than the one before, so that it is the paragraph's line of plain text; and what
// the RTF writer appends of it. Both are made on the thread that lays the paragraph out. A slot of the layout ahead fills its
// Shown anew for each paragraph and keeps the room, so that the writer frees nothing
// that a layout thread made and no chunk is a string of its own.
struct Shown final {
    QList<Chunk> chunks;
    QString text;
    QString written;  // the writer's own use (Prepare)
    bool truncated = false;

    QStringView Text(const Chunk &c) const { return QStringView(text).sliced(c.begin, c.end - c.begin); }
    void Clear()
    {
        // Only a short paragraph's room is kept: an extract's RTF kept in every slot
        // raised the export's peak by megabytes.
        constexpr qsizetype MostKept = 1 << 10;
        chunks.clear();
        for (QString *s : {&text, &written}) {
            if (s->capacity() > MostKept)
                *s = QString();
            else
                s->resize(0);
        }
        truncated = false;
    }
};

// Appends a stretch of a run as DrawableText gives it.
void AppendDrawable(QString &out, QStringView text)
{
    for (const QChar c : text) {
        if (core::cp1255::IsLegacy(c)) {
            out += DrawableText(text.toString());
            return;
        }
    }
    out += text;
}

void AppendChunk(Shown &shown, int segment, int run, QStringView text)
{
    if (!shown.chunks.isEmpty() && shown.chunks.back().segment != segment)
        shown.text += u'\t';
    const qsizetype begin = shown.text.size();
    AppendDrawable(shown.text, text);
    shown.chunks.append(Chunk{segment, run, begin, shown.text.size()});
}

// What a laid-out paragraph shows, in reading order: for each segment the source's own
// characters from where its first line piece begins to where its last one ends, so that
// a soft line break adds nothing and takes nothing away. Blanks where a line was broken
// at the paragraph's start or end are left out, as the view shows them.
void Chunks(const Paragraph &p, const ParagraphLayout &pl, Shown &shown)
{
    struct Span {
        int firstRun = -1, begin = 0, lastRun = -1, end = 0;
    };
    QVarLengthArray<Span, 4> spans(p.segments.size());
    std::fill(spans.begin(), spans.end(), Span{});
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
    for (int s = 0; s < spans.size(); ++s) {
        const Span &span = spans[s];
        for (int r = span.firstRun; r >= 0 && r <= span.lastRun; ++r) {
            const QString &text = p.segments[s].runs[r].text;
            const int from = r == span.firstRun ? span.begin : 0;
            const int to = r == span.lastRun ? span.end : int(text.size());
            if (from < to)
                AppendChunk(shown, s, r, QStringView(text).sliced(from, to - from));
        }
    }
    shown.truncated = pl.truncated;
}

// What a paragraph that shows all its text at any width shows: every run, less the
// paragraph's trailing blanks, as Chunks gives it for any layout.
void AllChunks(const Paragraph &p, Shown &shown)
{
    int lastSegment = -1, lastRun = -1, lastEnd = 0;
    for (int s = int(p.segments.size()) - 1; s >= 0 && lastSegment < 0; --s) {
        const QList<Run> &runs = p.segments[s].runs;
        for (int r = int(runs.size()) - 1; r >= 0; --r) {
            const QString &text = runs[r].text;
            int end = int(text.size());
            while (end > 0 && text.at(end - 1).isSpace())
                --end;
            if (end > 0) {
                lastSegment = s;
                lastRun = r;
                lastEnd = end;
                break;
            }
        }
    }
    for (int s = 0; s <= lastSegment; ++s) {
        const QList<Run> &runs = p.segments[s].runs;
        const int runCount = s == lastSegment ? lastRun + 1 : int(runs.size());
        for (int r = 0; r < runCount; ++r) {
            const QString &text = runs[r].text;
            const int to = s == lastSegment && r == lastRun ? lastEnd : int(text.size());
            if (to > 0)
                AppendChunk(shown, s, r, QStringView(text).first(to));
        }
    }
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

// A written paragraph's Shown made ready for the next paragraph of its slot: the print
// items let go, the text exports' Shown keeping its room.
void Empty(QString &items)
{
    items = QString();
}

void Empty(Shown &shown)
{
    shown.Clear();
}

// How many threads a long document of this request is laid out on.
int LayoutThreads(const ExportRequest &r)
{
    constexpr int MaxThreads = 8;
    return std::min(r.layoutThreads > 0 ? r.layoutThreads : QThread::idealThreadCount(), MaxThreads);
}

// The paragraphs an export has been given and not yet written: they are laid out on
// several threads while the caller reads and writes on, and written in order as soon as
// each one and those before it are laid out. What a paragraph shows depends on it alone.
// Each thread measures with a measure of its own, made on that thread (font engines are
// per thread). The first paragraphs of a document go straight through on the calling
// thread, and a short document is laid out there whole.
template <typename Shown>
class LayoutAhead final
{
public:
    using Write = std::function<void(const Paragraph &, const Shown &)>;
    // Fills a Shown emptied by Empty().
    using ShowFn = std::function<void(const Paragraph &, const TextMeasure &, const Document &, Shown &)>;
    // Called on the thread that measures with it; `thread` counts from 0.
    using ThreadMeasure = std::function<std::unique_ptr<TextMeasure>(int thread)>;

    // `ahead`: how many paragraphs may wait to be laid out or written; `styles`: those
    // whose fonts each thread makes first (bit k for style k).
    LayoutAhead(const Document &doc, int threads, const TextMeasure &measure, ThreadMeasure forThread, ShowFn show,
                int ahead, quint32 styles)
        : m_doc(doc), m_measure(measure), m_forThread(std::move(forThread)), m_show(std::move(show)),
          m_threads(threads), m_styles(styles), m_slots(threads >= 2 ? size_t(ahead) : 0),
          m_workers(threads >= 2 ? size_t(threads) : 0)
    {
        // The threads make their fonts while the caller waits for the first paragraphs
        // (the query of a long document takes longer), not once those have come. This
        // thread's own come first: it lays out the first paragraphs, and would wait for
        // a font being made on another thread.
        if (m_threads >= 2) {
            MakeFonts(m_measure);
            StartWorker(0);
        }
    }

    ~LayoutAhead()
    {
        m_stopping = true;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        // Each thread has started the next before it ends, or never will.
        for (std::thread &t : m_workers) {
            if (t.joinable())
                t.join();
        }
    }

    // Writes the paragraph, or hands it to the threads and writes those laid out. A
    // paragraph given (an rvalue) and handed to the threads is kept for TakeSpent once
    // written; one written at once is left with the caller.
    template <typename P>
    void Add(P &&p, const Write &write)
    {
        if (m_threads < 2 || m_seen < MinParallel) {
            ++m_seen;
            m_show(p, m_measure, m_doc, m_here);
            write(p, m_here);
            Empty(m_here);
            return;
        }
        if (m_added - m_written == qint64(m_slots.size()))
            WriteLaidOut(write, true);
        Slot &slot = SlotOf(m_added);
        slot.paragraph = std::forward<P>(p);
        slot.given = std::is_rvalue_reference_v<P &&>;
        slot.header = HeaderNow();
        slot.colors = 0;
        for (const Segment &seg : slot.paragraph.segments) {
            for (const Run &run : seg.runs)
                slot.colors |= run.color >= 0 && run.color < 32 ? 1u << run.color : 0u;
        }
        for (quint32 c = slot.colors; c != 0; c &= c - 1)
            ++m_colorCounts[std::countr_zero(c)];
        ++m_added;
        if (m_added - m_published >= PublishEvery)
            Publish();
        WriteLaidOut(write, false);
    }

    // The colour pairs ("Ck" as bit k) of the paragraphs not yet written.
    quint32 Colors() const
    {
        quint32 colors = 0;
        for (int k = 0; k < 32; ++k)
            colors |= m_colorCounts[k] > 0 ? 1u << k : 0u;
        return colors;
    }

    void Flush(const Write &write)
    {
        Publish();
        while (m_written < m_added)
            WriteLaidOut(write, true);
    }

    // The paragraphs added so far go to the threads now, not with the next ones.
    void Hand() { Publish(); }

    void TakeSpent(std::vector<Paragraph> &spent)
    {
        for (Paragraph &p : m_spent)
            spent.push_back(std::move(p));
        m_spent.clear();
    }

private:
    // So many go straight through: a document of a few sources is laid out here whole,
    // with the fonts this thread has made, before the threads have theirs.
    static constexpr int MinParallel = 16;
    static constexpr qint64 PublishEvery = 32;  // paragraphs handed to the threads at once
    static constexpr qint64 ClaimAtOnce = 4;    // paragraphs a thread takes at once

    struct Slot {
        Paragraph paragraph;
        std::shared_ptr<const Document> header;
        Shown shown;
        quint32 colors = 0;
        bool given = false;  // the paragraph goes to m_spent once written
        std::atomic<bool> done = false;
    };

    Slot &SlotOf(qint64 index) { return m_slots[size_t(index % qint64(m_slots.size()))]; }

    // The header the paragraphs are read with, as a document of its own for the threads:
    // the caller reads on into the document it belongs to.
    std::shared_ptr<const Document> HeaderNow()
    {
        if (!m_header || !(m_header->header == m_doc.header)) {
            auto doc = std::make_shared<Document>();
            doc->header = m_doc.header;
            m_header = std::move(doc);
        }
        return m_header;
    }

    void Publish()
    {
        if (m_published == m_added)
            return;
        qint64 wake = 0;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            const qint64 claims = (m_added - m_published + ClaimAtOnce - 1) / ClaimAtOnce;
            m_published = m_added;
            wake = std::min<qint64>(m_sleeping, claims);
        }
        // As many threads as there are claims for: the others sleep on.
        for (qint64 k = 0; k < wake; ++k)
            m_wake.notify_one();
    }

    // Writes the paragraphs laid out, in order, up to the first one that is not; when
    // `wait`, waits for that one first.
    void WriteLaidOut(const Write &write, bool wait)
    {
        while (m_written < m_added) {
            Slot &slot = SlotOf(m_written);
            if (!slot.done.load()) {
                if (!wait)
                    return;
                Publish();
                std::unique_lock<std::mutex> guard(m_lock);
                m_writerWaits = true;
                m_laidOut.wait(guard, [&slot] { return slot.done.load(); });
                m_writerWaits = false;
                wait = false;
            }
            write(slot.paragraph, slot.shown);
            for (quint32 c = slot.colors; c != 0; c &= c - 1)
                --m_colorCounts[std::countr_zero(c)];
            if (slot.given)
                m_spent.push_back(std::move(slot.paragraph));
            slot.paragraph = Paragraph();
            slot.header.reset();
            Empty(slot.shown);
            slot.done.store(false);
            ++m_written;
        }
    }

    // A font at a time: a short document does not wait for them all at its end.
    void MakeFonts(const TextMeasure &measure) const
    {
        for (quint32 s = m_styles; s != 0 && !m_stopping.load(std::memory_order_relaxed); s &= s - 1)
            measure.MakeFontsFor(AverageLetters(), std::countr_zero(s));
        if (!m_stopping.load(std::memory_order_relaxed))
            measure.MakeFontsFor(ContinuationSign(), 0);
    }

    void StartWorker(int thread)
    {
        m_workers[size_t(thread)] = std::thread([this, thread] { Work(thread); });
    }

    void Work(int thread)
    {
        const std::unique_ptr<TextMeasure> measure = m_forThread(thread);
        MakeFonts(*measure);
        // Threads that make fonts at once only wait for each other (a font is made under
        // the font database's lock), so each starts the next once its own are made; a
        // document that ends first starts no more.
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (!m_stop && thread + 1 < m_threads)
                StartWorker(thread + 1);
        }
        for (;;) {
            qint64 from = 0, to = 0;
            {
                std::unique_lock<std::mutex> guard(m_lock);
                ++m_sleeping;
                m_wake.wait(guard, [this] { return m_stop || m_claimed < m_published; });
                --m_sleeping;
                if (m_stop)
                    return;
                from = m_claimed;
                to = std::min(m_published, from + ClaimAtOnce);
                m_claimed = to;
            }
            for (qint64 i = from; i < to; ++i) {
                Slot &slot = SlotOf(i);
                m_show(slot.paragraph, *measure, *slot.header, slot.shown);
                slot.done.store(true);
            }
            if (m_writerWaits.load()) {
                { const std::lock_guard<std::mutex> guard(m_lock); }
                m_laidOut.notify_one();
            }
        }
    }

    const Document &m_doc;
    const TextMeasure &m_measure;
    const ThreadMeasure m_forThread;
    const ShowFn m_show;
    const int m_threads;
    const quint32 m_styles;
    std::vector<Slot> m_slots;  // a ring: paragraph i in slot i % size
    Shown m_here;               // for the paragraphs laid out on the calling thread
    std::shared_ptr<const Document> m_header;
    std::array<int, 32> m_colorCounts{};
    std::vector<Paragraph> m_spent;  // given, written, not yet taken
    int m_seen = 0;
    qint64 m_added = 0, m_written = 0;  // the writer's own
    std::vector<std::thread> m_workers;  // thread k + 1 started by thread k, under m_lock
    std::atomic<bool> m_stopping = false;  // m_stop, read without the lock
    std::mutex m_lock;
    std::condition_variable m_wake;     // for the threads: paragraphs to lay out, or stop
    std::condition_variable m_laidOut;  // for the writer: a paragraph is laid out
    std::atomic<bool> m_writerWaits = false;
    qint64 m_published = 0, m_claimed = 0;  // under m_lock
    qint64 m_sleeping = 0;                  // threads waiting for paragraphs, under m_lock
    bool m_stop = false;
};

// The text exports' layout ahead: screen measures sharing one table of widths, so that a
// word is shaped once whichever thread meets it.
class ScreenAhead final
{
public:
    // What a writer makes of a paragraph's chunks that does not depend on the others (into
    // Shown::written): done on the thread that lays the paragraph out.
    using Prepare = void (*)(Shown &);
    using Write = LayoutAhead<Shown>::Write;

    ScreenAhead(const Document &doc, const ExportRequest &r, const ViewStyles &styles, const ScreenMeasure &measure,
                const LayoutOptions &options, Prepare prepare = nullptr)
        : m_ahead(
              doc, LayoutThreads(r), measure,
              [this, &styles, &measure](int) {
                  return std::make_unique<ScreenMeasure>(styles.fonts, measure, &m_shared);
              },
              [options, prepare](const Paragraph &p, const TextMeasure &m, const Document &d, Shown &shown) {
                  if (ShowsAllAtAnyWidth(p, options))
                      AllChunks(p, shown);
                  else
                      Chunks(p, LayoutParagraph(p, d, m, options), shown);
                  if (prepare)
                      prepare(shown);
              },
              256, r.layoutStyles)
    {
    }
    void Add(const Paragraph &p, const Write &write) { m_ahead.Add(p, write); }
    void Add(Paragraph &&p, const Write &write) { m_ahead.Add(std::move(p), write); }
    void TakeSpent(std::vector<Paragraph> &spent) { m_ahead.TakeSpent(spent); }
    void Hand() { m_ahead.Hand(); }
    quint32 Colors() const { return m_ahead.Colors(); }
    void Flush(const Write &write) { m_ahead.Flush(write); }

private:
    SharedWidths m_shared;  // before the threads that use it, so it outlives them
    LayoutAhead<Shown> m_ahead;
};

// What the text exports share: the view's styles and measure, and the layout ahead that
// hands each included paragraph, laid out, to the writer's Write.
class ScreenWriter : public ExportWriter
{
public:
    void Add(const Paragraph &p) override
    {
        if (Included(p, m_request))
            m_ahead.Add(p, m_write);
    }
    void Add(Paragraph &&p) override
    {
        if (Included(p, m_request))
            m_ahead.Add(std::move(p), m_write);
    }
    void TakeSpent(std::vector<Paragraph> &spent) override { m_ahead.TakeSpent(spent); }
    void Idle() override { m_ahead.Hand(); }

protected:
    ScreenWriter(const Document &doc, const ExportRequest &r, ScreenAhead::Prepare prepare = nullptr)
        : m_doc(doc)
        , m_request(r)
        , m_styles(ReadViewStyles(r.settingsRoot, doc.StyleKey(), r.colors))
        , m_measure(m_styles.fonts)
        , m_options(Options(r, r.width))
        , m_ahead(doc, r, m_styles, m_measure, m_options, prepare)
    {
    }

    virtual void Write(const Paragraph &p, const Shown &shown) = 0;
    void FlushAhead() { m_ahead.Flush(m_write); }

    const Document &m_doc;
    const ExportRequest m_request;
    const ViewStyles m_styles;
    const ScreenMeasure m_measure;
    const LayoutOptions m_options;
    ScreenAhead m_ahead;

private:
    const ScreenAhead::Write m_write = [this](const Paragraph &p, const Shown &shown) { Write(p, shown); };
};

// What the reader sees: a paragraph a line; a tab where the value column starts.
// Each paragraph is laid out when it is reached and no layout is kept: a long
// document's layouts would outweigh its text.
class PlainTextWriter final : public ScreenWriter
{
public:
    PlainTextWriter(const Document &doc, const ExportRequest &r)
        : ScreenWriter(doc, r)
    {
    }

    QString Finish() override
    {
        FlushAhead();
        return std::exchange(m_out, QString());
    }

private:
    void Write(const Paragraph &p, const Shown &pl) override
    {
        if (OpensNextSource(p, &m_lastSource))
            StartLine();
        StartLine();
        m_out += QStringView(pl.text);
        if (pl.truncated)
            m_out += ContinuationSign();
    }

    // Lines are joined by CR LF: none after the last.
    void StartLine()
    {
        if (!m_first)
            m_out += CrLf;
        m_first = false;
    }

    int m_lastSource = -1;
    bool m_first = true;
};

// The RTF of one UTF-16 unit outside the printable ASCII: "\\uN" (N signed, as RTF
// counts), then the code page's byte for readers without Unicode, or "?".
void AppendUnitEscape(QString &out, char16_t u)
{
    out += u"\\u";
    out += QString::number(qint16(u));
    const QChar c(u);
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

// "\\u-32768\\'xx" is the longest.
constexpr qsizetype MaxEscape = 12;

// The escapes of every unit below U+0800 (Latin, Hebrew, the code page's letters and
// points), made once: RTF escapes almost every character of a Hebrew text.
class EscapeTable final
{
public:
    static constexpr char16_t Size = 0x800;

    EscapeTable()
    {
        QString escape;
        for (char16_t u = 0; u < Size; ++u) {
            escape.clear();
            if (u == u'\\' || u == u'{' || u == u'}') {
                escape += u'\\';
                escape += QChar(u);
            } else if (u >= 32 && u < 128) {
                escape += QChar(u);
            } else {
                AppendUnitEscape(escape, u);
            }
            m_size[u] = quint8(escape.size());
            for (qsizetype i = 0; i < escape.size(); ++i)
                m_text[u][i] = escape.at(i).unicode();
        }
    }

    char16_t *Write(char16_t *to, char16_t u) const
    {
        return std::copy_n(m_text[u], m_size[u], to);
    }

private:
    char16_t m_text[Size][MaxEscape];
    quint8 m_size[Size];
};

} // namespace

void AppendRtfEscaped(QString &out, QStringView text)
{
    static const EscapeTable table;
    const qsizetype start = out.size();
    out.resize(start + text.size() * MaxEscape);
    char16_t *const begin = reinterpret_cast<char16_t *>(out.data());
    char16_t *to = begin + start;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < EscapeTable::Size) {
            to = table.Write(to, u);
        } else {
            QString escape;
            AppendUnitEscape(escape, u);
            to = std::copy_n(reinterpret_cast<const char16_t *>(escape.constData()), escape.size(), to);
        }
    }
    out.resize(to - begin);
}

namespace {

QString RtfEscape(QStringView text)
{
    QString out;
    AppendRtfEscaped(out, text);
    return out;
}

// The colour table comes first and lists the colours in the order the text first uses
// them, so the text is held until no paragraph still to come can add a colour.
class RichTextWriter final : public ScreenWriter
{
public:
    RichTextWriter(const Document &doc, const ExportRequest &r)
        : ScreenWriter(doc, r, EscapeChunks)
    {
        for (int k = 0; k < StyleCount; ++k) {
            // Pointed text is written as Unicode letters and points, so it goes with a
            // Unicode face that has them.
            const settings::FontStyle &f = m_styles.fonts[k];
            const bool pointed =
                f.face.trimmed().compare(QString::fromUtf16(PointedFontFace), Qt::CaseInsensitive) == 0;
            const QString face = pointed ? ResolvedFamily(f.face) : f.face.trimmed();
            m_fonts += u"{\\f"_s + QString::number(k) + u"\\fnil\\fcharset177 "_s + RtfEscape(face) + u";}"_s;
        }
        const int column = qRound(ValueColumn * m_measure.AverageLetterWidth() * 1440.0 / (m_measure.Points(72.0)));
        m_tab = u"\\tx"_s + QString::number(column);
        // The indent is on the start side: \lin for readers that take \li as the left side.
        m_hanging = u"\\fi-"_s + QString::number(column) + u"\\li"_s + QString::number(column) + u"\\lin"_s
            + QString::number(column);
        m_direction = doc.header.rightToLeft ? u"\\rtlpar\\qr"_s : u"\\ltrpar\\ql"_s;
        m_spacing = u"\\sa"_s + QString::number(doc.header.paragraphSpace * 20);
        m_pard[0] = u"\\pard"_s + m_direction + m_spacing + m_tab + u' ';
        m_pard[1] = u"\\pard"_s + m_direction + m_spacing + m_tab + m_hanging + u' ';
    }

    QString Take(quint32 colorsToCome) override
    {
        // Paragraphs laid out but not yet written are still to come for the colour table.
        colorsToCome |= m_ahead.Colors();
        if (!m_started) {
            for (int k = 0; k < ColorCount; ++k) {
                if (!(colorsToCome & (1u << k)))
                    continue;
                const ColorPair &cp = m_styles.colors[k];
                if (!m_colors.contains(cp.fore) || (HasBack(cp) && !m_colors.contains(cp.back)))
                    return {};
            }
            m_started = true;
            return Start() + TakeOut();
        }
        return TakeOut();
    }

    QString Finish() override
    {
        FlushAhead();
        QString rest = (m_started ? QString() : Start()) + std::exchange(m_out, QString()) + u'}';
        m_started = true;
        return rest;
    }

private:
    void Write(const Paragraph &p, const Shown &pl) override
    {
        // A label and its value: lines after the first hang at the value column.
        const bool hangs = std::any_of(p.segments.cbegin(), p.segments.cend(),
                                       [](const Segment &seg) { return seg.column > 0; });
        // The run starts first, in the text's order (they number the colours), then
        // everything copied at once into room made for it.
        const QString &pard = m_pard[hangs ? 1 : 0];
        QVarLengthArray<const QString *, 16> starts;
        qsizetype size = pard.size() + pl.written.size();
        for (const Chunk &chunk : pl.chunks) {
            const Run &run = p.segments[chunk.segment].runs[chunk.run];
            starts.append(&RunStart(run.style, run.color));
            size += starts.back()->size();
        }
        const qsizetype from = m_out.size();
        m_out.resize(from + size);
        char16_t *to = reinterpret_cast<char16_t *>(m_out.data()) + from;
        auto copy = [&to](QStringView text) { to = std::copy(text.utf16(), text.utf16() + text.size(), to); };
        copy(pard);
        const QStringView written(pl.written);
        qsizetype at = 0;
        for (qsizetype k = 0; k < pl.chunks.size(); ++k) {
            copy(*starts[k]);
            copy(written.sliced(at, pl.chunks[k].end - at));
            at = pl.chunks[k].end;
        }
        copy(written.sliced(at));
    }

    // The paragraph's RTF but for what opens each chunk's run (RunStart, which numbers the
    // colours in the order of the text): each chunk's end moves to the end of its piece,
    // which runs to the next chunk's run start.
    static void EscapeChunks(Shown &shown)
    {
        QString &body = shown.written;
        Chunk *previous = nullptr;
        for (Chunk &chunk : shown.chunks) {
            if (previous) {
                if (chunk.segment != previous->segment)
                    body += u"\\tab ";
                previous->end = body.size();
            }
            AppendRtfEscaped(body, shown.Text(chunk));
            body += u'}';
            previous = &chunk;
        }
        if (previous)
            previous->end = body.size();
        if (shown.truncated) {
            body += u"{\\f0 ";
            AppendRtfEscaped(body, ContinuationSign());
            body += u'}';
        }
        body += u"\\par\r\n";
    }

    // What opens a run of a style and a colour pair, made when first used: making it
    // enters the pair's colours in the table, in the order the text first uses them.
    const QString &RunStart(int style, int color)
    {
        QString &start = m_runStarts[style * ColorCount + color];
        if (!start.isEmpty())
            return start;
        const settings::FontStyle &f = m_styles.fonts[style];
        const ColorPair &cp = m_styles.colors[color];
        start = (m_doc.header.rightToLeft ? u"{\\rtlch"_s : u"{\\ltrch"_s) + u"\\f"_s + QString::number(style)
            + u"\\fs"_s + QString::number(qMax(1, f.size) * 2);
        if (f.bold)
            start += u"\\b"_s;
        if (f.italic)
            start += u"\\i"_s;
        if (f.underline)
            start += u"\\ul"_s;
        start += u"\\cf"_s + QString::number(ColorIndex(cp.fore));
        if (HasBack(cp))
            start += u"\\highlight"_s + QString::number(ColorIndex(cp.back));
        start += u' ';
        return start;
    }

    static bool HasBack(const ColorPair &cp) { return cp.back.isValid() && cp.back != Qt::white; }

    int ColorIndex(const QColor &c)
    {
        qsizetype i = m_colors.indexOf(c);
        if (i < 0) {
            // Once the table is out, a new colour breaks the promise Take() was given.
            Q_ASSERT(!m_started);
            m_colors.append(c);
            i = m_colors.size() - 1;
        }
        return int(i) + 1;
    }

    QString Start() const
    {
        QString colorTable = u"{\\colortbl;"_s;
        for (const QColor &c : std::as_const(m_colors)) {
            colorTable += u"\\red"_s + QString::number(c.red()) + u"\\green"_s + QString::number(c.green())
                + u"\\blue"_s + QString::number(c.blue()) + u';';
        }
        colorTable += u'}';
        return u"{\\rtf1\\ansi\\ansicpg1255\\deff0\\uc1{\\fonttbl"_s + m_fonts + u'}' + colorTable + u"\r\n"_s;
    }

    QString m_fonts, m_tab, m_hanging, m_direction, m_spacing;
    QString m_pard[2];  // a paragraph's start: without and with a hanging indent
    std::array<QString, StyleCount * ColorCount> m_runStarts;
    QList<QColor> m_colors;
    bool m_started = false;  // the header and colour table are out
};

QString CssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// The clipboard's HTML: a table of two columns, the labels in the first and their values
// in the second, so that a value that wraps stays in its column; each run with its face,
// size, weight and colours.
class HtmlWriter final : public ScreenWriter
{
public:
    HtmlWriter(const Document &doc, const ExportRequest &r)
        : ScreenWriter(doc, r)
    {
        const QString dir = doc.header.rightToLeft ? u"rtl"_s : u"ltr"_s;
        m_out = u"<html><head><meta charset=\"utf-8\"></head><body dir=\""_s;
        m_out += dir;
        m_out += u"\">\r\n<table dir=\""_s;
        m_out += dir;
        m_out += u"\" style=\"border-collapse:collapse\">\r\n"_s;
    }

    QString Finish() override
    {
        FlushAhead();
        return std::exchange(m_out, QString()) + u"</table>\r\n</body></html>"_s;
    }

private:
    void Write(const Paragraph &p, const Shown &pl) override
    {
        if (OpensNextSource(p, &m_lastSource))
            m_out += u"<tr><td colspan=\"2\">&nbsp;</td></tr>\r\n"_s;
        const bool columns = std::any_of(p.segments.cbegin(), p.segments.cend(),
                                         [](const Segment &seg) { return seg.column > 0; });
        QString label, value;
        for (const Chunk &chunk : pl.chunks) {
            const Segment &seg = p.segments[chunk.segment];
            (columns && seg.column == 0 ? label : value) += Span(seg.runs[chunk.run], pl.Text(chunk).toString());
        }
        if (pl.truncated)
            value += Span(Run{}, ContinuationSign());
        if (columns) {
            m_out += u"<tr><td style=\"vertical-align:top;white-space:nowrap;padding:0 0 0 1em\">"_s + label
                + u"</td><td style=\"vertical-align:top\">"_s + value + u"</td></tr>\r\n"_s;
        } else {
            m_out += u"<tr><td colspan=\"2\">"_s + value + u"</td></tr>\r\n"_s;
        }
    }

    QString Span(const Run &run, const QString &text) const
    {
        const settings::FontStyle &f = m_styles.fonts[run.style];
        const ColorPair &cp = m_styles.colors[run.color];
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
    }

    int m_lastSource = -1;
};

// The engine's input: an item a line, each line of the print layout its runs in
// display order after a line marker.
class PrintTextWriter final : public ExportWriter
{
public:
    PrintTextWriter(const Document &doc, const ExportRequest &r)
        : m_request(r)
        , m_styles(ReadPrintStyles(r.settingsRoot, doc.StyleKey()))
        , m_metrics(r.metrics ? *r.metrics : m_fallback)
        , m_measure(m_styles, m_metrics)
        , m_width(r.printWidth > 0 ? r.printWidth * m_metrics.TwipsPerPixel() : 10500.0)
        , m_options(Options(r, m_width, true))
        , m_average(m_measure.AverageLetterWidth())
        , m_marker(QString::fromUtf16(doc.header.rightToLeft ? HebrewLineMarker : EnglishLineMarker))
        , m_threadMetrics(ThreadMetrics(m_metrics, std::min(LayoutThreads(r), MaxPrintThreads)))
        , m_ahead(
              doc, std::max(1, int(m_threadMetrics.size())), m_measure,
              [this](int thread) {
                  return std::make_unique<PrintMeasure>(m_styles, *m_threadMetrics[thread], &m_shared);
              },
              [this](const Paragraph &p, const TextMeasure &measure, const Document &doc, QString &items) {
                  items = Items(p, doc, measure);
              },
              PrintAhead, m_request.layoutStyles)
    {
        Item(m_out, doc.StyleKey());
        Item(m_out, u"0"_s);
    }

    void Add(const Paragraph &p) override
    {
        if (Included(p, m_request))
            m_ahead.Add(p, m_write);
    }
    void Add(Paragraph &&p) override
    {
        if (Included(p, m_request))
            m_ahead.Add(std::move(p), m_write);
    }
    void TakeSpent(std::vector<Paragraph> &spent) override { m_ahead.TakeSpent(spent); }
    void Idle() override { m_ahead.Hand(); }

    QString Finish() override
    {
        m_ahead.Flush(m_write);
        Item(m_out, m_marker);
        return std::exchange(m_out, QString());
    }

private:
    // The engine that prints the lines takes longer than two threads laying them out; more
    // would only hold more fonts and widths.
    static constexpr int MaxPrintThreads = 2;
    // So many paragraphs are held while the engine prints: few keep the memory down, and
    // the engine waits less for the first.
    static constexpr int PrintAhead = 128;

    // Metrics for each thread the print text is laid out on; none: it is laid out here.
    static std::vector<std::unique_ptr<PrintMetrics>> ThreadMetrics(const PrintMetrics &metrics, int threads)
    {
        std::vector<std::unique_ptr<PrintMetrics>> all;
        for (int i = 0; threads > 1 && i < threads; ++i) {
            std::unique_ptr<PrintMetrics> m = metrics.ForAnotherThread();
            if (!m)
                return {};
            all.push_back(std::move(m));
        }
        return all;
    }

    // The items of one paragraph's print lines.
    QString Items(const Paragraph &p, const Document &doc, const TextMeasure &measure) const
    {
        QString out;
        const ParagraphLayout pl = LayoutParagraph(p, doc, measure, m_options);
        for (const LayoutLine &line : pl.lines) {
            Item(out, m_marker);
            // In display order from the start edge: the engine places runs one after the
            // other from there.
            for (const LineRun &lineRun : line.runs) {
                if (lineRun.segmentStart && Units(lineRun.x) > 0)
                    Item(out, u"*G*"_s + QString::number(Units(lineRun.x)));
                const LinePiece &piece = line.pieces[lineRun.piece];
                const Run &run = p.segments[piece.segment].runs[piece.run];
                Item(out, QString::number(run.style).rightJustified(2, u'0')
                              + run.text.mid(lineRun.begin, lineRun.end - lineRun.begin));
            }
            if (line.last) {
                if (pl.truncated)
                    Item(out, u"00"_s + ContinuationSign());
                Item(out, QString::fromUtf16(HardReturn));
            } else {
                // The engine moves the last run of a line that does not end a paragraph
                // to its column; a wrapped line keeps its place when its last item is a
                // position code, which prints nothing.
                Item(out, u"*G*"_s + QString::number(Units(line.start)));
            }
        }
        return out;
    }

    static void Item(QString &out, const QString &item)
    {
        out += item;
        out += CrLf;
    }

    int Units(double x) const { return m_average > 0 ? int(std::lround(x / m_average)) : 0; }

    const ExportRequest m_request;
    const DefaultPrintMetrics m_fallback;
    const std::array<settings::FontStyle, StyleCount> m_styles;
    const PrintMetrics &m_metrics;
    const PrintMeasure m_measure;
    const double m_width;
    const LayoutOptions m_options;
    const double m_average;
    const QString m_marker;
    const std::vector<std::unique_ptr<PrintMetrics>> m_threadMetrics;
    SharedWidths m_shared;
    // The engine draws a batch of print lines while the next is laid out.
    LayoutAhead<QString> m_ahead;
    const LayoutAhead<QString>::Write m_write = [this](const Paragraph &, const QString &items) { m_out += items; };
};

} // namespace

ExportWriter::~ExportWriter() = default;

void ExportWriter::Add(Paragraph &&paragraph)
{
    Add(std::as_const(paragraph));
}

void ExportWriter::TakeSpent(std::vector<Paragraph> &)
{
}

void ExportWriter::Idle()
{
}

QString ExportWriter::Take(quint32)
{
    return TakeOut();
}

QString ExportWriter::TakeOut()
{
    // The next piece is about as long as this one: room for half as much again made at
    // once, so that a longer one is not grown to.
    constexpr qsizetype MostKept = 1 << 16;
    // Nothing written since the last piece: the room made is kept.
    if (m_out.isEmpty())
        return {};
    QString taken = std::exchange(m_out, QString());
    m_out.reserve(std::min(taken.size() + taken.size() / 2, MostKept));
    return taken;
}

std::unique_ptr<ExportWriter> ExportWriter::Create(const Document &doc, const ExportRequest &request)
{
    switch (request.kind) {
    case ExportKind::RichText: return std::make_unique<RichTextWriter>(doc, request);
    case ExportKind::PrintText: return std::make_unique<PrintTextWriter>(doc, request);
    case ExportKind::Html: return std::make_unique<HtmlWriter>(doc, request);
    case ExportKind::PlainText: break;
    }
    return std::make_unique<PlainTextWriter>(doc, request);
}

QString ExportDocument(const Document &doc, const ExportRequest &request)
{
    const std::unique_ptr<ExportWriter> writer = ExportWriter::Create(doc, request);
    for (const Paragraph &p : doc.paragraphs)
        writer->Add(p);
    return writer->Finish();
}

} // namespace mavrelon::richtext
