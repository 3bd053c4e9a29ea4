/*
 * Picks Hebrew or English wording by the HebrewInterface flag in the shared application state,
 * read afresh at each call. One table of titles serves both the look-up by window id and, in
 * AdaptToLatinWindows, the look-up by object name. ApplyLanguage leaves a window as built for the
 * Hebrew interface and otherwise adapts its children's fonts and captions and its title.
 */
#include "Language.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "richtext/FontResolver.h"
#include "richtext/VoroZuve.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {
namespace {

struct Titles {
    WindowId id;
    const char16_t *objectName;
    const char16_t *hebrew;
    const char16_t *english;
};

// The main window must stay first: TitlesOf falls back to the first row for an id that is not
// listed.
constexpr Titles AllTitles[] = {
    {WindowId::Main, u"frmMain", u"מערכת Velmora-שאילתא", u"Velmora - Query"},
    {WindowId::Results, u"frmResults", u"מקורות", u"Sources"},
    {WindowId::Bibliography, u"frmBibliography", u"ביבליוגרפיה", u"Bibliography"},
    {WindowId::Extract, u"frmTaktzir", u"תקציר", u"Extract"},
    {WindowId::Books, u"frmBooks", u"רשימת ספרים", u"Books List"},
    {WindowId::NamesData, u"frmNamesData", u"רשימת השמות במערכת", u"Names List"},
};

const Titles &TitlesOf(WindowId window)
{
    for (const Titles &t : AllTitles) {
        if (t.id == window)
            return t;
    }
    return AllTitles[0];
}

// Separator lines carry no caption, so the adaptation passes over them.
bool IsLine(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

} // namespace

QString ProgramTitle()
{
    return u"Velmora"_s;
}

QString HebrewWindowTitle(WindowId window)
{
    return QString::fromUtf16(TitlesOf(window).hebrew);
}

QString EnglishWindowTitle(WindowId window)
{
    return QString::fromUtf16(TitlesOf(window).english);
}

QString WindowTitle(WindowId window)
{
    return core::State().HebrewInterface ? HebrewWindowTitle(window) : EnglishWindowTitle(window);
}

QString Text(const QString &hebrew, const QString &english)
{
    return core::State().HebrewInterface ? hebrew : english;
}

void ApplyLanguage(QWidget *window)
{
    if (!core::State().HebrewInterface)
        AdaptToLatinWindows(window);
}

// Call it once per window: without Hebrew display each caption is replaced by its reversed text,
// so a second call would reverse it again.
void AdaptToLatinWindows(QWidget *window)
{
    const bool hebrewDisplay = core::State().HebrewDisplay;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (IsLine(child))
            continue;
        // These views take the display mode and the marked message through their own setters, and
        // keep their font.
        if (auto *view = qobject_cast<richtext::VoroZuve *>(child)) {
            view->setHebrewWindows(hebrewDisplay);
            view->setMarkedMessage(MarkedMessageText());
            continue;
        }
        QFont font = child->font();
        font.setFamily(richtext::ResolvedFamily(u"Arial"_s));
        child->setFont(font);
        // With Hebrew display only the font changes; the captions keep their order.
        if (hebrewDisplay)
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(child))
            button->setText(core::ReverseText(button->text()));
        else if (auto *label = qobject_cast<QLabel *>(child))
            label->setText(core::ReverseText(label->text()));
        else if (auto *group = qobject_cast<QGroupBox *>(child))
            group->setTitle(core::ReverseText(group->title()));
    }
    // A window whose object name is not in the table keeps its title.
    for (const Titles &t : AllTitles) {
        if (window->objectName() == QString::fromUtf16(t.objectName)) {
            window->setWindowTitle(QString::fromUtf16(t.english));
            break;
        }
    }
}

// The same Hebrew text whatever the interface language.
QString MarkedMessageText()
{
    return u"*מסומן*"_s;
}

} // namespace mavrelon::ui
