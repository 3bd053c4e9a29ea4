/*
 * Binds keys to existing buttons. Each key gets a QShortcut owned by the window, and its
 * activation clicks the paired button.
 */
#include "Shortcuts.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

namespace mavrelon::ui {

void AddOutputShortcuts(QWidget *window, QAbstractButton *copy, QAbstractButton *save, QAbstractButton *print)
{
    const std::pair<QKeySequence::StandardKey, QAbstractButton *> keys[] = {
        {QKeySequence::Copy, copy}, {QKeySequence::Save, save}, {QKeySequence::Print, print}};
    for (const auto &[key, target] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(key), window);
        // A copy, not the binding itself: clang 14 cannot capture a structured binding.
        QAbstractButton *button = target;
        // click() ignores a disabled button but not a hidden one, hence the visibility test.
        QObject::connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled() && button->isVisible())
                button->click();
        });
    }
}

} // namespace mavrelon::ui
