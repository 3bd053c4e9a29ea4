#include "CliResults.h"

#include "CliOptions.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"
#include "print/PrintJob.h"
#include "results/ResultsDocument.h"
#include "results/ResultsOutput.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "settings/RegKeys.h"

#include <QDir>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// The exports of the results document: through the view's layout and the printer, so
// only in the program that loads the GUI libraries. They read the sources query a row
// at a time and write as they go; the session holds the family and the state, no rows.
namespace mavrelon::cli {
namespace {

// Sources handed from the thread that reads them to the one that writes them, a batch at
// a time, with a few batches at most in between so that the reading cannot run far ahead.
// The batches come back empty to be refilled: their strings are freed on the reading
// thread too.
class SourceQueue final
{
public:
    using Batch = std::vector<results::SourceFields>;

    // For the reader: the source goes into the batch being filled.
    void Push(results::SourceFields &&source)
    {
        if (m_cancelled.load())
            return;
        if (m_filling.empty() && m_filling.capacity() == 0)
            m_filling = TakeSpent();
        m_filling.push_back(std::move(source));
        if (m_filling.size() >= BatchSize)
            Hand(false);
    }

    // For the reader: no more sources.
    void Close() { Hand(true); }

    // For the writer: nothing more is wanted; the reader reads on to the end unheeded.
    void Cancel()
    {
        m_cancelled = true;
        const std::lock_guard<std::mutex> guard(m_lock);
        m_room.notify_all();
    }

    // For the writer: the next batch, in place of `batch` (given back); false at the end.
    bool Next(Batch &batch)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!batch.empty() || batch.capacity() > 0)
            m_spent.push_back(std::move(batch));
        batch = Batch();
        m_room.notify_one();
        m_ready.wait(guard, [this] { return !m_full.empty() || m_closed; });
        if (m_full.empty())
            return false;
        batch = std::move(m_full.front());
        m_full.pop_front();
        m_room.notify_one();
        return true;
    }

private:
    static constexpr size_t BatchSize = 16;
    static constexpr size_t MaxBatches = 2;

    void Hand(bool last)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_room.wait(guard, [this] { return m_full.size() < MaxBatches || m_cancelled.load(); });
        if (!m_filling.empty())
            m_full.push_back(std::move(m_filling));
        m_filling = Batch();
        m_closed = last;
        m_ready.notify_one();
    }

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
        batch.clear();
        batch.reserve(BatchSize);
        return batch;
    }

    Batch m_filling;  // the reader's own
    std::mutex m_lock;
    std::condition_variable m_ready, m_room;
    std::deque<Batch> m_full;
    std::vector<Batch> m_spent;
    bool m_closed = false;
    std::atomic<bool> m_cancelled = false;
};

// The sources query of the session and the state, stepped from the start at each call.
// Each call reads on a thread of its own: reading and decoding the rows is a good part of
// a long export, and goes on while the caller makes the document of the rows before.
class QuerySources final
{
public:
    QuerySources(const Context &ctx, const data::QuerySession &session)
        : m_path(ctx.databasePath)
    {
        const core::AppState &state = core::State();
        m_query = data::SourcesQuery(session.NameType, state.SelectedNames, state.BookKindFilter,
                                     state.CommunityFilter);
        m_byKeys = data::SourcesKeysQuery(session.NameType, state.SelectedNames, state.BookKindFilter,
                                          state.CommunityFilter);
    }

    ~QuerySources()
    {
        if (m_ahead) {
            m_ahead->queue.Cancel();
            m_ahead->thread.join();
        }
    }

    // Starts the first reading now, so that the query's sorting goes on while the
    // export gets ready.
    void ReadAhead()
    {
        if (!m_ahead)
            m_ahead = Start();
    }

    results::ForEachSource Reader()
    {
        return [this](const std::function<void(const results::SourceFields &)> &source) {
            const std::unique_ptr<Reading> reading = m_ahead ? std::move(m_ahead) : Start();
            SourceQueue::Batch batch;
            while (reading->queue.Next(batch)) {
                for (const results::SourceFields &fields : batch) {
                    ++m_rows;
                    source(fields);
                }
            }
            reading->thread.join();
            m_error = reading->error;
            return reading->read;
        };
    }

    const QString &Error() const { return m_error; }
    // True when the query ran and found nothing.
    bool Empty()
    {
        m_rows = 0;
        return Reader()([](const results::SourceFields &) {}) && m_rows == 0;
    }

private:
    struct Reading final {
        SourceQueue queue;
        QString error;
        bool read = false;
        std::thread thread;
    };

    std::unique_ptr<Reading> Start() const
    {
        auto reading = std::make_unique<Reading>();
        Reading *r = reading.get();
        r->thread = std::thread([this, r] {
            r->read = ReadRows(r->queue, &r->error);
            r->queue.Close();
        });
        return reading;
    }

    bool ReadRows(SourceQueue &queue, QString *error) const
    {
        std::optional<results::SourceColumns> columns;
        return data::ForEachSourceRow(
            m_path, m_query, m_byKeys, [&columns](const QStringList &names) { columns.emplace(names); },
            [&](const QList<data::RawValue> &values) {
                auto value = [&values](int column) {
                    return column >= 0 && column < values.size() ? values.at(column).ToVariant() : QVariant();
                };
                const QVariant name = value(columns->name);
                const QVariant text = value(columns->text);
                queue.Push(results::SourceFields{name.isNull() ? QString() : name.toString(), value(columns->place),
                                                 text.isNull() ? QString() : text.toString()});
            },
            error);
    }

