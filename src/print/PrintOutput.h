#pragma once

#include "PrintJob.h"

#include "richtext/Exports.h"

namespace mavrelon::richtext {
class PrintMetrics;
}

namespace mavrelon::print {

class PrinterDevice;

// A markup document printed whole, as a print button prints a view: laid out by the
// print-text export for the printer's line width (in its pixels) and with its metrics,
// then printed by one job. `request` brings the view's state (extract lines, marks);
// its kind, print width, metrics and settings root are set here. True when the printer
// took the document.
// `request` made the print-text export for `printer`, as PrintMarkup makes it.
richtext::ExportRequest PrintTextRequest(PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                                         richtext::ExportRequest request, const PrintSetup &setup);

bool PrintMarkup(PrinterDevice &printer, const richtext::PrintMetrics &metrics, const QString &markup,
                 richtext::ExportRequest request, const PrintSetup &setup, bool withTitle);

} // namespace mavrelon::print
