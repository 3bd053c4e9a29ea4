/*
 * Puts the wait cursor on Qt's stack of override cursors and takes one entry off again, so each
 * guard undoes its own push.
 */
#include "Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace mavrelon::ui {

Hourglass::Hourglass()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

Hourglass::~Hourglass()
{
    QGuiApplication::restoreOverrideCursor();
}

bool HourglassShown()
{
    // Null when no override cursor is set.
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace mavrelon::ui