    QString m_path;
    data::Query m_query;
    data::SourcesByKeys m_byKeys;
    std::unique_ptr<Reading> m_ahead;
    QString m_error;
    qint64 m_rows = 0;
};

// The options come before the rows here; where the rows came first, a query that found
// nothing (or failed) was reported rather than the options' fault, and still is.
template<typename ParseOptions>
int ReadOptions(Context &ctx, QuerySources &sources, const ParseOptions &parse)
{
    QString messages;
    QTextStream err(&messages);
    Context quiet{ctx.databasePath, ctx.programFolder, ctx.out, err};
    const int rc = parse(quiet);
    err.flush();
    if (rc == 0)
        return 0;
    if (sources.Empty())
        return NoSourcesFound(ctx);
    if (!sources.Error().isEmpty())
        return QueryFailed(ctx, sources.Error());
    ctx.err << messages;
    return rc;
}

// The end of a streamed format: nothing found, the query failed, or done.
int Finished(Context &ctx, const QuerySources &sources, qint32 count)
{
    if (count < 0)
        return QueryFailed(ctx, sources.Error());
    if (count == 0)
        return NoSourcesFound(ctx);
    return 0;
}

int WriteExport(Context &ctx, data::QuerySession &session, const QStringList &formatArgs, richtext::ExportKind kind)
{
    QuerySources sources(ctx, session);
    sources.ReadAhead();
    richtext::ExportRequest request;
    const int rc = ReadOptions(ctx, sources, [&](Context &c) {
        ExportOptions options;
        if (!ParseExportOptions(c, formatArgs, request, options, false))
            return ExitError;
        if (!options.output.isEmpty() || options.toPrinter)
            return UsageError(c, u"--output and --printer are for --format pdf"_s);
        return 0;
    });
    if (rc != 0)
        return rc;
    request.kind = kind;
    request.settingsRoot = settings::UserRoot();
    request.limitExtracts = true;
    request.layoutStyles = results::ResultsDocumentWriter::PassageStyles;
    richtext::InstallFontSubstitutions();
    // Written as it is made: standard output is checked once at the end.
    const core::AppState &state = core::State();
    const qint32 count = results::ExportResults(sources.Reader(), state.SelectedNames, state.HebrewDisplay, request,
                                                [&ctx](const QString &text) { WriteLarge(ctx.out, text); });
    return Finished(ctx, sources, count);
}

} // namespace

int WriteSourcesText(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    return WriteExport(ctx, session, formatArgs, richtext::ExportKind::PlainText);
}

int WriteSourcesRtf(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    return WriteExport(ctx, session, formatArgs, richtext::ExportKind::RichText);
}

int WriteSourcesPrint(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    return WriteExport(ctx, session, formatArgs, richtext::ExportKind::PrintText);
}

int WriteSourcesPdf(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    QuerySources sources(ctx, session);
    sources.ReadAhead();
    richtext::ExportRequest request;
    ExportOptions options;
    const int rc = ReadOptions(ctx, sources, [&](Context &c) {
        if (!ParseExportOptions(c, formatArgs, request, options, true))
            return ExitError;
        if (options.output.isEmpty() == !options.toPrinter)
            return UsageError(c, u"--format pdf takes --output FILE or --printer"_s);
        return 0;
    });
    if (rc != 0)
        return rc;
    request.limitExtracts = true;
    request.markedOnly = options.haveMarks;
    request.layoutStyles = results::ResultsDocumentWriter::PassageStyles;

    // The heading as the results window would fill it for this query: the name looked
    // up, its family, the family's spellings, the names chosen and the filters.
    const core::AppState &state = core::State();
    print::QueryHeading heading;
    heading.TypedName = state.SelectedNames.value(0);
    heading.FamilyType = data::GetFieldText(session.datFamily.recordset(), u"Type"_s);
    if (heading.FamilyType.isEmpty())
        heading.FamilyType = session.NameType;
    heading.FamilyDescription = data::GetFieldText(session.datFamily.recordset(), u"Description"_s);
    data::Recordset &members = session.datName.recordset();
    for (members.MoveFirst(); !members.Eof(); members.MoveNext())
        heading.ListNames.append(data::GetFieldText(members, u"Name"_s));
    heading.SelectedNames = state.SelectedNames;
    heading.BookKindFilter = state.BookKindFilter;
    heading.CommunityFilter = state.CommunityFilter;
    heading.MarkedOnly = options.haveMarks;
    richtext::InstallFontSubstitutions();
    return PrintTo(ctx, &heading, options.output,
                   [&](print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                       const print::PrintSetup &setup) {
                       bool printed = false;
                       const qint32 count = results::PrintResults(sources.Reader(), state.SelectedNames,
                                                                  state.HebrewDisplay, printer, metrics, request,
                                                                  setup, true, &printed);
                       return count > 0 ? (printed ? PrintDone : PrintRefused) : Finished(ctx, sources, count);
                   });
}

} // namespace mavrelon::cli
