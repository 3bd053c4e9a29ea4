/*
 * Implements a scrolling widget that shows a document made of sources and lets the user select,
 * mark and open them. Setting the caption parses the text, reads the styles and builds measure,
 * layout and painter in that order; the settings root and colour section are read at that moment,
 * so they must be set first. Paragraphs get their real heights only as they come near the screen,
 * so painting first lays out the visible part, corrects the scroll bar and then draws. Mouse and
 * keys change the selection, the marks or the bar's value, and each leads to a repaint. A change
 * of width or of the extract limits rebuilds the layout around an anchor paragraph.
 */
#include "VoroZuve.h"

#include "DocumentPainter.h"
#include "Exports.h"
#include "FontResolver.h"
#include "Layout.h"
#include "Markup.h"
#include "TextMeasure.h"
#include "settings/RegKeys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {
namespace {

// Pixels left free beside the text and, by way of DocTop and UpdateRange, above the first and
// below the last paragraph.
constexpr int Padding = 12;
// How far beyond the visible part the view lays out ahead of scrolling, in pixels.
constexpr double LayoutMargin = 400;

// The key codes the windows test for (27 Escape, 13 Enter, ...), as the platform's
// virtual key codes numbered them.
int KeyCode(const QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Escape: return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Space: return 32;
    // Qt reports Shift+Tab as a key of its own, while the virtual key code is the same as Tab's.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    default: break;
    }
    // F1 is 112, so F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;
    if (key > 0 && key < 256)
        return key;
    // Remaining keys pass on the platform's own code, or 0 when it supplies none.
    return event->nativeVirtualKey() > 0 ? int(event->nativeVirtualKey()) : 0;
}

} // namespace

// The widget's state and the work on it. Layout and painter are built from the document, styles
// and measure; being declared after these, they are destroyed before them.
class VoroZuve::Private
{
public:
    // The bar is a child of the view, so Qt deletes it with the view and this class must not.
    explicit Private(VoroZuve *view) : q(view), bar(new QScrollBar(Qt::Vertical, view)) {}

    VoroZuve *q;
    QScrollBar *bar;

    QString caption;
    QColor back = Qt::white;
    bool logical = true;
    int printWidth = 0;
    QString exportText;
    // Zero-based source index, -1 for none. The marked and shown sets hold the same kind of index,
    // and all three are reset when a document is loaded.
    int selected = -1;
    int extractLines = 5;
    bool option1 = false;
    bool option2 = false;
    bool hebrewWindows = true;
    QString markedMessage = u"*מסומן*"_s;
    QString shownMessage = u"*הוצג*"_s;
    QSet<int> marked;
    QSet<int> shown;
    // Not owned: it is handed on at each export, so the caller must keep the object alive until
    // then or set another.
    const PrintMetrics *metrics = nullptr;
    QString root = settings::UserRoot();
    ColorSection section = ColorSection::Results;

    Document doc;
    ViewStyles styles;
    std::unique_ptr<ScreenMeasure> measure;
    std::unique_ptr<DocumentLayout> layout;
    std::unique_ptr<DocumentPainter> painter;
    // The width the present layout was made for, compared with the text area's to tell when it is
    // out of date; -1 until the first layout.
    double laidOutWidth = -1;

    bool RightToLeft() const { return doc.header.rightToLeft; }

    // The column the text is set in, in widget coordinates. In a right-to-left document the bar
    // stands on the left: with a width of 500 and a bar of 16 the text runs from 28 to 488.
    QRectF TextArea() const
    {
        const int barWidth = bar->isHidden() ? 0 : bar->width();
        QRectF r(0, 0, q->width() - barWidth, q->height());
        if (RightToLeft())
            r.moveLeft(barWidth);
        return r.adjusted(Padding, 0, -Padding, 0);
    }

    // The document height shown at the widget's upper edge. With the bar at 0 it is -12, which
    // leaves the padding above the first paragraph.
    double DocTop() const { return bar->value() - Padding; }

