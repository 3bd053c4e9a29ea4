/*
 * Measures text by arithmetic alone, with no font loaded: the overloads without a style pass the
 * current font to the styled ones, so both give one result.
 */
#include "RecordingDevice.h"

namespace mavrelon::print {

RecordingDevice::RecordingDevice(double width, double height)
    : m_width(width)
    , m_height(height)
{
    // m_operations is already constructed here, as members are initialised before the
    // constructor's body runs.
    SetTrace(&m_operations);
}

double RecordingDevice::TextWidth(const QString &text) const
{
    return TextWidth(text, Font());
}

double RecordingDevice::TextHeight(const QString &text) const
{
    return TextHeight(text, Font());
}

double RecordingDevice::TextWidth(const QString &text, const settings::FontStyle &style) const
{
    // size() counts UTF-16 units, so a combining point widens the text like a letter.
    return double(text.size()) * style.size * 10;
}

double RecordingDevice::TextHeight(const QString &, const settings::FontStyle &style) const
{
    return double(style.size) * 20;
}

double RecordingDevice::LineHeight() const
{
    return double(Font().size) * 20;
}

bool RecordingDevice::FinishDocument()
{
    m_ended = true;
    return true;
}

} // namespace mavrelon::print
