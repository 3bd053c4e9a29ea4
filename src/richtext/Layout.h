#pragma once

#include "Markup.h"

#include <QList>

#include <vector>

// Line breaking of a parsed document, for any measure (screen pixels or printer twips).
// Positions run from the line's start edge (the right edge of a right-to-left line).
namespace mavrelon::richtext {

class TextMeasure;

// A piece of one run on one line; [begin, end) indexes the run's text.
struct LinePiece final {
    int segment = 0;
    int run = 0;
    int begin = 0;
    int end = 0;
    double x = 0;       // start-edge offset of the piece's start
    double width = 0;
    bool segmentStart = false;  // the first piece of its segment on this line
};

// A stretch of one line as it shows: a piece, or the part of one that has a single
// direction. A line's runs go from its start edge in display order, so that each drawn
// on its own at x, in its own direction, shows what the unbroken paragraph shows there.
struct LineRun final {
    int piece = 0;      // into the line's pieces
    int begin = 0;      // [begin, end) indexes the run's text, like the piece's
    int end = 0;
    double x = 0;       // start-edge offset of the run's start edge
    double width = 0;
    bool rightToLeft = true;
    bool segmentStart = false;  // the first run of its segment on this line
};

struct LayoutLine final {
    QList<LinePiece> pieces;  // in reading order
    QList<LineRun> runs;      // in display order
    double y = 0;       // top, from the paragraph's top
    double ascent = 0;
    double descent = 0;
    double start = 0;   // where the line's text starts (its column)
    double end = 0;     // where its text ends
    bool last = false;  // the last line of its paragraph as shown
    double Height() const { return ascent + descent; }
};

struct ParagraphLayout final {
    QList<LayoutLine> lines;
    // The embedding levels of the whole paragraph, its segments joined by a tab; the
    // first character of run r of segment s is levels[offsets[s][r]]. Empty unless the
    // runs are placed.
    QByteArray levels;
    QList<QList<int>> offsets;
    double height = 0;       // with the space after the paragraph
    bool truncated = false;  // an extract with more lines than are shown
    bool valid = false;
};

struct LayoutOptions final {
    double width = 600;      // the line width, in the measure's unit
    int extractLines = 5;    // 32000: whole extracts
    bool limitExtracts = false;
    // False for a reader of the lines' pieces alone (the text exports): the runs of each
    // line in display order, and their positions, are then not worked out.
    bool placeRuns = true;
};

// The sign that an extract continues.
QString ContinuationSign();

// Breaks one paragraph. An extract (when limited) shows at most `extractLines` lines,
// its last one leaving room for the continuation sign.
ParagraphLayout LayoutParagraph(const Paragraph &paragraph, const Document &doc, const TextMeasure &measure,
                                const LayoutOptions &options);

// Whether the paragraph shows all of its text at any width, so that a reader of what it
// shows, not where, needs no layout: it has no line limit, and no blank where a break
// could leave one out (a segment that starts with one, or ends with one before another
// segment's text). Its trailing blanks are left out at any width.
bool ShowsAllAtAnyWidth(const Paragraph &paragraph, const LayoutOptions &options);

// A document laid out paragraph by paragraph on demand; paragraphs not yet laid out
// count with an estimated height, so that opening a long document costs what is shown.
class DocumentLayout final
{
public:
    DocumentLayout(const Document &doc, const TextMeasure &measure, const LayoutOptions &options);

    const LayoutOptions &Options() const { return m_options; }
    int Count() const { return int(m_paragraphs.size()); }
    const ParagraphLayout &At(int paragraph);  // lays it out if needed
    bool IsLaidOut(int paragraph) const { return m_paragraphs[paragraph].valid; }
    void LayoutAll();

    double Top(int paragraph);                 // from the document's top
    double Height(int paragraph) const;
    double TotalHeight();
    // The paragraph at y (the last one for y below the end), -1 for an empty document.
    int ParagraphAt(double y);

private:
    void UpdateTops();
    double Estimate(const Paragraph &p) const;

    const Document &m_doc;
    const TextMeasure &m_measure;
    LayoutOptions m_options;
    std::vector<ParagraphLayout> m_paragraphs;
    std::vector<double> m_heights;
    std::vector<double> m_tops;  // Count() + 1 entries
    bool m_topsDirty = true;
};

} // namespace mavrelon::richtext
