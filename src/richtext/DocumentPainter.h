#pragma once

#include "Layout.h"
#include "Markup.h"
#include "ViewSettings.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QTextLayout;

namespace mavrelon::richtext {

class ScreenMeasure;

// What the painter shows besides the text.
struct PaintState final {
    QColor background = Qt::white;
    int selected = -1;
    const QSet<int> *marked = nullptr;
    const QSet<int> *shown = nullptr;
    QString markedLabel;
    QString shownLabel;
};

// The one routine that draws a laid-out document on any QPainter. It keeps the shaped
// lines it has drawn, so that scrolling does not shape them again: lines, not whole
// paragraphs, since a passage of megabytes is one paragraph, and its shaped lines would
// take many times the memory of its text.
class DocumentPainter final
{
public:
    DocumentPainter(const Document &doc, const ViewStyles &styles, const ScreenMeasure &measure);
    ~DocumentPainter();
    DocumentPainter(const DocumentPainter &) = delete;
    DocumentPainter &operator=(const DocumentPainter &) = delete;

    // Paints the paragraphs that meet [top, top + area.height()) of the document into
    // `area` (the text column; the start edge is its right side for a right-to-left
    // document).
    void Paint(QPainter &painter, DocumentLayout &layout, const QRectF &area, double top, const PaintState &state);
    void Clear();
    // Text already in display order (LogicalHebrew off) is drawn without reordering.
    void SetVisualOrder(bool visual);
    // A run background equal to the page's is not painted, so that the selection shows.
    void SetPageColor(const QColor &color);

    // Where the source number of a number paragraph's first line ends, from the start edge.
    static double NumberEnd(const ParagraphLayout &pl);

private:
    struct Group {
        std::unique_ptr<QTextLayout> layout;
        int line = 0;
        double x = 0;
    };
    // The shaped runs of one line.
    std::vector<Group> &Groups(int paragraph, const ParagraphLayout &pl, int line);
    static double VisualX(const LayoutLine &line, int piece, bool rtl);
    void PaintParagraph(QPainter &painter, int paragraph, const ParagraphLayout &pl, const QRectF &area, double y,
                        const PaintState &state);

    const Document &m_doc;
    const ViewStyles &m_styles;
    const ScreenMeasure &m_measure;
    std::unordered_map<qint64, std::vector<Group>> m_cache;  // by paragraph << 32 | line
    bool m_visualOrder = false;
    QColor m_page = Qt::white;
};

} // namespace mavrelon::richtext
