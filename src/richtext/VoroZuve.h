#pragma once

#include "ViewSettings.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

namespace mavrelon::richtext {

class PrintMetrics;

// The rich text view: shows a document in the program's markup right to left, numbers
// and marks its sources, shows each extract with a given number of lines, and exports
// the laid-out document as plain text, RTF or print text.
class VoroZuve : public QWidget
{
    Q_OBJECT
public:
    explicit VoroZuve(QWidget *parent = nullptr);
    ~VoroZuve() override;

    // Loads a document (the whole markup string).
    void setCaption(const QString &document);
    QString Caption() const;
    void setBackColor(const QColor &color);
    void setLogicalHebrew(bool logical);
    void setPrintWidth(int printerPixels);
    int PrintWidth() const;

    // Export forms for argument 1.
    // Html is this view's own: the clipboard's HTML form beside the RTF.
    enum ExportForm { PlainText = 0, RichText = 1, PrintText = 2, Html = 3 };
    // The eight arguments in their order; `form` is left at 1 when rich text was made.
    void Export(int &form, int &arg2, int arg3, qint32 arg4, qint32 arg5, int markedOnly, bool arg7,
                const QString &arg8);
    QString ExportText() const;

    int SelectedSource() const;             // 0-based, -1 for none
    int ExtractLines() const;
    void setExtractLines(int lines);        // 32000: whole extracts
    void Relayout();
    void setResultsOption1(bool on);        // marking by a click on the number
    void setResultsOption2(bool on);        // the extract line limit
    void setHebrewWindows(bool on);
    void setMarkedMessage(const QString &text);

    // The metrics the print-text export breaks lines with; without one, a default
    // printer-resolution measure is used. Not owned.
    void setPrintMetrics(const PrintMetrics *metrics);

    // The settings store the styles and colours come from (default: the user's store).
    // Read when a document is loaded.
    void setSettingsRoot(const QString &root);
    // Which colour keys the view uses: "Results" (results and extract) or "Bibliography".
    void setColorSection(ColorSection section);

    int SourceCount() const;
    bool IsMarked(int index) const;         // 0-based
    QList<int> MarkedSources() const;       // 0-based, ascending
    bool IsShown(int index) const;          // activated ("*הוצג*")
    QColor BackColor() const;
    bool LogicalHebrew() const;
    bool ResultsOption1() const;
    bool ResultsOption2() const;
    bool HebrewWindows() const;
    QString MarkedMessage() const;
    // The on-screen rectangle of source `index`'s number (empty when not laid out on
    // screen): the spot a click marks it at.
    QRect NumberRect(int index);
    // The on-screen rectangle of the first line of paragraph `paragraph` of source
    // `index` (0: the number line).
    QRect SourceLineRect(int index, int paragraph);
    void ScrollToSource(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

signals:
    void SourceActivated(int number);       // 1-based
    void SelectionChanged(int index);       // 0-based, -1 for none
    void KeyPressed(int keyCode);

private:
    class Private;
    Private *d;
};

} // namespace mavrelon::richtext
