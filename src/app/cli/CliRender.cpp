#include "Cli.h"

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
    bool haveMarks = false;
    bool toPrinter = false;
    QString output;
    auto number = [&ctx](const QString &option, const QString &value, int low, int high, int &out) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < low || n > high) {
            ctx.err << "render: " << option << " takes a number from " << low << " to " << high << ", not " << value
                    << '\n';
            return false;
        }
        out = n;
        return true;
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == u"--printer") {
            toPrinter = true;
            continue;
        }
        const bool takesValue = arg == u"--format" || arg == u"--width" || arg == u"--lines" || arg == u"--marked"
            || arg == u"--print-width" || arg == u"--output";
        if (!takesValue) {
            ctx.err << "render: unknown argument " << arg << '\n';
            return 2;
        }
        if (i + 1 >= args.size()) {
            ctx.err << "render: " << arg << " needs a value\n";
            return 2;
        }
        const QString value = args.at(++i);
        if (arg == u"--format") {
            if (value != u"text" && value != u"rtf" && value != u"print" && value != u"pdf") {
                ctx.err << "render: --format takes text, rtf, print or pdf, not " << value << '\n';
                return 2;
            }
            format = value;
        } else if (arg == u"--width") {
            int w = 0;
            if (!number(arg, value, 40, 100000, w))
                return 2;
            request.width = w;
        } else if (arg == u"--lines") {
            if (!number(arg, value, 1, 32000, request.extractLines))
                return 2;
        } else if (arg == u"--output") {
            output = value;
        } else if (arg == u"--print-width") {
            if (!number(arg, value, 1, 1000000, request.printWidth))
                return 2;
        } else {
            haveMarks = true;
            for (const QString &piece : value.split(u',', Qt::SkipEmptyParts)) {
                int n = 0;
                if (!number(arg, piece.trimmed(), 1, 1000000, n))
                    return 2;
                request.marked.insert(n - 1);
            }
        }
    }
    request.kind = format == u"rtf" ? richtext::ExportKind::RichText
        : format == u"print"        ? richtext::ExportKind::PrintText
                                    : richtext::ExportKind::PlainText;
    request.markedOnly = haveMarks;
    if (format == u"pdf" && output.isEmpty() == !toPrinter) {
        ctx.err << "render: --format pdf takes --output FILE or --printer\n";
        return 2;
    }
    richtext::InstallFontSubstitutions();
    const QString markup = ReadStandardInput();
    const richtext::Document doc = richtext::ParseDocument(markup);
    request.limitExtracts = doc.Numbered();
    if (format == u"pdf")
        return PrintMarkupDocument(ctx, markup, request, nullptr, output);
    ctx.out << richtext::ExportDocument(doc, request);
    return 0;
}

} // namespace mavrelon::cli
