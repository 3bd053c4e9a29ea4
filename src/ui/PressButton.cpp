#include "PressButton.h"

#include "Fonts.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace mavrelon::ui {

PressButton::PressButton(const QString &caption, Picture picture, QWidget *parent)
    : QToolButton(parent)
{
    setText(caption);
    m_captionFont = CaptionFont();
    setFont(m_captionFont);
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
    m_captionFont = font;
    UpdateStyle();
}

void PressButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    UpdateStyle();
}

void PressButton::showEvent(QShowEvent *event)
{
    // The caption may have changed since the last layout (the interface language).
    UpdateStyle();
    QToolButton::showEvent(event);
}

void PressButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_laying) {
        // A font set from outside (the interface language) is the one asked for now; when
        // it was derived from the reduced one, it keeps the size asked for before.
        QFont asked = font();
        if (asked.pointSizeF() == m_laidPoints)
            asked.setPointSizeF(m_captionFont.pointSizeF());
        m_captionFont = asked;
        UpdateStyle();
    }
}

// The style draws the frame; the label is drawn here, because the style puts a caption
// beside its picture against the far edge of the frame, where it reads as cut. Picture and
// caption are centred together inside the frame instead.
void PressButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    QStyleOptionToolButton frameOnly = option;
    frameOnly.text.clear();
    frameOnly.icon = QIcon();
    frameOnly.toolButtonStyle = Qt::ToolButtonIconOnly;
    painter.drawComplexControl(QStyle::CC_ToolButton, frameOnly);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect label = rect().adjusted(frame, frame, -frame, -frame);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        label.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    const bool enabled = option.state & QStyle::State_Enabled;
    const QIcon::Mode mode = !enabled ? QIcon::Disabled
                             : (option.state & QStyle::State_MouseOver) && option.state & QStyle::State_AutoRaise
                                 ? QIcon::Active
                                 : QIcon::Normal;
    const QPixmap picture = toolButtonStyle() == Qt::ToolButtonTextOnly || icon().isNull()
                                ? QPixmap()
                                : icon().pixmap(iconSize().boundedTo(label.size()), devicePixelRatio(), mode,
                                                isChecked() ? QIcon::On : QIcon::Off);
    const QSize pictureSize = picture.isNull() ? QSize() : picture.deviceIndependentSize().toSize();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    int flags = Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;

    QRect pictureRect;
    QRect textRect = label;
    if (pictureSize.isValid() && toolButtonStyle() == Qt::ToolButtonTextUnderIcon) {
        const int total = pictureSize.height() + 4 + fontMetrics().height();
        const int top = label.top() + std::max(0, (label.height() - total) / 2);
        pictureRect = QRect(QPoint(label.center().x() - pictureSize.width() / 2, top), pictureSize);
        textRect = QRect(label.left(), top + pictureSize.height() + 4, label.width(), fontMetrics().height());
    } else if (pictureSize.isValid()) {
        // Logical order: picture first, then the caption; mirrored in a right-to-left window.
        const int total = pictureSize.width() + 4 + textWidth;
        const int start = label.left() + std::max(0, (label.width() - total) / 2);
        pictureRect = QRect(QPoint(start, label.center().y() - pictureSize.height() / 2), pictureSize);
        textRect = QRect(start + pictureSize.width() + 4, label.top(), label.right() - start - pictureSize.width() - 3,
                         label.height());
        pictureRect = QStyle::visualRect(layoutDirection(), label, pictureRect);
        textRect = QStyle::visualRect(layoutDirection(), label, textRect);
        flags |= (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    if (!(flags & Qt::AlignHorizontal_Mask))
        flags |= Qt::AlignCenter;
    if (!picture.isNull())
        painter.drawPixmap(pictureRect, picture);
    painter.drawItemText(textRect, flags | Qt::AlignAbsolute, option.palette, enabled, text(), QPalette::ButtonText);
}

void PressButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !(event->modifiers() & ~Qt::KeypadModifier)) {
        click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

int PressButton::CaptionRoom() const
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    int room = width() - 2 * frame;
    if (toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !icon().isNull())
        room -= icon().actualSize(iconSize()).width() + 4;
    return room;
}

// Whether the caption in `font` fits the button laid out in `style` with pictures of
// `side` pixels, as the style draws a tool button's label: inside the frame, the picture
// and 4 pixels beside or above the text.
bool PressButton::TryLayout(Qt::ToolButtonStyle style, int side, const QFont &font)
{
    const QFontMetrics metrics(font);
    const int frame = this->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    int across = width() - 2 * frame;
    int down = height() - 2 * frame;
    if (style == Qt::ToolButtonTextBesideIcon)
        across -= side + 4;
    else if (style == Qt::ToolButtonTextUnderIcon)
        down -= side + 4;
    if (metrics.horizontalAdvance(text()) + 2 * CaptionClearance > across || metrics.height() > down)
        return false;
    m_laying = true;
    setFont(font);
    m_laidPoints = font.pointSizeF();
    setToolButtonStyle(style);
    if (style != Qt::ToolButtonTextOnly)
        setIconSize(QSize(side, side));
    m_laying = false;
    return true;
}

void PressButton::UpdateStyle()
{
    // A hidden button is laid out when it is shown: before that its size is not yet the
    // one it is placed at, and each font size tried loads a font of its own.
    if (m_laying || !isVisible())
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    QFont font = m_captionFont;
    for (;;) {
        const int captionHeight = QFontMetrics(font).height();
        const bool smallest = font.pointSizeF() - 0.5 < SmallestCaptionPoints;
        if (m_picture == Picture::None) {
            if (TryLayout(Qt::ToolButtonTextOnly, 0, font) || smallest)
                break;
        } else {
            // Above the caption: as large as the height leaves, at most 32 (24 compact).
            const int above = std::min(m_compact ? 24 : 32, height() - 2 * frame - 4 - captionHeight);
            const bool tall = m_compact || height() >= 32 + captionHeight + 8;
            if (tall && above >= 12 && TryLayout(Qt::ToolButtonTextUnderIcon, above, font))
                return;
            // Beside the caption: from the size the height suits down to 16.
            bool fitted = false;
            for (int side = qBound(16, height() - 17, 32); side >= 16 && !fitted; side -= 2)
                fitted = TryLayout(Qt::ToolButtonTextBesideIcon, side, font);
            if (fitted)
                return;
            if (!tall && above >= 12 && TryLayout(Qt::ToolButtonTextUnderIcon, above, font))
                return;
            if (smallest) {
                // Nothing fits: the smallest font, the picture above when there is room.
                m_laying = true;
                setFont(font);
                m_laidPoints = font.pointSizeF();
                setToolButtonStyle(above >= 12 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
                setIconSize(QSize(std::max(above, 12), std::max(above, 12)));
                m_laying = false;
                return;
            }
        }
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    if (m_picture == Picture::None) {
        m_laying = true;
        setFont(font);
        m_laidPoints = font.pointSizeF();
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_laying = false;
    }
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
