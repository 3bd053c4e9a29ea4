#pragma once

#include "richtext/PrintMetrics.h"
#include "richtext/TextMeasure.h"
#include "settings/FontStyle.h"

// Fixed metrics, so that line breaks are known in advance: every character is 10 units
// wide (12 in the pointed styles 5 and 6); lines are 10 high.
class FakeMeasure final : public mavrelon::richtext::TextMeasure
{
public:
    double Width(const QString &text, int style) const override
    {
        return text.size() * (style == 5 || style == 6 ? 12.0 : 10.0);
    }
    double Ascent(int) const override { return 8; }
    double Descent(int) const override { return 2; }
    double AverageLetterWidth() const override { return 10; }
    double Points(double points) const override { return points; }
};

// The recording printer's metrics: n characters in s points are n x s x 10 twips wide,
// s x 20 high; two twips to the printer pixel.
class RecordingMetrics final : public mavrelon::richtext::PrintMetrics
{
public:
    double TextWidth(const QString &text, const mavrelon::settings::FontStyle &style) const override
    {
        return double(text.size()) * style.size * 10.0;
    }
    double TextHeight(const QString &, const mavrelon::settings::FontStyle &style) const override
    {
        return style.size * 20.0;
    }
    double TwipsPerPixel() const override { return 2.0; }
};
