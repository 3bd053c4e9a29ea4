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
// query's row to its markup, its paragraphs, the export or the print job, so that
// neither the document nor its export is ever held whole (nor the rows, where the
// sources come from a stepped statement). What comes out is what the whole document
// (BuildResultsDocument, ParseDocument, then ExportDocument or PrintMarkup) gives.
namespace mavrelon::results {

struct SourceFields;

// Calls `source` with every source of a query in order, from the start each time it is
// called (also from within `source`); false when the query failed (the sources passed on are then a part only).
using ForEachSource = std::function<bool(const std::function<void(const SourceFields &)> &source)>;

// The records of `sources` (left past the last).
ForEachSource RecordsOf(data::Recordset &sources);

// The number of sources, or -1 when the query failed. The export goes to `write` in
// order, a piece at a time; with no source nothing is written. The RTF, whose
// colour table comes first, reads them a second time when a colour the markup can name
// has not shown in its first sources.
qint32 ExportResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                     const richtext::ExportRequest &request, const std::function<void(const QString &)> &write);

// The same document printed by one job, as print::PrintMarkup prints a markup document;
// `printed` tells whether the printer took it. With no source the printer is not used.
qint32 PrintResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                    print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                    const richtext::ExportRequest &request, const print::PrintSetup &setup, bool withTitle,
                    bool *printed);

} // namespace mavrelon::results
