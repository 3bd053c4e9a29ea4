#pragma once

#include <QLineEdit>

namespace mavrelon::ui {

// The one-line name box. Its events: Change (the text changed, by typing or by the
// program), GotFocus, and KeyPress with the character code of the key (Enter is 13,
// Backspace 8, Escape 27); a handler that sets the code to 0 swallows the key.
class NameBox final : public QLineEdit
{
    Q_OBJECT
public:
    explicit NameBox(QWidget *parent);

signals:
    void Change();
    void GotFocus();
    void KeyPress(int &key);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A click that gives the box the focus places the cursor as it is released, which
    // would undo what the GotFocus handler selected; the event waits for the release.
    bool m_focusByMouse = false;
};

// The character code a key press is reported with; 0 for a key without a character.
int KeyCode(const QKeyEvent *event);

} // namespace mavrelon::ui
