#pragma once

#include "settings/FontStyle.h"

#include <QList>
#include <QString>

namespace mavrelon::print {

// One operation handed to a printer, as a trace records it. Positions are the print
// position at the moment of the operation (for right-to-left text: from the right edge
// of the printable area to the right end of the text).
struct Operation final {
    enum Kind { Text, Line, Page, End };
    Kind kind = Text;
    double x = 0;
    double y = 0;
    double x2 = 0;               // Line only
    double y2 = 0;
    double thickness = 0;        // Line only, in device units
    bool rightToLeft = true;     // Text only
    bool endLine = false;        // Text only
    settings::FontStyle font;    // Text only
    QString text;                // as handed to the device, after any letter conversion
};

using OperationLog = QList<Operation>;

// A text handed to the printer, held until its line ends: a line's texts are drawn
// together, on one baseline.
struct PlacedText final {
    QString text;                // after any letter conversion
    double x = 0;                // the print position when it was printed
    double y = 0;                // the top of its line
    bool rightToLeft = true;
    settings::FontStyle font;
};

// One tab-separated trace line (no line end): "text", x, y, "rtl"|"ltr", "stay"|"end",
// face, size, flags as three digits, charset, text; "line", x1, y1, x2, y2, thickness;
// "page"; "end". The text field is escaped as the CLI escapes fields.
QString FormatOperation(const Operation &op);
// At most three decimals, no trailing zeros: 7450, 12.5, 0.333.
QString FormatTwips(double value);

// The printer as the print engine needs it. Every length is in twips and every position
// is inside the printable area. The print position, the font, the direction and the line
// thickness are kept here, so that every device moves the position the same way:
// printing a text staying on the line adds its width to x; ending the line adds one
// line height of the current font to y and puts x back to the start edge (0).
class PrinterDevice
{
public:
    enum LineEnd { Stay, EndLine };

    PrinterDevice() = default;
    virtual ~PrinterDevice() = default;
    PrinterDevice(const PrinterDevice &) = delete;
    PrinterDevice &operator=(const PrinterDevice &) = delete;

    // The printable area.
    virtual double Width() const = 0;
    virtual double Height() const = 0;

    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void SetCurrentX(double x) { m_x = x; }
    void SetCurrentY(double y) { m_y = y; }

    const settings::FontStyle &Font() const { return m_font; }
    void SetFontCharset(qint32 charset);
    void SetFontName(const QString &face);
    void SetFontSize(qint32 points);
    void SetFontBold(bool on);
    void SetFontItalic(bool on);
    void SetFontUnderline(bool on);
    void SetFont(const settings::FontStyle &style);

    // Right-to-left output: x is the distance from the right edge of the printable area
    // to the right end of the next text.
    bool RightToLeft() const { return m_rightToLeft; }
    void SetRightToLeft(bool on) { m_rightToLeft = on; }

    // In the current font; text in the legacy layout is measured as it will be drawn.
    virtual double TextWidth(const QString &text) const = 0;
    virtual double TextHeight(const QString &text) const = 0;
    // How far below the top of its line a font's baseline lies.
    virtual double Ascent(const settings::FontStyle &font) const = 0;

    // Texts that stay on the line are drawn when it ends (or the position leaves it), all
    // on the line's baseline: its top plus the largest ascent among its texts, so that a
    // small full stop after a large word sits on the word's baseline.
    void Print(const QString &text, LineEnd end);

    // Line thickness in device units.
    double DrawWidth() const { return m_drawWidth; }
    void SetDrawWidth(double units) { m_drawWidth = units; }
    // A straight black line; x from the left edge of the printable area, whatever the
    // direction of text output.
    void Line(double x1, double y1, double x2, double y2);

    virtual double TwipsToPixelsX(double twips) const = 0;

    // Starts a new page at the top of its printable area; font and direction stay.
    void NewPage();
    // Ends the document and hands it to the printer. True when that succeeded.
    bool EndDoc();

    // Every later operation is also appended to `log` (not owned; nullptr stops).
    void SetTrace(OperationLog *log) { m_trace = log; }

protected:
    // One line of the current font.
    virtual double LineHeight() const = 0;
    // Draws a text of a finished line with its baseline at `baseline`.
    virtual void DrawText(const PlacedText &text, double baseline) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void StartNewPage() = 0;
    virtual bool FinishDocument() = 0;
    virtual void FontChanged() {}

private:
    void Record(const Operation &op);
    void FinishLine();

    double m_x = 0;
    double m_y = 0;
    settings::FontStyle m_font;
    bool m_rightToLeft = false;
    double m_drawWidth = 1;
    OperationLog *m_trace = nullptr;
    QList<PlacedText> m_line;  // the texts of the line not yet drawn
};

} // namespace mavrelon::print