    void PlaceScrollBar()
    {
        const int w = bar->sizeHint().width();
        bar->setGeometry(RightToLeft() ? 0 : q->width() - w, 0, w, q->height());
    }

    void Load()
    {
        // Painter and layout go first, because the document, styles and measure they were built
        // from are replaced next.
        painter.reset();
        layout.reset();
        doc = ParseDocument(caption);
        styles = ReadViewStyles(root, doc.StyleKey(), section);
        measure = std::make_unique<ScreenMeasure>(styles.fonts);
        marked.clear();
        shown.clear();
        selected = -1;
        // Needs the parsed header, which decides the bar's side, and must come before Rebuild,
        // because the bar's width goes into the text area's.
        PlaceScrollBar();
        Rebuild();
        bar->setValue(0);
        q->update();
    }

    void Rebuild()
    {
        if (!measure)
            return;
        painter.reset();
        LayoutOptions options;
        // The same floor of 40 is used where paintEvent and resizeEvent compare widths; a
        // different one there would make a very narrow view lay out again on every paint.
        options.width = std::max(40.0, TextArea().width());
        options.extractLines = extractLines;
        options.limitExtracts = option2;
        laidOutWidth = options.width;
        layout = std::make_unique<DocumentLayout>(doc, *measure, options);
        painter = std::make_unique<DocumentPainter>(doc, styles, *measure);
        // The painter is new, so it has to be told the order again.
        painter->SetVisualOrder(!logical);
        UpdateRange();
    }

    void UpdateRange()
    {
        if (!layout)
            return;
        // Padding above and below: a content height of 1000 in a view of 400 gives a maximum of
        // 624, where the last paragraph ends 12 pixels above the lower edge.
        const double content = layout->TotalHeight() + 2 * Padding;
        // The bar's valueChanged asks for a repaint, and this runs during painting, so a signal
        // here would set off another paint.
        const QSignalBlocker block(bar);
        bar->setRange(0, std::max(0, int(std::ceil(content - q->height()))));
        bar->setPageStep(std::max(1, q->height() - 40));
        bar->setSingleStep(std::max(1, int(measure->Ascent(0) + measure->Descent(0))));
    }

    // Lays out what is on screen (and a margin), keeping the paragraph at the top of the
    // view where it is while estimated heights turn into real ones.
    void Prepare()
    {
        if (!layout || layout->Count() == 0)
            return;
        const double height = q->height();
        const double top = DocTop();
        const int first = layout->ParagraphAt(std::max(0.0, top));
        // How far the view's upper edge lies inside the first paragraph (negative within the top
        // padding). This distance is what is kept while heights change.
        const double offset = top - layout->Top(first);
        // Two paragraphs above get real heights as well, which may shift the first one; the bar is
        // corrected for that at the end.
        for (int i = std::max(0, first - 2); i < first; ++i)
            layout->At(i);
        // Stops at the first paragraph that ends more than the margin below the view: with a
        // height of 600 and an offset of 30, past 1030 pixels from the first one's top.
        for (int i = first; i < layout->Count(); ++i) {
            layout->At(i);
            if (layout->Top(i + 1) > layout->Top(first) + offset + height + LayoutMargin)
                break;
        }
        // The range must follow the new heights before the value is set, or the bar would cut the
        // value off at the old maximum.
        UpdateRange();
        const QSignalBlocker block(bar);
        // If the first paragraph's top moves from 1000 to 1040 with an offset of 30, the bar goes
        // from 1042 to 1082 and the picture stands still.
        if (top > -Padding)
            bar->setValue(int(std::lround(layout->Top(first) + offset + Padding)));
    }

