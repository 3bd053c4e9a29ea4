#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace mavrelon::ui {

// A plain raised panel that holds other controls.
QFrame *Panel(QWidget *parent, const QString &name);

// A panel that shows one caption, centred, in the caption font.
QLabel *CaptionPanel(QWidget *parent, const QString &name, const QString &caption,
                     QFrame::Shadow shadow = QFrame::Raised);

} // namespace mavrelon::ui
