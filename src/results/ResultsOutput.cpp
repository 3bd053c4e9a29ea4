#include "ResultsOutput.h"

#include "ResultsDocument.h"
#include "data/DataSource.h"
#include "print/PrintOutput.h"
#include "richtext/Markup.h"

#include <vector>

namespace mavrelon::results {
namespace {

// For the RTF, whose colour table comes first: for each source, the colour pairs that
// the codes of it and of every later source name, then 0 for none after the last. The
// markup is made for this and thrown away; it is cheap beside the layout.
bool ColorsFrom(const ForEachSource &sources, const ResultsDocumentWriter &writer, std::vector<quint32> &colors)
{
    QString piece;
    qint32 number = 0;
    const bool read = sources([&](const SourceFields &source) {
        piece.clear();
        writer.AppendSource(piece, source, ++number);
        colors.push_back(richtext::ColorCodes(piece));
    });
    colors.push_back(0);
    for (qsizetype k = qsizetype(colors.size()) - 2; k >= 0; --k)
        colors[k] |= colors[k + 1];
    return read;
}

// The export of the sources to `write`; for none, nothing.
qint32 Stream(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
              const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    const ResultsDocumentWriter markup(selectedNames, hebrewDisplay);
    std::vector<quint32> colorsToCome;
    if (request.kind == richtext::ExportKind::RichText && !ColorsFrom(sources, markup, colorsToCome))
        return -1;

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
    const bool read = sources([&](const SourceFields &source) {
        piece.clear();
        markup.AppendSource(piece, source, ++number);
        reader.Feed(piece);
        // Every colour may still come where the first reading did not say (another
        // export, or a query that now gives more rows).
        const quint32 later = size_t(number) < colorsToCome.size() ? colorsToCome[number] : ~0u;
        pass(reader.HeldColors() | later);
    });
    if (!read)
        return -1;
    if (number == 0)
        return 0;
    reader.Finish();
    pass(0);
    write(writer->Finish());
    return number;
}

} // namespace

ForEachSource RecordsOf(data::Recordset &sources)
{
    return [&sources](const std::function<void(const SourceFields &)> &source) {
        const SourceColumns columns(sources.FieldNames());
        for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext())
            source(ReadSource(sources, columns));
        return true;
    };
}

qint32 ExportResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                     const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    return Stream(sources, selectedNames, hebrewDisplay, request, write);
}

qint32 PrintResults(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
                    print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                    const richtext::ExportRequest &request, const print::PrintSetup &setup, bool withTitle,
                    bool *printed)
{
    *printed = false;
    print::PrintJob job(printer, setup);
    job.BeginDocument(withTitle);
    // The job draws nothing before its first two lines, which come with the first source.
    const qint32 count =
        Stream(sources, selectedNames, hebrewDisplay, print::PrintTextRequest(printer, metrics, request, setup),
               [&job](const QString &text) { job.FeedDocument(text); });
    if (count > 0)
        *printed = job.EndDocument();
    return count;
}

} // namespace mavrelon::results