    // Puts paragraph `paragraph` at `screenY`.
    void ScrollParagraphTo(int paragraph, double screenY)
    {
        if (!layout || layout->Count() == 0)
            return;
        // Lays out from a little above the target to a margin beyond a full view below it, so that
        // the tops used here rest on real heights.
        for (int i = std::max(0, paragraph - 2); i < layout->Count(); ++i) {
            layout->At(i);
            if (layout->Top(i) > layout->Top(paragraph) + q->height() + LayoutMargin)
                break;
        }
        UpdateRange();
        // DocTop solved for the bar's value. The bar limits it to its range, so a paragraph near
        // the end may stand lower than asked.
        bar->setValue(int(std::lround(layout->Top(paragraph) - screenY + Padding)));
    }

    void EnsureSourceVisible(int source)
    {
        if (!layout || source < 0 || source >= doc.sources.size())
            return;
        const SourceInfo &s = doc.sources.at(source);
        // The whole source is laid out first, so that its top and bottom are measured and not
        // estimated.
        for (int i = s.firstParagraph; i < s.firstParagraph + s.paragraphCount; ++i)
            layout->At(i);
        UpdateRange();
        const double top = layout->Top(s.firstParagraph);
        const double bottom = layout->Top(s.firstParagraph + s.paragraphCount);
        // Read after UpdateRange, since a shorter range can pull the bar's value down.
        const double viewTop = DocTop();
        const double viewBottom = viewTop + q->height();
        // A source that starts too high, or is too tall to fit, is shown from its beginning. One
        // that only runs out below is moved up just far enough: a bottom at 1000 in a view of 400
        // sets the bar to 624.
        if (top < viewTop + Padding || bottom - top > q->height() - 2 * Padding)
            ScrollParagraphTo(s.firstParagraph, Padding);
        else if (bottom > viewBottom - Padding)
            bar->setValue(int(std::lround(bottom - q->height() + 2 * Padding)));
    }

    // The defaults mean that nothing was hit.
    struct Hit {
        int paragraph = -1;
        int source = -1;
        bool onNumber = false;
    };

    Hit HitTest(const QPointF &pos)
    {
        Hit hit;
        if (!layout || layout->Count() == 0)
            return hit;
        const double y = pos.y() + DocTop();
        // Points in the padding above the text or below its end belong to no paragraph.
        if (y < 0 || y >= layout->TotalHeight())
            return hit;
        const int p = layout->ParagraphAt(y);
        const ParagraphLayout &pl = layout->At(p);
        hit.paragraph = p;
        hit.source = doc.paragraphs.at(p).source;
        if (doc.paragraphs.at(p).numberLine && !pl.lines.isEmpty()) {
            const LayoutLine &line = pl.lines.first();
            const QRectF area = TextArea();
            // Distance from the edge where the line begins, so one test serves both directions:
            // with the right edge at 488, a click at 470 in right-to-left text gives 18.
            const double offset = RightToLeft() ? area.right() - pos.x() : pos.x() - area.left();
            // The number is a small target, so one average letter's width on either side still
            // counts as a hit.
            const double slack = measure->AverageLetterWidth();
            const double ly = y - layout->Top(p);
            hit.onNumber = ly >= line.y && ly < line.y + line.Height() && offset >= line.start - slack
                && offset <= line.end + slack;
        }
        return hit;
    }

    // A source of -1 clears the selection. The signal goes out even when the selection stays the
    // same.
    void Select(int source)
    {
        selected = source;
        q->update();
        emit q->SelectionChanged(source);
    }

    void ToggleMark(int source)
    {
        if (source < 0)
            return;
        // remove() returns false when the source was not marked, and only then is it inserted.
        if (!marked.remove(source))
            marked.insert(source);
        q->update();
    }

    void Activate(int source)
    {
        if (source < 0)
            return;
        shown.insert(source);
        q->update();
        // The signal counts sources from 1, while everything inside counts from 0.
        emit q->SourceActivated(source + 1);
    }

