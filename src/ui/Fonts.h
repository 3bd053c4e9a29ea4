#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace mavrelon::ui {

// Arial, 12 points, bold: the captions of every window. Drawn through the font resolver,
// so the face is one with Hebrew glyphs.
QFont CaptionFont();
// Arial, 12 points: lists and text boxes.
QFont ListFont();

// Sets the text colour of a control (its caption, for buttons, labels and frames).
void SetForeColor(QWidget *widget, const QColor &color);
// The light grey of the windows (192, 192, 192).
void SetBackColor(QWidget *widget, const QColor &color);

} // namespace mavrelon::ui
