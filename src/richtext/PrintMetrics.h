#pragma once

#include "FontTables.h"

#include <QString>

#include <memory>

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
    // Metrics that measure as these do, made here for one other thread to use; null when
    // these measure on this thread only.
    virtual std::unique_ptr<PrintMetrics> ForAnotherThread() const { return nullptr; }
    // True when TextWidth of a text whose blanks TrailingBlanks counts is exactly the
    // width of the text before them plus TextWidth(" ") per blank, so that it need not be
    // shaped; false when that is not known.
    virtual bool BlanksAddUp(const settings::FontStyle &) const { return false; }
    // The characters (by LetterSlot) whose TextWidth adds up within a word made only of
    // them, as LettersAddUp finds for the font these measure `style` with; none when that
    // is not known.
    virtual LetterSet LettersAddUp(const settings::FontStyle &) const { return {}; }
};

} // namespace mavrelon::richtext
