/*
 * Keeps radio buttons in a vector by index and uses the same index as their button group id, so a
 * click comes out as clicked(index). The button group holds which button is checked, while Chosen
 * reads the choice back from the palettes; Choose sets both.
 */
#include "OptionGroup.h"

#include "Fonts.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QPalette>
#include <QRadioButton>

namespace mavrelon::ui {

OptionGroup::OptionGroup(QObject *parent)
    : QObject(parent)
    , m_buttons(new QButtonGroup(this))
{
    m_buttons->setExclusive(true);
    // idClicked comes from clicks, not from setChecked, so a handler may call Choose without being
    // called again.
    connect(m_buttons, &QButtonGroup::idClicked, this, &OptionGroup::clicked);
}

QRadioButton *OptionGroup::Add(int index, QWidget *container, const QString &caption)
{
    Q_ASSERT(index >= 0);
    // Indexes skipped so far hold null: adding 3 to an empty group makes Count 4 with slots 0 to 2
    // null.
    if (index >= m_options.size())
        m_options.resize(index + 1, nullptr);
    auto *option = new QRadioButton(caption, container);
    option->setFont(CaptionFont());
    m_options[index] = option;
    m_buttons->addButton(option, index);
    option->installEventFilter(this);
    SetCaptionColor(index, Black());
    return option;
}

bool OptionGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        QAbstractButton *chosen = m_buttons->checkedButton();
        // setFocus sends a second FocusIn through this filter; there `chosen` is `watched`, so it
        // ends. Focus by mouse or arrow key stays where it went.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && chosen && chosen != watched
            && chosen->isEnabled() && chosen->isVisible())
            chosen->setFocus(reason);
    }
    return QObject::eventFilter(watched, event);
}

QRadioButton *OptionGroup::Option(int index) const
{
    return index >= 0 && index < m_options.size() ? m_options.at(index) : nullptr;
}

void OptionGroup::Choose(int index)
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (!m_options.at(i))
            continue;
        SetCaptionColor(i, i == index ? Red() : Black());
        if (i == index)
            m_options.at(i)->setChecked(true);
    }
}

QColor OptionGroup::CaptionColor(int index) const
{
    const QRadioButton *option = Option(index);
    return option ? option->palette().color(QPalette::WindowText) : QColor();
}

int OptionGroup::Chosen() const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (IsRed(i))
            return i;
    }
    return -1;
}

void OptionGroup::SetCaptionColor(int index, const QColor &color)
{
    QRadioButton *option = Option(index);
    if (!option)
        return;
    QPalette palette = option->palette();
    // The Disabled colours are left alone, so a disabled option can still look greyed.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    option->setPalette(palette);
}

} // namespace mavrelon::ui
