#pragma once

#include <QColor>
#include <QObject>
#include <QVector>

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace mavrelon::ui {

// An array of options addressed by index. The chosen option's caption is drawn red
// (255, 0, 0) and the others black; the caption colour is the state the windows read,
// so Choose() is the one way to change it. Clicking an option only reports clicked(index):
// the window's handler decides, then calls Choose(). The keyboard reaches a group at its
// chosen option; the arrow keys choose within it.
class OptionGroup final : public QObject
{
    Q_OBJECT
public:
    explicit OptionGroup(QObject *parent);
    Q_DISABLE_COPY_MOVE(OptionGroup)

    // Creates option `index` inside `container` (indexes need not be added in order).
    QRadioButton *Add(int index, QWidget *container, const QString &caption);

    int Count() const { return int(m_options.size()); }
    QRadioButton *Option(int index) const;

    // Option `index` red and checked, every other black.
    void Choose(int index);
    QColor CaptionColor(int index) const;
    bool IsRed(int index) const { return CaptionColor(index) == Red(); }
    // The first option with a red caption, or -1.
    int Chosen() const;

    static QColor Red() { return QColor(255, 0, 0); }
    static QColor Black() { return QColor(0, 0, 0); }

signals:
    void clicked(int index);

protected:
    // Tab into the group lands on its chosen option (the arrow keys then move the choice).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetCaptionColor(int index, const QColor &color);

    QButtonGroup *m_buttons = nullptr;
    QVector<QRadioButton *> m_options;
};

} // namespace mavrelon::ui
