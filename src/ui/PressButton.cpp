#include "PressButton.h"

#include "Fonts.h"

#include <QResizeEvent>

namespace mavrelon::ui {

PressButton::PressButton(const QString &caption, Picture picture, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    setFont(CaptionFont());
    setAutoRaise(false);
    setFocusPolicy(Qt::StrongFocus);
    SetPicture(picture);
}

void PressButton::SetPicture(Picture picture)
{
    m_picture = picture;
    setIcon(PictureIcon(picture));
    UpdateStyle();
}

void PressButton::SetCaptionColor(const QColor &color)
{
    SetForeColor(this, color);
}

void PressButton::SetCompact(bool compact)
{
    m_compact = compact;
    QFont font = CaptionFont();
    if (compact)
        font.setPointSizeF(8.5);
    setFont(font);
    UpdateStyle();
}

void PressButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    UpdateStyle();
}

void PressButton::UpdateStyle()
{
    if (m_picture == Picture::None) {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    const int captionHeight = fontMetrics().height();
    if (m_compact) {
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        const int side = qBound(12, height() - captionHeight - 8, 24);
        setIconSize(QSize(side, side));
        return;
    }
    const bool tall = height() >= 32 + captionHeight + 8;
    setToolButtonStyle(tall ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    const int side = tall ? 32 : qBound(16, height() - 17, 32);
    setIconSize(QSize(side, side));
}

PressButton *MakePressButton(QWidget *parent, const QString &name, const QString &caption, Picture picture,
                             const QString &tooltip)
{
    auto *button = new PressButton(caption, picture, parent);
    button->setObjectName(name);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    return button;
}

} // namespace mavrelon::ui
