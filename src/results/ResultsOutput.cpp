#include "ResultsOutput.h"

#include "ResultsDocument.h"
#include "data/DataSource.h"
#include "print/PrintOutput.h"
#include "richtext/Markup.h"

#include <vector>

namespace mavrelon::results {
namespace {

// For the RTF, whose colour table comes first: for each source, the colour pairs that
// the codes of it and of every later source name (one past the last: none). The markup
// is made for this and thrown away; it is cheap beside the layout.
std::vector<quint32> ColorsFrom(data::Recordset &sources, const ResultsDocumentWriter &writer)
{
    std::vector<quint32> colors;
    QString piece;
    qint32 number = 0;
    for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext()) {
        piece.clear();
        writer.AppendSource(piece, sources, ++number);
        colors.push_back(richtext::ColorCodes(piece));
    }
    colors.push_back(0);
    for (qsizetype k = qsizetype(colors.size()) - 2; k >= 0; --k)
        colors[k] |= colors[k + 1];
    return colors;
}

void Stream(data::Recordset &sources, const QStringList &selectedNames, bool hebrewDisplay,
            const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    const ResultsDocumentWriter markup(sources, selectedNames, hebrewDisplay);
    std::vector<quint32> colorsToCome;
    if (request.kind == richtext::ExportKind::RichText)
        colorsToCome = ColorsFrom(sources, markup);

    richtext::MarkupReader reader;
    // The header first: the writer reads the style set and the direction from it.
    reader.Feed(ResultsDocumentWriter::Header());
    const std::unique_ptr<richtext::ExportWriter> writer = richtext::ExportWriter::Create(reader.document(), request);
    auto pass = [&](quint32 toCome) {
        for (const richtext::Paragraph &p : reader.TakeParagraphs())
            writer->Add(p);
        const QString text = writer->Take(toCome);
        if (!text.isEmpty())
            write(text);
    };
    QString piece;
    qint32 number = 0;
    for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext()) {
        piece.clear();
        markup.AppendSource(piece, sources, ++number);
        reader.Feed(piece);
        // Without the colour table's needs every colour may come: the writer only holds
        // back what it must.
        const quint32 later = colorsToCome.empty() ? ~0u : colorsToCome[number];
        pass(reader.HeldColors() | later);
    }
    reader.Finish();
    pass(0);
    write(writer->Finish());
}

} // namespace

void ExportResults(data::Recordset &sources, const QStringList &selectedNames, bool hebrewDisplay,
                   const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    Stream(sources, selectedNames, hebrewDisplay, request, write);
}

bool PrintResults(data::Recordset &sources, const QStringList &selectedNames, bool hebrewDisplay,
                  print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                  const richtext::ExportRequest &request, const print::PrintSetup &setup, bool withTitle)
{
    print::PrintJob job(printer, setup);
    job.BeginDocument(withTitle);
    Stream(sources, selectedNames, hebrewDisplay, print::PrintTextRequest(printer, metrics, request, setup),
           [&job](const QString &text) { job.FeedDocument(text); });
    return job.EndDocument();
}

} // namespace mavrelon::results
