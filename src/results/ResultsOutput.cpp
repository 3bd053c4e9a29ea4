#include "ResultsOutput.h"

#include "ResultsDocument.h"
#include "data/DataSource.h"
#include "print/PrintOutput.h"
#include "richtext/Markup.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mavrelon::results {
namespace {

// For the RTF, whose colour table comes first: for each source, the colour pairs that
// the codes of it and of every later source name, then 0 for none after the last. The
// markup is made for this and thrown away.
bool ColorsFrom(const ForEachSource &sources, const ResultsDocumentWriter &writer, std::vector<quint32> &colors)
{
    QString piece;
    qint32 number = 0;
    const bool read = sources([&](const SourceFields &source) {
        piece.clear();
        writer.AppendSource(piece, source, ++number);
        colors.push_back(richtext::ColorCodes(piece));
    });
    colors.push_back(0);
    for (qsizetype k = qsizetype(colors.size()) - 2; k >= 0; --k)
        colors[k] |= colors[k + 1];
    return read;
}

// The RTF is held until every colour still to come is in its table. Almost always the
// first source brings every colour the markup can name; where one has not come after so
// many sources (no marked name shows), the sources are read once more from the start to
// learn which colours each one still brings, so that the RTF is not held to its end.
constexpr qint32 HeldBeforeReading = 64;

// One source's paragraphs as the markup thread hands them on: those of its batch up to
// `end` (from where the one before ended), and the header they are read with where it
// changed.
struct Step final {
    size_t end = 0;
    int header = -1;  // in Batch::headers; -1: the one before
};

// The sources' steps, and the colour pairs that may come after the last.
struct Batch final {
    std::vector<richtext::Paragraph> paragraphs;
    std::vector<Step> steps;
    std::vector<richtext::DocumentHeader> headers;
    quint32 toCome = 0;

    bool Empty() const { return steps.empty(); }
    void Clear()
    {
        paragraphs.clear();
        steps.clear();
        headers.clear();
        toCome = 0;
    }
};

// The batches from the thread that makes the paragraphs (the maker) to the one that
// writes them, a few at most in between so that the markup cannot run far ahead. They
// come back once written and are emptied by the maker: the paragraphs go to `recycle`,
// where there is one, and are freed on the thread that made them.
class BatchQueue final
{
public:
    explicit BatchQueue(std::function<void(std::vector<richtext::Paragraph> &)> recycle)
        : m_recycle(std::move(recycle))
    {
    }

    // For the maker: the batch being filled.
    Batch &Filling() { return m_filling; }

    // For the maker: hands the batch being filled on, if it holds anything.
    void Hand()
    {
        if (m_filling.Empty())
            return;
        Batch next = TakeSpent();
        std::unique_lock<std::mutex> guard(m_lock);
        m_room.wait(guard, [this] { return m_full.size() < MaxBatches || m_cancelled.load(); });
        if (m_cancelled.load())
            return;
        m_full.push_back(std::move(m_filling));
        ++m_handed;
        m_filling = std::move(next);
        m_ready.notify_one();
    }

    // For the maker: waits until every batch handed on has been written.
    void Drain()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_room.wait(guard, [this] { return m_written == m_handed || m_cancelled.load(); });
    }

    // For the maker: no more batches.
    void Close()
    {
        Hand();
        const std::lock_guard<std::mutex> guard(m_lock);
        m_closed = true;
        m_ready.notify_one();
    }

    // For the writer: nothing more is wanted.
    void Cancel()
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_cancelled = true;
        m_room.notify_all();
    }

    bool Cancelled() const { return m_cancelled.load(); }

    // For the writer: the next batch, in place of `batch` (given back once written);
    // false at the end. Calls `idle` first where it has to wait for it.
    bool Next(Batch &batch, const std::function<void()> &idle)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_holding) {
            m_spent.push_back(std::move(batch));
            ++m_written;
            m_holding = false;
            m_room.notify_one();
        }
        batch = Batch();
        if (m_full.empty() && !m_closed) {
            guard.unlock();
            idle();
            guard.lock();
        }
        m_ready.wait(guard, [this] { return !m_full.empty() || m_closed; });
        if (m_full.empty())
            return false;
        batch = std::move(m_full.front());
        m_full.pop_front();
        m_holding = true;
        m_room.notify_one();
        return true;
    }

private:
    static constexpr size_t MaxBatches = 2;

    // A batch given back, emptied here, or a new one.
    Batch TakeSpent()
    {
        Batch batch;
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            if (!m_spent.empty()) {
                batch = std::move(m_spent.back());
                m_spent.pop_back();
            }
        }
        if (m_recycle)
            m_recycle(batch.paragraphs);
        batch.Clear();
        return batch;
    }

    const std::function<void(std::vector<richtext::Paragraph> &)> m_recycle;
    Batch m_filling;  // the maker's own
    std::mutex m_lock;
    std::condition_variable m_ready, m_room;
    std::deque<Batch> m_full;
    std::vector<Batch> m_spent;
    qint64 m_handed = 0, m_written = 0;
    bool m_holding = false;  // the writer's, under the lock
    bool m_closed = false;
    std::atomic<bool> m_cancelled = false;
};

// So many sources go in a batch; the first goes alone, so that the writing starts as soon
// as there is something to write.
constexpr size_t SourcesABatch = 8;