    // Lays out again, keeping the selected source (or else the top paragraph) in place.
    void Relayout()
    {
        if (!layout)
            return;
        int anchor = -1;
        double screenY = Padding;
        if (layout->Count() > 0) {
            // The anchor is taken from the old layout, so this has to happen before Rebuild
            // replaces it. The top paragraph's position is often negative, as it may begin above
            // the view.
            anchor = layout->ParagraphAt(std::max(0.0, DocTop()));
            screenY = layout->Top(anchor) - DocTop();
            if (selected >= 0) {
                const int p = doc.sources.at(selected).firstParagraph;
                const double y = layout->Top(p) - DocTop();
                anchor = p;
                // A selected source that was on screen stays at its height; one that was outside
                // is brought to the top.
                screenY = (y >= 0 && y < q->height()) ? y : Padding;
            }
        }
        Rebuild();
        if (anchor >= 0)
            ScrollParagraphTo(anchor, screenY);
        q->update();
    }
};

VoroZuve::VoroZuve(QWidget *parent) : QWidget(parent), d(new Private(this))
{
    InstallFontSubstitutions();
    setFocusPolicy(Qt::StrongFocus);
    // Promises Qt that each paint covers the whole widget, which paintEvent keeps by filling the
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setLayoutDirection(Qt::RightToLeft);
    d->bar->setLayoutDirection(Qt::LeftToRight);
    // Scrolling does nothing but ask for a repaint; the paragraphs that come into view are laid
    // out in paintEvent.
    connect(d->bar, &QScrollBar::valueChanged, this, [this] { update(); });
    d->PlaceScrollBar();
}

VoroZuve::~VoroZuve()
{
    delete d;
}

// Loads at once, even when the text is the same as before, and so drops selection, marks and shown
// sources and returns to the top.
void VoroZuve::setCaption(const QString &document)
{
    d->caption = document;
    d->Load();
}

QString VoroZuve::Caption() const
{
    return d->caption;
}

void VoroZuve::setBackColor(const QColor &color)
{
    d->back = color;
    update();
}

QColor VoroZuve::BackColor() const
{
    return d->back;
}

void VoroZuve::setLogicalHebrew(bool logical)
{
    // Only the drawing order changes, so the layout stays. Without a painter the flag waits for
    // the next Rebuild.
    d->logical = logical;
    if (d->painter)
        d->painter->SetVisualOrder(!logical);
    update();
}

bool VoroZuve::LogicalHebrew() const
{
    return d->logical;
}

void VoroZuve::setPrintWidth(int printerPixels)
{
    d->printWidth = printerPixels;
}

int VoroZuve::PrintWidth() const
{
    return d->printWidth;
}

void VoroZuve::Export(int &form, int &arg2, int arg3, qint32 arg4, qint32 arg5, int markedOnly, bool arg7,
                      const QString &arg8)
{
    // Arguments 2 to 5, 7 and 8 carry nothing this view needs.
    Q_UNUSED(arg2)
    Q_UNUSED(arg3)
    Q_UNUSED(arg4)
    Q_UNUSED(arg5)
    Q_UNUSED(arg7)
    Q_UNUSED(arg8)
    ExportRequest request;
    // Any other form value exports as plain text.
    request.kind = form == RichText ? ExportKind::RichText
        : form == PrintText         ? ExportKind::PrintText
        : form == Html              ? ExportKind::Html
                                    : ExportKind::PlainText;
    request.settingsRoot = d->root;
    request.colors = d->section;
    // Before a document has been laid out there is no width to pass, so 800 stands in.
    request.width = d->laidOutWidth > 0 ? d->laidOutWidth : 800;
    request.extractLines = d->extractLines;
    request.limitExtracts = d->option2;
    request.marked = d->marked;
    request.markedOnly = markedOnly != 0;
    request.printWidth = d->printWidth;
    request.metrics = d->metrics;
    // The result is kept for ExportText() until the next export; loading another document does not
    // clear it.
    d->exportText = ExportDocument(d->doc, request);
    if (request.kind == ExportKind::RichText)
        form = RichText;
}

QString VoroZuve::ExportText() const
{
    return d->exportText;
}

int VoroZuve::SelectedSource() const
{
    return d->selected;
}

