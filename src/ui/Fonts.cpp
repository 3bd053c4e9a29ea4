/*
 * Sets the fonts and colours of controls and shrinks captions that are too wide for their place.
 * FitCaptions walks a window's children and hands labels and buttons to FitCaptionFont, which
 * measures the text against the width CaptionRoom gets from the control and its style. That width
 * comes from the control's current geometry, so sizes must be set before fitting. The colour
 * functions change a copy of the widget's palette and set it back, leaving the other roles as they
 * were.
 */
#include "Fonts.h"

#include "richtext/FontResolver.h"

#include "PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {

QFont CaptionFont()
{
    return richtext::WindowFont(u"Arial"_s, 12, true);
}

QFont ListFont()
{
    return richtext::WindowFont(u"Arial"_s, 12, false);
}

void SetForeColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // The Disabled group is left out, so a disabled control keeps its own greyed text.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

void SetSystemForeColor(QWidget *widget)
{
    // The application's palette for this widget's class, which the container's colours do not
    // affect.
    const QPalette system = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::WindowText, system.color(group, QPalette::WindowText));
        palette.setColor(group, QPalette::ButtonText, system.color(group, QPalette::ButtonText));
    }
    widget->setPalette(palette);
}

int CaptionRoom(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        int room = label->contentsRect().width() - 2 * label->margin();
        int indent = label->indent();
        // A negative indent means QLabel works it out itself: for a framed label, half the width
        // of an "x", less the margin.
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin();
        // The indent is taken from one side only, and a horizontally centred caption has none.
        if (indent > 0 && !(label->alignment() & Qt::AlignHCenter))
            room -= indent;
        return room;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QRadioButton *>(button)) {
            element = QStyle::SE_RadioButtonContents;
        } else if (qobject_cast<const QCheckBox *>(button)) {
            element = QStyle::SE_CheckBoxContents;
        } else if (const auto *push = qobject_cast<const QPushButton *>(button)) {
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            // The icon shares the contents rectangle with the text, so its width and a gap of 4
            // pixels come off.
            if (!push->icon().isNull())
                return button->style()->subElementRect(element, &option, button).width() - push->iconSize().width()
                       - 4;
        }
        return button->style()->subElementRect(element, &option, button).width();
    }
    return 0;
}

static QString CaptionText(const QWidget *control)
{
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    return {};
}

void FitCaptionFont(QWidget *control, qreal fromPoints)
{
    // Done before the early returns below, so empty, multi-line and word-wrapped captions go back
    // to this size too.
    if (fromPoints > 0 && control->font().pointSizeF() != fromPoints) {
        QFont font = control->font();
        font.setPointSizeF(fromPoints);
        control->setFont(font);
    }
    const QString text = CaptionText(control);
    if (text.isEmpty() || text.contains(u'\n'))
        return;
    if (const auto *label = qobject_cast<const QLabel *>(control); label && label->wordWrap())
        return;
    const int room = CaptionRoom(control) - 2 * CaptionClearance;
    QFont font = control->font();
    // From 8.5 points one more step to 8 is allowed; at 8 the next would be 7.5, so the loop stops
    // even if the text is still too wide. A font sized in pixels reports -1 points and is never
    // reduced.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() - 0.5 >= SmallestCaptionPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != control->font())
        control->setFont(font);
}

void FitCaptions(QWidget *window)
{
    const auto controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (qobject_cast<PressButton *>(control))
            continue;
        if (qobject_cast<QLabel *>(control) || qobject_cast<QAbstractButton *>(control))
            FitCaptionFont(control);
    }
}

void SetBackColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    // Without this, a plain child widget would not paint its Window colour.
    widget->setAutoFillBackground(true);
}

} // namespace mavrelon::ui
