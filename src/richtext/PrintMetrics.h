#pragma once

#include <QString>

namespace mavrelon::settings {
struct FontStyle;
}

namespace mavrelon::richtext {

// How the printer measures text, so that the view can break lines for the page exactly
// as the print engine will print them. Lengths in twips; text measured before any
// letter conversion.
class PrintMetrics
{
public:
    virtual ~PrintMetrics() = default;
    virtual double TextWidth(const QString &text, const settings::FontStyle &style) const = 0;
    virtual double TextHeight(const QString &text, const settings::FontStyle &style) const = 0;
    // One printer pixel in twips (PrintWidth is given in printer pixels).
    virtual double TwipsPerPixel() const = 0;
};

} // namespace mavrelon::richtext