int VoroZuve::ExtractLines() const
{
    return d->extractLines;
}

void VoroZuve::setExtractLines(int lines)
{
    // Zero or negative counts become 1. Clamping before the comparison spares a new layout when
    // the limited value is the one already set.
    lines = std::clamp(lines, 1, 32000);
    if (lines == d->extractLines)
        return;
    d->extractLines = lines;
    d->Relayout();
}

void VoroZuve::Relayout()
{
    d->PlaceScrollBar();
    d->Relayout();
}

void VoroZuve::setResultsOption1(bool on)
{
    // Allows marking by a click on the number or by Space. It is looked up when the event arrives,
    // so nothing needs to be redrawn.
    d->option1 = on;
}

bool VoroZuve::ResultsOption1() const
{
    return d->option1;
}

void VoroZuve::setResultsOption2(bool on)
{
    if (on == d->option2)
        return;
    d->option2 = on;
    d->Relayout();
}

bool VoroZuve::ResultsOption2() const
{
    return d->option2;
}

void VoroZuve::setHebrewWindows(bool on)
{
    d->hebrewWindows = on;
}

bool VoroZuve::HebrewWindows() const
{
    return d->hebrewWindows;
}

void VoroZuve::setMarkedMessage(const QString &text)
{
    d->markedMessage = text;
    update();
}

QString VoroZuve::MarkedMessage() const
{
    return d->markedMessage;
}

void VoroZuve::setPrintMetrics(const PrintMetrics *metrics)
{
    d->metrics = metrics;
}

void VoroZuve::setSettingsRoot(const QString &root)
{
    // A document already shown keeps its styles until the caption is set again, but an export uses
    // the new root right away. The colour section behaves the same way.
    d->root = root;
}

void VoroZuve::setColorSection(ColorSection section)
{
    d->section = section;
}

int VoroZuve::SourceCount() const
{
    return int(d->doc.sources.size());
}

bool VoroZuve::IsMarked(int index) const
{
    return d->marked.contains(index);
}

QList<int> VoroZuve::MarkedSources() const
{
    QList<int> list(d->marked.cbegin(), d->marked.cend());
    // A QSet has no defined order, so the list is sorted to give the sources as they stand in the
    // document.
    std::sort(list.begin(), list.end());
    return list;
}

bool VoroZuve::IsShown(int index) const
{
    return d->shown.contains(index);
}

QRect VoroZuve::NumberRect(int index)
{
    if (!d->layout || index < 0 || index >= d->doc.sources.size())
        return {};
    const int p = d->doc.sources.at(index).firstParagraph;
    // At() comes before Top(), so the paragraph is laid out when its position is read. The
    // rectangle is in widget coordinates and holds only until the next scroll or layout.
    const ParagraphLayout &pl = d->layout->At(p);
    if (pl.lines.isEmpty())
        return {};
    const LayoutLine &line = pl.lines.first();
    const QRectF area = d->TextArea();
    const double top = d->layout->Top(p) + line.y - d->DocTop();
    // Line positions count from the reading edge: with the right edge at 488, a line from 0 to 40
    // lies between 448 and 488 in right-to-left text.
    const double left = d->RightToLeft() ? area.right() - line.end : area.left() + line.start;
    const double right = d->RightToLeft() ? area.right() - line.start : area.left() + line.end;
    return QRectF(QPointF(left, top), QPointF(right, top + line.Height())).toAlignedRect();
}

QRect VoroZuve::SourceLineRect(int index, int paragraph)
{
    if (!d->layout || index < 0 || index >= d->doc.sources.size())
        return {};
    const SourceInfo &s = d->doc.sources.at(index);
    // The paragraph counts from the source's first one, not from the document's.
    if (paragraph < 0 || paragraph >= s.paragraphCount)
        return {};
    const int p = s.firstParagraph + paragraph;
    const ParagraphLayout &pl = d->layout->At(p);
    if (pl.lines.isEmpty())
        return {};
    const LayoutLine &line = pl.lines.first();
    const QRectF area = d->TextArea();
    const double top = d->layout->Top(p) + line.y - d->DocTop();
    return QRectF(area.left(), top, area.width(), line.Height()).toAlignedRect();
}

