#pragma once

#include "print/PrintJob.h"
#include "richtext/Exports.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mavrelon::data {
class Recordset;
}
namespace mavrelon::print {
class PrinterDevice;
}
namespace mavrelon::richtext {
class PrintMetrics;
}

// The results document of a query exported or printed a source at a time: from the
// record to its markup, its paragraphs, the export or the print job, so that neither
// the document nor its export is ever held whole. What comes out is what the whole
// document (BuildResultsDocument, ParseDocument, ExportDocument or PrintMarkup) gives.
namespace mavrelon::results {

// The export of every record of `sources` (left past its last record), handed to `write`
// in order, a piece at a time.
void ExportResults(data::Recordset &sources, const QStringList &selectedNames, bool hebrewDisplay,
                   const richtext::ExportRequest &request, const std::function<void(const QString &)> &write);

// The same document printed by one job, as print::PrintMarkup prints a markup document.
// True when the printer took it.
bool PrintResults(data::Recordset &sources, const QStringList &selectedNames, bool hebrewDisplay,
                  print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                  const richtext::ExportRequest &request, const print::PrintSetup &setup, bool withTitle);

} // namespace mavrelon::results
