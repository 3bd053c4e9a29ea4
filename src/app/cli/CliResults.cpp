#include "CliResults.h"

#include "CliOptions.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "data/QuerySession.h"
#include "print/PrintJob.h"
#include "results/ResultsOutput.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "settings/RegKeys.h"

#include <QDir>

using namespace Qt::StringLiterals;

// The exports of the results document: through the view's layout and the printer, so
// only in the program that loads the GUI libraries.
namespace mavrelon::cli {
namespace {

int WriteExport(Context &ctx, data::QuerySession &session, const QStringList &formatArgs, richtext::ExportKind kind)
{
    richtext::ExportRequest request;
    ExportOptions options;
    if (!ParseExportOptions(ctx, formatArgs, request, options, false))
        return ExitError;
    if (!options.output.isEmpty() || options.toPrinter)
        return UsageError(ctx, u"--output and --printer are for --format pdf"_s);
    request.kind = kind;
    request.settingsRoot = settings::UserRoot();
    request.limitExtracts = true;
    richtext::InstallFontSubstitutions();
    // Written as it is made: standard output is checked once at the end.
    const core::AppState &state = core::State();
    results::ExportResults(session.datNameCard.recordset(), state.SelectedNames, state.HebrewDisplay, request,
                           [&ctx](const QString &text) { WriteLarge(ctx.out, text); });
    return 0;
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
    richtext::ExportRequest request;
    ExportOptions options;
    if (!ParseExportOptions(ctx, formatArgs, request, options, true))
        return ExitError;
    if (options.output.isEmpty() == !options.toPrinter)
        return UsageError(ctx, u"--format pdf takes --output FILE or --printer"_s);
    request.limitExtracts = true;
    request.markedOnly = options.haveMarks;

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
                       return results::PrintResults(session.datNameCard.recordset(), state.SelectedNames,
                                                    state.HebrewDisplay, printer, metrics, request, setup, true);
                   });
}

} // namespace mavrelon::cli
