#pragma once

#include "Pictures.h"

#include <QToolButton>

namespace mavrelon::ui {

// A command button with a picture and a caption in the window caption font. A button as
// tall as a picture and a caption line shows the picture above the caption; a lower one
// shows it beside. Checkable press buttons (up or down) are QToolButton's checkable mode.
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateStyle();

    Picture m_picture = Picture::None;
    bool m_compact = false;
};

// A press button with its object name and, when given, its tooltip.
PressButton *MakePressButton(QWidget *parent, const QString &name, const QString &caption, Picture picture,
                             const QString &tooltip = {});

} // namespace mavrelon::ui
