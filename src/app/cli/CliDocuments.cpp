#include "CliResults.h"

#include "CliOptions.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "data/QuerySession.h"
#include "results/ResultsDocument.h"
#include "results/SourceDocuments.h"

using namespace Qt::StringLiterals;

// The documents of the results side that need no layout: the results document itself,
// the extract and bibliography documents.
namespace mavrelon::cli {
namespace {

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

QString ResultsMarkup(data::QuerySession &session)
{
    const core::AppState &state = core::State();
    return results::BuildResultsDocument(session.datNameCard.recordset(), state.SelectedNames, state.HebrewDisplay)
        .document;
}

int WriteSourcesMarkup(Context &ctx, data::QuerySession &session, const QStringList &formatArgs)
{
    if (!formatArgs.isEmpty())
        return UsageError(ctx, u"unknown option: "_s + formatArgs.first());
    WriteLarge(ctx.out, ResultsMarkup(session));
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
