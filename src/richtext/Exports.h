#pragma once

#include "Markup.h"
#include "ViewSettings.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// The exports of a laid-out document: plain text (CR LF line ends), RTF and HTML for the
// clipboard, and the print text that the print engine prints line by line. Plain text,
// RTF and HTML are written from paragraphs: a soft line break is layout, not text.
namespace mavrelon::richtext {

class PrintMetrics;

enum class ExportKind { PlainText = 0, RichText = 1, PrintText = 2, Html = 3 };

struct ExportRequest final {
    ExportKind kind = ExportKind::PlainText;
    QString settingsRoot;                  // the settings store the styles come from
    ColorSection colors = ColorSection::Results;
    double width = 800;                    // screen pixels: the line width of text and RTF
    int extractLines = 5;                  // 32000: whole extracts
    bool limitExtracts = false;            // ResultsOption2
    QSet<int> marked;                      // 0-based sources
    bool markedOnly = false;
    int printWidth = 0;                    // printer pixels; 0: 10,500 twips
    const PrintMetrics *metrics = nullptr; // null: printer-like default metrics
    // Text, RTF, HTML of a long document: 0 as the machine allows. The desktop program does
    // all its work on its one thread, so one unless a caller asks.
    int layoutThreads = 1;
    // The styles most paragraphs are laid out in (bit k for style k): the threads that
    // lay out a long document make their fonts while its first paragraphs are awaited.
    quint32 layoutStyles = 1;
};

QString ExportDocument(const Document &doc, const ExportRequest &request);

// An export written a paragraph at a time, so that a document read a piece at a time
// (MarkupReader) is exported without being held whole; ExportDocument is one over every
// paragraph. The texts taken, joined, are ExportDocument's text.
class ExportWriter
{
public:
    // `doc` gives the header and must outlive the writer; its paragraphs are not read.
    static std::unique_ptr<ExportWriter> Create(const Document &doc, const ExportRequest &request);
    virtual ~ExportWriter();

    virtual void Add(const Paragraph &paragraph) = 0;
    // The same for a paragraph the caller lets go of. What the writer keeps of it while it
    // is laid out comes back through TakeSpent, for the caller to free on the thread that
    // made it (freeing it on another costs that thread's allocator a lock).
    virtual void Add(Paragraph &&paragraph);
    // Appends to `spent` the paragraphs given to Add(Paragraph &&) that were kept, are
    // written and are held no more.
    virtual void TakeSpent(std::vector<Paragraph> &spent);
    // The caller waits for more paragraphs: those added are laid out meanwhile, not held
    // to go with the next.
    virtual void Idle();
    // What is final of the export so far, given that the paragraphs still to come use
    // no colour pair outside `colorsToCome` (bit k for "Ck"): the RTF's colour table,
    // which comes first, lists the colours in the order the text uses them.
    virtual QString Take(quint32 colorsToCome);
    // After the last paragraph: the rest of the export.
    virtual QString Finish() = 0;

protected:
    // What was written since the last call.
    QString TakeOut();

    QString m_out;
};

// Appends the RTF of a text: "\\", "{" and "}" escaped, printable ASCII as it is, every
// other UTF-16 unit as "\\uN" (N signed) and its Windows-1255 byte ("\\'xx") or "?".
void AppendRtfEscaped(QString &out, QStringView text);

// Print text of an already broken print layout is the engine's input; these name its
// items so that the reader and the writer agree.
inline constexpr auto HebrewLineMarker = u"*HEBREW*";
inline constexpr auto EnglishLineMarker = u"*ENGLISH*";
inline constexpr auto HardReturn = u"*HARDCR*";

} // namespace mavrelon::richtext
