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
// Gives a control the system's text colour for its kind again, instead of the colour it
// would take from its container.
void SetSystemForeColor(QWidget *widget);

// A caption stands this far clear of the edges of the room its style gives it.
inline constexpr int CaptionClearance = 2;
// The smallest size a caption's font is reduced to.
inline constexpr qreal SmallestCaptionPoints = 8;

// The room, in pixels across, that a label, option, check box or push button leaves its
// caption, as its style lays it out (frame, indicator and margins taken off).
int CaptionRoom(const QWidget *control);
// The control design sizes were drawn for another platform's font metrics: when the
// caption does not fit its room (with the clearance on either side), its font is reduced
// in half points, for this control only, never below 8 points.
// With `fromPoints`, the font starts again from that size (a caption that changes).
void FitCaptionFont(QWidget *control, qreal fromPoints = 0);
// FitCaptionFont for every label, option, check box and push button of a window that has
// its places; press buttons lay themselves out.
void FitCaptions(QWidget *window);
// The light grey of the windows (192, 192, 192).
void SetBackColor(QWidget *widget, const QColor &color);

} // namespace mavrelon::ui
