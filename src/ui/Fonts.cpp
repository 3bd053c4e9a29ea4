#include "Fonts.h"

#include "richtext/FontResolver.h"

#include <QPalette>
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
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget->setPalette(palette);
}

void SetBackColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace mavrelon::ui
