#pragma once

#include "PrinterDevice.h"
#include "richtext/PrintMetrics.h"

#include <utility>

namespace mavrelon::print {

// A printer with fixed metrics that keeps every operation, for tests and the print
// trace. A text of n characters in a font of s points is n × s × 10 twips wide; a
// text's height and the line height are s × 20 twips, its ascent s × 16. One pixel is
// one twip.
class RecordingDevice final : public PrinterDevice, public richtext::PrintMetrics
{
public:
    RecordingDevice(double width, double height);

    double Width() const override { return m_width; }
    double Height() const override { return m_height; }
    double TextWidth(const QString &text) const override;
    double TextHeight(const QString &text) const override;
    double TwipsToPixelsX(double twips) const override { return twips; }
    double Ascent(const settings::FontStyle &font) const override { return double(font.size) * 16; }

    // richtext::PrintMetrics
    double TextWidth(const QString &text, const settings::FontStyle &style) const override;
    double TextHeight(const QString &text, const settings::FontStyle &style) const override;
    double TwipsPerPixel() const override { return 1; }

    const OperationLog &Operations() const { return m_operations; }
    // Every text as it was drawn, with the baseline it was drawn on.
    const QList<std::pair<PlacedText, double>> &Drawn() const { return m_drawn; }
    bool Ended() const { return m_ended; }

protected:
    double LineHeight() const override;
    void DrawText(const PlacedText &text, double baseline) override { m_drawn.append({text, baseline}); }
    void DrawLine(double, double, double, double) override {}
    void StartNewPage() override {}
    bool FinishDocument() override;

private:
    double m_width;
    double m_height;
    OperationLog m_operations;
    QList<std::pair<PlacedText, double>> m_drawn;
    bool m_ended = false;
};

} // namespace mavrelon::print
