#include "Cli.h"
#include "CliOptions.h"

#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "richtext/Markup.h"
#include "settings/RegKeys.h"

using namespace Qt::StringLiterals;

namespace mavrelon::cli {

// render [--format text|rtf|print|pdf] [--width PIXELS] [--lines N] [--marked 1,3,...]
//        [--print-width PIXELS] [--output FILE | --printer]: a markup document on
// standard input, laid out as the results view lays it out (numbered documents with
// their extract limit), exported; pdf prints it to FILE or to the default printer.
int RunRender(Context &ctx, const QStringList &args)
{
    richtext::ExportRequest request;
    request.settingsRoot = settings::UserRoot();
    QString format = u"text"_s;
    QStringList layoutArgs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args.at(i) == u"--format" && i + 1 < args.size())
            format = args.at(++i);
        else
            layoutArgs.append(args.at(i));
    }
    if (format != u"text" && format != u"rtf" && format != u"print" && format != u"pdf") {
        ctx.err << "render: --format takes text, rtf, print or pdf, not " << format << '\n';
        return ExitError;
    }
    ExportOptions options;
    if (!ParseExportOptions(ctx, layoutArgs, request, options, format == u"pdf"))
        return ExitError;
    request.kind = format == u"rtf" ? richtext::ExportKind::RichText
        : format == u"print"        ? richtext::ExportKind::PrintText
                                    : richtext::ExportKind::PlainText;
    if (format == u"pdf" && options.output.isEmpty() == !options.toPrinter) {
        ctx.err << "render: --format pdf takes --output FILE or --printer\n";
        return ExitError;
    }
    richtext::InstallFontSubstitutions();
    const QString markup = ReadStandardInput();
    const richtext::Document doc = richtext::ParseDocument(markup);
    request.limitExtracts = doc.Numbered();
    if (format == u"pdf")
        return PrintMarkupDocument(ctx, markup, request, nullptr, options.output);
    WriteLarge(ctx.out, richtext::ExportDocument(doc, request));
    return 0;
}

} // namespace mavrelon::cli