// The export of the sources to `write`; for none, nothing. The markup of the sources and
// its paragraphs are made on a thread of their own (which also calls `sources`) while this
// thread lays them out and writes them: each is about half the work.
qint32 Stream(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
              const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    const ResultsDocumentWriter markup(selectedNames, hebrewDisplay);
    const bool rich = request.kind == richtext::ExportKind::RichText;

    richtext::MarkupReader reader;
    // The header first: the writer reads the style set and the direction from it. The
    // writer's document is a copy that follows the reader's header as the paragraphs
    // reach it; the reader is the maker's alone from here.
    reader.Feed(ResultsDocumentWriter::Header());
    richtext::Document header;
    header.header = reader.document().header;

    // The spent paragraphs come back to the maker alone, which gives them to the reader:
    // the text exports are made with fewer allocations so. Not the RTF, which gains
    // nothing measurable by it, while the spares the reader keeps add to its peak.
    BatchQueue queue(rich ? nullptr : std::function<void(std::vector<richtext::Paragraph> &)>(
                                          [&reader](std::vector<richtext::Paragraph> &spent) { reader.Recycle(spent); }));
    // Whether the writer has written anything, for the maker's choice to read the
    // sources twice.
    std::atomic<bool> written = false;
    bool read = false, failed = false;
    qint32 number = 0;
    std::thread maker([&, firstHeader = header.header] {
        richtext::DocumentHeader last = firstHeader;
        std::vector<quint32> colorsToCome;
        bool colorsRead = false;
        // Adds what the reader has made final to the batch, as one step.
        auto step = [&](quint32 toCome) {
            Batch &batch = queue.Filling();
            reader.TakeParagraphs(batch.paragraphs);
            Step s{batch.paragraphs.size(), -1};
            if (!(reader.document().header == last)) {
                last = reader.document().header;
                s.header = int(batch.headers.size());
                batch.headers.push_back(last);
            }
            batch.steps.push_back(s);
            batch.toCome = toCome;
        };
        QString piece;
        read = sources([&](const SourceFields &source) {
            if (failed || queue.Cancelled())
                return;
            piece.clear();
            markup.AppendSource(piece, source, ++number);
            reader.Feed(piece);
            quint32 later = ~0u;
            if (rich) {
                if (!colorsRead && number > HeldBeforeReading && !written.load()) {
                    // Whether anything is written yet is known once the sources before
                    // this one are.
                    queue.Hand();
                    queue.Drain();
                }
                if (!written.load() && !colorsRead && number > HeldBeforeReading) {
                    colorsRead = true;
                    failed = !ColorsFrom(sources, markup, colorsToCome);
                    if (failed)
                        return;
                }
                // Every colour may still come where the reading did not say (a query that
                // now gives more rows).
                later = !colorsRead ? ResultsDocumentWriter::Colors
                    : size_t(number) < colorsToCome.size() ? colorsToCome[number] : ~0u;
            }
            step(reader.HeldColors() | later);
            if (number == 1 || queue.Filling().steps.size() >= SourcesABatch)
                queue.Hand();
        });
        if (read && !failed && number > 0) {
            reader.Finish();
            step(0);
        }
        queue.Close();
    });
    // The maker is stopped and waited for however this thread leaves.
    struct Join {
        BatchQueue &queue;
        std::thread &thread;
        ~Join()
        {
            queue.Cancel();
            thread.join();
        }
    } join{queue, maker};

    const std::unique_ptr<richtext::ExportWriter> writer = richtext::ExportWriter::Create(header, request);
    Batch batch;
    while (queue.Next(batch, [&writer] { writer->Idle(); })) {
        size_t at = 0;
        for (const Step &s : batch.steps) {
            if (s.header >= 0)
                header.header = batch.headers[size_t(s.header)];
            for (; at < s.end; ++at)
                writer->Add(std::move(batch.paragraphs[at]));
        }
        // A piece a batch: each piece is a write of its own.
        const QString text = writer->Take(batch.toCome);
        if (!text.isEmpty()) {
            write(text);
            written = true;
        }
        // What is left of the batch and the paragraphs written since go back to the maker.
        writer->TakeSpent(batch.paragraphs);
    }
    // The maker is done: what it left is read after the queue closed.
    if (!read || failed)
        return -1;
    if (number == 0)
        return 0;
    write(writer->Finish());
    return number;
}

} // namespace

ForEachSource RecordsOf(data::Recordset &sources)
{
    return [&sources, depth = std::make_shared<int>(0)](const std::function<void(const SourceFields &)> &source) {
        const SourceColumns columns(sources.FieldNames());
        // A reading from within another's source leaves the outer one where it was.
        const qsizetype at = sources.AbsolutePosition();
        ++*depth;
        for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext())
            source(ReadSource(sources, columns));
        if (--*depth > 0) {
            sources.MoveFirst();
            sources.Move(at);
        }
        return true;
    };
}

qint32 ExportResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                     const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    return Stream(sources, selectedNames, hebrewDisplay, request, write);
}

qint32 PrintResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                    print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                    const richtext::ExportRequest &request, const print::PrintSetup &setup, bool withTitle,
                    bool *printed)
{
    *printed = false;
    print::PrintJob job(printer, setup);
    job.BeginDocument(withTitle);
    // The job draws nothing before its first two lines, which come with the first source.
    const qint32 count =
        Stream(sources, selectedNames, hebrewDisplay, print::PrintTextRequest(printer, metrics, request, setup),
               [&job](const QString &text) { job.FeedDocument(text); });
    if (count > 0)
        *printed = job.EndDocument();
    return count;
}

} // namespace mavrelon::results
