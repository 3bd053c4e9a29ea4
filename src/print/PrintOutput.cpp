#include "PrintOutput.h"

#include "QtPrinterDevice.h"

#include "richtext/Markup.h"

namespace mavrelon::print {

bool PrintMarkup(PrinterDevice &printer, const richtext::PrintMetrics &metrics, const QString &markup,
                 richtext::ExportRequest request, const PrintSetup &setup, bool withTitle)
{
    const richtext::Document document = richtext::ParseDocument(markup);
    request.kind = richtext::ExportKind::PrintText;
    request.settingsRoot = setup.SettingsRoot;
    request.metrics = &metrics;
    request.printWidth = ViewPrintWidth(printer, setup.PrintMargin);
    const QString text = richtext::ExportDocument(document, request);
    PrintJob job(printer, setup);
    return job.PrintDocument(text, withTitle);
}

} // namespace mavrelon::print
