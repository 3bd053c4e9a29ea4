#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Window layouts are given in twips (1/1440 inch). On this platform one device-independent
// pixel is 15 twips, so a design of 9135 twips is 609 pixels wide at any screen scale.
namespace mavrelon::ui {

inline constexpr int TwipsPerPixel = 15;

// Halves go to the even neighbour, as every rounded length of the program does.
int TwipsToPixels(int twips);
constexpr int PixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// A rectangle given in twips: left, top, width, height.
struct TwipsRect final {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    QRect toPixels() const;
};

// Places `widget` inside its parent. `left` is physical: measured from the parent's left
// edge even when the parent lays out right to left (Qt's child geometry is always
// physical; only layouts and styles mirror).
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);
void PlaceTwips(QWidget *widget, const TwipsRect &rect);

// The inner (client) size of a window in twips.
QSize ClientSizeTwips(const QWidget *window);
// A client size given in twips, as pixels.
QSize TwipsToPixels(const QSize &twips);

} // namespace mavrelon::ui
