/*
 * Builds framed widgets owned by the parent they are given, with an object name by which they can
 * be found.
 */
#include "Panels.h"

#include "Fonts.h"

#include <QLabel>

namespace mavrelon::ui {

QFrame *Panel(QWidget *parent, const QString &name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    return panel;
}

QLabel *CaptionPanel(QWidget *parent, const QString &name, const QString &caption, QFrame::Shadow shadow)
{
    auto *panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    // Shape and shadow go in together, because setFrameStyle replaces both.
    panel->setFrameStyle(QFrame::Panel | shadow);
    panel->setLineWidth(2);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFont(CaptionFont());
    return panel;
}

} // namespace mavrelon::ui
