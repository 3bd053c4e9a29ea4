#include "CliResults.h"

#include "CliOptions.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"
#include "data/Utf8.h"
#include "results/ResultsDocument.h"
#include "results/SourceDocuments.h"

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

// The documents of the results side that need no layout: the results document itself,
// the extract and bibliography documents.
namespace mavrelon::cli {
namespace {

// The UTF-16 a streamed document holds before it is written out as UTF-8.
constexpr qsizetype PieceSize = 1 << 15;

// The source with 1-based number `n` of the sources query, as the results window
// positions the record set on it.
bool PositionOnSource(Context &ctx, data::Recordset &sources, int n)
{
    if (n < 1 || n > sources.RecordCount()) {
        ctx.err << "there is no source " << n << " (the query found " << sources.RecordCount() << ")\n";
        return false;
    }
    sources.MoveFirst();
    sources.Move(n - 1);
    return true;
}

} // namespace

// The results document a source at a time from the rows as the database gives them,
// written as UTF-8 after each source: no record set of every row and no document in
// UTF-16. The whole output is kept until the query has run to its end, so that a query
// that fails part way writes nothing, as the rows format does.
int WriteSourcesMarkup(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    const core::AppState &state = core::State();
    const data::Query query =
        data::SourcesQuery(session.NameType, state.SelectedNames, state.BookKindFilter, state.CommunityFilter);
    if (query.isEmpty())
        return QueryFailed(ctx, QString());
    const results::ResultsDocumentWriter writer(state.SelectedNames, state.HebrewDisplay);
    QByteArray bytes;
    QString piece = results::ResultsDocumentWriter::Header();
    std::optional<results::SourceColumns> columns;
    // The name and the passage are decoded into the same two strings at every row.
    results::SourceFields source;
    const auto read = [](QString &out, const QList<data::RawValue> &values, int column) {
        if (column < 0 || column >= values.size() || values.at(column).kind == data::RawValue::Kind::Null)
            out.truncate(0);
        else if (values.at(column).kind == data::RawValue::Kind::Text)
            data::DecodeUtf8(out, values.at(column).bytes);
        else
            out = values.at(column).ToVariant().toString();
    };
    qint32 count = 0;
    QString error;
    const bool ok = data::ForEachRow(
        ctx.databasePath, query, [&columns](const QStringList &names) { columns.emplace(names); },
        [&](const QList<data::RawValue> &values) {
            read(source.name, values, columns->name);
            const int place = columns->place;
            source.place = place >= 0 && place < values.size() ? values.at(place).ToVariant() : QVariant();
            read(source.text, values, columns->text);
            writer.AppendSource(piece, source, ++count);
            if (piece.size() >= PieceSize) {
                data::AppendUtf8(bytes, piece);
                piece.truncate(0);
            }
        },
        &error);
    if (!ok)
        return QueryFailed(ctx, error);
    if (count == 0)
        return NoSourcesFound(ctx);
    if (!formatArgs.isEmpty())
        return UsageError(ctx, u"unknown option: "_s + formatArgs.first());
    data::AppendUtf8(bytes, piece);
    ctx.out.flush();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return 0;
}

// extract --type M|F --name SPELLING ... [--kind R|S] [--community A|S] --source N [--full-text]
int RunExtract(Context &ctx, const QStringList &args)
{
    QStringList flags;
    const Options o = Parse(args, {u"type"_s, u"kind"_s, u"community"_s, u"source"_s}, {u"name"_s}, &flags);
    const QString usage = u"usage: extract --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S] "
                          "--source N [--full-text]"_s;
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    const bool fullText = flags == QStringList{u"--full-text"_s};
    if (!flags.isEmpty() && !fullText)
        return UsageError(ctx, usage);
    data::QuerySession session;
    int n = 0;
    const int rc = RunSourcesQuery(ctx, o, usage, session, &n);
    if (rc != 0)
        return rc;
    data::Recordset &sources = session.datNameCard.recordset();
    if (!PositionOnSource(ctx, sources, n))
        return ExitError;
    const core::AppState &state = core::State();
    const auto document = results::BuildExtractDocument(sources, fullText, ctx.programFolder, state.SelectedNames,
                                                        state.HebrewDisplay);
    if (!document) {
        ctx.err << "source " << n << " has no full-text file\n";
        return ExitNotFound;
    }
    ctx.out << *document;
    return 0;
}

// bibliography --type M|F --name SPELLING ... --source N, or bibliography --book NUM
int RunBibliography(Context &ctx, const QStringList &args)
{
    const Options o =
        Parse(args, {u"type"_s, u"kind"_s, u"community"_s, u"source"_s, u"book"_s}, {u"name"_s});
    const QString usage = u"usage: bibliography --type M|F --name SPELLING [--name ...] --source N | "
                          "bibliography --book NUM"_s;
    if (!o.error.isEmpty())
        return UsageError(ctx, o.error);
    if (o.values.contains(u"book"_s)) {
        if (o.values.size() != 1 || !o.positional.isEmpty())
            return UsageError(ctx, usage);
        if (!DatabaseUsable(ctx))
            return ExitError;
        data::DataSource books;
        books.SetDatabaseName(ctx.databasePath);
        books.SetRecordSource(data::BooksListQuery());
        if (!books.Refresh())
            return QueryFailed(ctx, books);
        data::Recordset &rs = books.recordset();
        const QString wanted = o.value(u"book"_s);
        while (!rs.Eof() && data::GetFieldText(rs, u"Num"_s) != wanted)
            rs.MoveNext();
        if (rs.Eof()) {
            ctx.err << "there is no book " << wanted << '\n';
            return ExitNotFound;
        }
        ctx.out << results::BuildBibliographyDocument(rs);
        return 0;
    }
    data::QuerySession session;
    int n = 0;
    const int rc = RunSourcesQuery(ctx, o, usage, session, &n);
    if (rc != 0)
        return rc;
    data::Recordset &sources = session.datNameCard.recordset();
    if (!PositionOnSource(ctx, sources, n))
        return ExitError;
    ctx.out << results::BuildBibliographyDocument(sources);
    return 0;
}

} // namespace mavrelon::cli
