#pragma once

#include "PrinterDevice.h"
#include "richtext/PrintMetrics.h"

#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;

namespace mavrelon::print {

// The engine's printer on a QPrinter: the system's default printer or a PDF file. The
// painter works in twips (a transform of resolution / 1440); fonts are given in pixels
// of that transform (points × 20), since a point size would be scaled twice. Faces are
// mapped by the font resolver and legacy-layout text is drawn as Unicode with points.
// The job starts with the first drawing, so the device can measure for the view first.
class QtPrinterDevice final : public PrinterDevice, public richtext::PrintMetrics
{
public:
    explicit QtPrinterDevice(QPrinter &printer);
    ~QtPrinterDevice() override;

    double Width() const override;
    double Height() const override;
    double TextWidth(const QString &text) const override;
    double TextHeight(const QString &text) const override;
    double TwipsToPixelsX(double twips) const override;
    double Ascent(const settings::FontStyle &font) const override;

    // richtext::PrintMetrics
    double TextWidth(const QString &text, const settings::FontStyle &style) const override;
    double TextHeight(const QString &text, const settings::FontStyle &style) const override;
    double TwipsPerPixel() const override;

    // The printable area's top left corner on the page, in twips.
    double PageOffsetX() const;
    double PageOffsetY() const;

    // True when the painter could not start on the printer (a PDF path that cannot be
    // written, a printer that went away).
    bool Failed() const { return m_failed; }

protected:
    double LineHeight() const override;
    void DrawText(const PlacedText &text, double baseline) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void StartNewPage() override;
    bool FinishDocument() override;
    void FontChanged() override;

private:
    bool EnsurePainter();
    QFont FontOf(const settings::FontStyle &style) const;

    QPrinter &m_printer;
    std::unique_ptr<QPainter> m_painter;
    QFont m_font;
    bool m_failed = false;
};

// A PDF file on A4 with margins of 12.7 mm (720 twips) on every side, at high resolution.
void SetUpPdfPrinter(QPrinter &printer, const QString &path);

// Whole-number printer pixels for the view's print width: W − 2 × margin − 100 twips.
int ViewPrintWidth(const PrinterDevice &printer, qint16 printMargin);

} // namespace mavrelon::print
