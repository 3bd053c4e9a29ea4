// The query window's texts that need no window, so that the companion can write them
// without loading the window library.
#include "frmMain.h"

#include "CaptionText.h"

#include "core/TextUtils.h"

using namespace Qt::StringLiterals;

namespace mavrelon::query {

QString FamilyCaptionPrefix()
{
    return QString::fromUtf8(text::FamilyCaptionPrefix);
}

QString FamilyCaption(bool hasFamilyRow, const QString &description, bool hebrewDisplay)
{
    if (!hasFamilyRow)
        return QString();
    const QString caption = FamilyCaptionPrefix() + description;
    return hebrewDisplay ? caption : core::ReverseText(caption);
}

} // namespace mavrelon::query
