/*
 * Turns the line edit's focus, mouse and key events into signals: focus that did not come from a
 * click is announced at once, clicked focus at the button's release, and a key is offered to
 * handlers before it edits the text.
 */
#include "NameBox.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace mavrelon::ui {

NameBox::NameBox(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &NameBox::Change);
}

void NameBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (event->reason() == Qt::MouseFocusReason) {
        m_focusByMouse = true;
        return;
    }
    emit GotFocus();
}

void NameBox::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_focusByMouse) {
        m_focusByMouse = false;
        emit GotFocus();
    }
}

void NameBox::keyPressEvent(QKeyEvent *event)
{
    int key = KeyCode(event);
    if (key != 0) {
        // Passed by reference, so a directly connected handler changes this `key`; any other
        // non-zero value it sets is ignored and the original key goes through.
        emit KeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

int KeyCode(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
        return 0;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return 0;
    return text.at(0).unicode();
}

} // namespace mavrelon::ui
