#pragma once

#include <QtGlobal>

namespace mavrelon::ui {

// The screen-wide hourglass for as long as the guard lives. Guards nest: the pointer
// returns to the default when the outermost one ends.
class Hourglass final
{
public:
    Hourglass();
    ~Hourglass();
    Q_DISABLE_COPY_MOVE(Hourglass)
};

// True while the screen shows the hourglass.
bool HourglassShown();

} // namespace mavrelon::ui
