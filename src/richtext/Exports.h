#pragma once

#include "Markup.h"
#include "ViewSettings.h"

#include <QSet>
#include <QString>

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
    int layoutThreads = 0;                 // text and RTF of a long document: 0 as the machine allows
};

QString ExportDocument(const Document &doc, const ExportRequest &request);

// Print text of an already broken print layout is the engine's input; these name its
// items so that the reader and the writer agree.
inline constexpr auto HebrewLineMarker = u"*HEBREW*";
inline constexpr auto EnglishLineMarker = u"*ENGLISH*";
inline constexpr auto HardReturn = u"*HARDCR*";

} // namespace mavrelon::richtext
