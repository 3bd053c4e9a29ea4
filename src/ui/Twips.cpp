/*
 * Converts between design twips and pixels, and sizes widgets from the result.
 */
#include "Twips.h"

#include <QWidget>

#include <cmath>

namespace mavrelon::ui {

int TwipsToPixels(int twips)
{
    // std::nearbyint rounds in the current mode, which is to-nearest-even by default.
    return int(std::nearbyint(double(twips) / TwipsPerPixel));
}

QRect TwipsRect::toPixels() const
{
    // Each value is rounded by itself: left 8 and width 8 give 1 and 1, ending at 2, though 16
    // twips round to 1.
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    PlaceTwips(widget, TwipsRect{left, top, width, height});
}

void PlaceTwips(QWidget *widget, const TwipsRect &rect)
{
    widget->setGeometry(rect.toPixels());
}

QSize ClientSizeTwips(const QWidget *window)
{
    // Exact, as this direction only multiplies.
    return QSize(PixelsToTwips(window->width()), PixelsToTwips(window->height()));
}

QSize TwipsToPixels(const QSize &twips)
{
    return QSize(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
}

} // namespace mavrelon::ui
