#pragma once

#include "Pictures.h"

#include <QToolButton>

namespace mavrelon::ui {

// A command button with a picture and a caption in the window caption font. A button as
// tall as a picture and a caption line shows the picture above the caption; a lower one
// shows it beside. Checkable press buttons (up or down) are QToolButton's checkable mode.
// The button keeps its size: when the caption does not fit beside the picture, the
// picture gets smaller or goes above the caption, and only then is the caption's font
// reduced, never below 8 points.
class PressButton final : public QToolButton
{
    Q_OBJECT
public:
    PressButton(const QString &caption, Picture picture, QWidget *parent);

    void SetPicture(Picture picture);
    Picture picture() const { return m_picture; }
    // Text colour of the caption.
    void SetCaptionColor(const QColor &color);
    // A small picture above a caption in a smaller face, for a toolbar of many buttons.
    void SetCompact(bool compact);

    // The room across that the style leaves the caption in the present layout.
    int CaptionRoom() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Return and Enter press a focused button, as Space does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateStyle();
    bool TryLayout(Qt::ToolButtonStyle style, int side, const QFont &font);

    Picture m_picture = Picture::None;
    bool m_compact = false;
    QFont m_captionFont;        // the font asked for; font() may be a reduced one
    qreal m_laidPoints = 0;     // the size of the font the last layout set
    bool m_laying = false;
};

// A press button with its object name and, when given, its tooltip.
PressButton *MakePressButton(QWidget *parent, const QString &name, const QString &caption, Picture picture,
                             const QString &tooltip = {});

} // namespace mavrelon::ui