void VoroZuve::ScrollToSource(int index)
{
    d->EnsureSourceVisible(index);
    update();
}

void VoroZuve::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), d->back);
    if (!d->layout || !d->painter)
        return;
    // Relayout replaces the painter and the layout, so neither may be held in a local variable
    // across this point.
    if (std::abs(std::max(40.0, d->TextArea().width()) - d->laidOutWidth) > 0.5)
        d->Relayout();
    // Must precede Paint, and DocTop is read only afterwards, because Prepare may move the bar.
    d->Prepare();
    PaintState state;
    state.background = d->back;
    d->painter->SetPageColor(d->back);
    state.selected = d->selected;
    state.marked = &d->marked;
    state.shown = &d->shown;
    state.markedLabel = d->markedMessage;
    state.shownLabel = d->shownMessage;
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    d->painter->Paint(painter, *d->layout, d->TextArea(), d->DocTop(), state);
}

void VoroZuve::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->PlaceScrollBar();
    // A change of height alone leaves the line breaks as they are, so adjusting the bar's range is
    // enough.
    if (d->layout && std::abs(std::max(40.0, d->TextArea().width()) - d->laidOutWidth) > 0.5)
        d->Relayout();
    else
        d->UpdateRange();
}

void VoroZuve::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Private::Hit hit = d->HitTest(event->position());
    if (hit.onNumber && d->option1)
        d->ToggleMark(hit.source);
    // A click beside the sources gives -1 and so clears the selection.
    d->Select(hit.source);
}

void VoroZuve::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Qt delivers the second press of a double click here and not to mousePressEvent, so a double
    // click on a number toggles its mark only once.
    const Private::Hit hit = d->HitTest(event->position());
    if (hit.source >= 0)
        d->Activate(hit.source);
}

void VoroZuve::keyPressEvent(QKeyEvent *event)
{
    // Sent for every key and before the key acts, so a receiver still sees the old selection.
    emit KeyPressed(KeyCode(event));
    const int count = SourceCount();
    switch (event->key()) {
    case Qt::Key_Up:
        if (count > 0) {
            // With nothing selected, Up and Down both start at the first source; at either end the
            // selection stays put.
            d->Select(d->selected < 0 ? 0 : std::max(0, d->selected - 1));
            d->EnsureSourceVisible(d->selected);
        }
        break;
    case Qt::Key_Down:
        if (count > 0) {
            d->Select(d->selected < 0 ? 0 : std::min(count - 1, d->selected + 1));
            d->EnsureSourceVisible(d->selected);
        }
        break;
    case Qt::Key_Space:
        if (d->option1)
            d->ToggleMark(d->selected);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        d->Activate(d->selected);
        break;
    case Qt::Key_PageUp:
        d->bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        d->bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        d->bar->setValue(0);
        break;
    case Qt::Key_End:
        // Laying out the end first replaces its estimated heights, so that the maximum used next
        // fits the real length.
        if (d->layout && d->layout->Count() > 0)
            d->ScrollParagraphTo(d->layout->Count() - 1, height() - Padding - d->layout->At(d->layout->Count() - 1).height);
        d->bar->setValue(d->bar->maximum());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void VoroZuve::wheelEvent(QWheelEvent *event)
{
    // Devices that report pixels scroll by exactly that much. Otherwise a wheel notch of 120 moves
    // three single steps: 60 pixels with a step of 20.
    double delta = event->pixelDelta().y();
    if (delta == 0)
        delta = event->angleDelta().y() / 120.0 * 3 * d->bar->singleStep();
    d->bar->setValue(d->bar->value() - int(std::lround(delta)));
    event->accept();
}

} // namespace mavrelon::richtext
