/*
 * Prints a markup document by exporting it as print text and handing that to one PrintJob. The
 * export has already broken the lines when the job starts.
 */
#include "PrintOutput.h"

#include "QtPrinterDevice.h"

#include "richtext/Markup.h"

namespace mavrelon::print {

richtext::ExportRequest PrintTextRequest(PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                                         richtext::ExportRequest request, const PrintSetup &setup)
{
    // The caller's other fields pass through unchanged. The request only points to the metrics, so
    // they must outlive its use.
    request.kind = richtext::ExportKind::PrintText;
    request.settingsRoot = setup.SettingsRoot;
    request.metrics = &metrics;
    // Takes the margin from the setup that the job also uses, so both work from the same value.
    request.printWidth = ViewPrintWidth(printer, setup.PrintMargin);
    return request;
}

bool PrintMarkup(PrinterDevice &printer, const richtext::PrintMetrics &metrics, const QString &markup,
                 richtext::ExportRequest request, const PrintSetup &setup, bool withTitle)
{
    request = PrintTextRequest(printer, metrics, std::move(request), setup);
    // The parsed document is not kept for the print: only its print text is read.
    const QString text = richtext::ExportDocument(richtext::ParseDocument(markup), request);
    PrintJob job(printer, setup);
    return job.PrintDocument(text, withTitle);
}

} // namespace mavrelon::print
