#include "ResultsOutput.h"

#include "ResultsDocument.h"
#include "data/DataSource.h"
#include "print/PrintOutput.h"
#include "richtext/Markup.h"

#include <memory>
#include <vector>

namespace mavrelon::results {
namespace {

// For the RTF, whose colour table comes first: for each source, the colour pairs that
// the codes of it and of every later source name, then 0 for none after the last. The
// markup is made for this and thrown away.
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

// The RTF is held until every colour still to come is in its table. Almost always the
// first source brings every colour the markup can name; where one has not come after so
// many sources (no marked name shows), the sources are read once more from the start to
// learn which colours each one still brings, so that the RTF is not held to its end.
constexpr qint32 HeldBeforeReading = 64;

// The export of the sources to `write`; for none, nothing.
qint32 Stream(const ForEachSource &sources, const QStringList &selectedNames, bool hebrewDisplay,
              const richtext::ExportRequest &request, const std::function<void(const QString &)> &write)
{
    const ResultsDocumentWriter markup(selectedNames, hebrewDisplay);
    const bool rich = request.kind == richtext::ExportKind::RichText;
    std::vector<quint32> colorsToCome;
    bool colorsRead = false, failed = false, written = false;

    richtext::MarkupReader reader;
    // The header first: the writer reads the style set and the direction from it.
    reader.Feed(ResultsDocumentWriter::Header());
    const std::unique_ptr<richtext::ExportWriter> writer = richtext::ExportWriter::Create(reader.document(), request);
    auto pass = [&](quint32 toCome) {
        for (const richtext::Paragraph &p : reader.TakeParagraphs())
            writer->Add(p);
        const QString text = writer->Take(toCome);
        if (!text.isEmpty()) {
            write(text);
            written = true;
        }
    };
    QString piece;
    qint32 number = 0;
    const bool read = sources([&](const SourceFields &source) {
        if (failed)
            return;
        piece.clear();
        markup.AppendSource(piece, source, ++number);
        reader.Feed(piece);
        quint32 later = ~0u;
        if (rich) {
            if (!written && !colorsRead && number > HeldBeforeReading) {
                colorsRead = true;
                failed = !ColorsFrom(sources, markup, colorsToCome);
                if (failed)
                    return;
            }
            // Every colour may still come where the reading did not say (a query that
            // now gives more rows).
            later = !colorsRead ? ResultsDocumentWriter::Colors
                : size_t(number) < colorsToCome.size() ? colorsToCome[number] : ~0u;
        }
        pass(reader.HeldColors() | later);
    });
    if (!read || failed)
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
    return [&sources, depth = std::make_shared<int>(0)](const std::function<void(const SourceFields &)> &source) {
        const SourceColumns columns(sources.FieldNames());
        // A reading from within another's source leaves the outer one where it was.
        const qsizetype at = sources.AbsolutePosition();
        ++*depth;
        for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext())
            source(ReadSource(sources, columns));
        if (--*depth > 0) {
            sources.MoveFirst();
            sources.Move(at);
        }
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
