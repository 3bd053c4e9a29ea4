/*
 * Paints the button icons and two large pictures with QPainter at the moment they are asked for;
 * nothing is cached, so each call draws again. Icons use fixed coordinates on a small square,
 * while the large pictures place everything by fractions of the requested size. Both build on the
 * same book helpers, which set their own pen and brush and leave them changed, so the code after a
 * helper sets what it needs again.
 */
#include "Pictures.h"

#include "Fonts.h"
#include "Language.h"

#include "richtext/FontResolver.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {
namespace {

// The icon coordinates below are written for a square of 32, so a larger value alone would leave
// empty margins and a smaller one would crop the drawings.
constexpr int IconSide = 32;

const QColor Ink(40, 40, 70);
const QColor Leather(128, 32, 32);
const QColor Paper(250, 246, 230);
const QColor Gold(200, 160, 40);

// The two gold bands lie at a quarter and three quarters of the height, 1.5 in from the sides: a
// book at (3, 6) sized 6 by 23 gets them at y 11.75 and 23.25, from x 4.5 to 7.5.
void DrawBook(QPainter &p, const QRectF &r, const QColor &cover)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(cover);
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(QPen(Gold, 1));
    p.drawLine(QPointF(r.left() + 1.5, r.top() + r.height() * 0.25), QPointF(r.right() - 1.5, r.top() + r.height() * 0.25));
    p.drawLine(QPointF(r.left() + 1.5, r.top() + r.height() * 0.75), QPointF(r.right() - 1.5, r.top() + r.height() * 0.75));
}

void DrawOpenBook(QPainter &p, const QRectF &r)
{
    const QPointF spineTop(r.center().x(), r.top() + r.height() * 0.15);
    const QPointF spineBottom(r.center().x(), r.bottom());
    p.setPen(QPen(Ink, 1.2));
    p.setBrush(Paper);
    // Each page is the mirror of the other: `side` flips the sign of every horizontal distance
    // from the spine. The outline runs up the spine, curves out to the outer edge, goes down it
    // and curves back to the foot of the spine.
    for (const int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(spineBottom);
        page.lineTo(spineTop);
        page.quadTo(QPointF(r.center().x() + side * r.width() * 0.25, r.top()),
                    QPointF(r.center().x() + side * r.width() * 0.5, r.top() + r.height() * 0.1));
        page.lineTo(QPointF(r.center().x() + side * r.width() * 0.5, r.bottom() - r.height() * 0.05));
        page.quadTo(QPointF(r.center().x() + side * r.width() * 0.25, r.bottom() - r.height() * 0.15), spineBottom);
        p.drawPath(page);
        p.setPen(QPen(Ink.lighter(180), 1));
        for (int i = 1; i <= 4; ++i) {
            // The lines start at 32, 49, 66 and 83 percent of the height and rise by 4 percent
            // towards the outer edge. In an icon's book, with top 5 and height 22, the first
            // starts at y 12.04.
            const qreal y = r.top() + r.height() * (0.15 + 0.17 * i);
            p.drawLine(QPointF(r.center().x() + side * r.width() * 0.08, y),
                       QPointF(r.center().x() + side * r.width() * 0.42, y - r.height() * 0.04));
        }
        // The text lines changed the pen; without this the second page would be outlined in their
        // paler, thinner one.
        p.setPen(QPen(Ink, 1.2));
    }
}

void DrawLines(QPainter &p, bool checks)
{
    for (int i = 0; i < 4; ++i) {
        // Rows fall at y 6, 13, 20 and 27. A check mark reaches from 3 above its row to 2.5 below,
        // so the last one ends at 29.5, still inside the icon.
        const qreal y = 6 + i * 7;
        if (checks) {
            p.setPen(QPen(QColor(0, 130, 0), 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, y), QPointF(6.5, y + 2.5));
            p.drawLine(QPointF(6.5, y + 2.5), QPointF(11, y - 3));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(Leather);
            p.drawEllipse(QPointF(7, y), 2.2, 2.2);
        }
        p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14, y), QPointF(28, y));
    }
}

QPixmap DrawIcon(Picture picture)
{
    QPixmap pixmap(IconSide, IconSide);
    // A new pixmap has undefined content, so it must be cleared before a drawing that leaves parts
    // of it bare.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (picture) {
    case Picture::None:
        break;
    case Picture::Search:
        p.setPen(QPen(Ink, 3));
        p.setBrush(QColor(200, 225, 255));
        p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
        p.setPen(QPen(Leather, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(20, 20), QPointF(28, 28));
        break;
    case Picture::Exit:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(150, 100, 60));
        p.drawRect(QRectF(5, 3, 14, 26));
        p.setBrush(Gold);
        p.drawEllipse(QPointF(16, 16), 1.5, 1.5);
        p.setPen(QPen(QColor(0, 120, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(18, 16), QPointF(29, 16));
        p.drawLine(QPointF(25, 12), QPointF(29, 16));
        p.drawLine(QPointF(25, 20), QPointF(29, 16));
        break;
    case Picture::Books:
        DrawBook(p, QRectF(3, 6, 6, 23), Leather);
        DrawBook(p, QRectF(10, 3, 7, 26), QColor(30, 70, 130));
        DrawBook(p, QRectF(18, 8, 5, 21), QColor(40, 110, 50));
        p.save();
        // The fourth book leans on the third. The origin moves to its bottom left corner, so it
        // turns about its foot and is drawn upwards from y 0 to -20; the negative angle tips it
        // left and brings its top left corner to about (18.8, 9.7). The restore keeps the turn
        // from later drawing.
        p.translate(24, 29);
        p.rotate(-15);
        DrawBook(p, QRectF(0, -20, 5, 20), QColor(110, 60, 120));
        p.restore();
        break;
    case Picture::Sources:
    case Picture::Bibliography:
        DrawOpenBook(p, QRectF(2, 5, 28, 22));
        // Both pictures share the open book; this one adds a stroke from y 3 to 12 over the spine,
        // whose top is at 8.3, so it sticks out above the pages.
        if (picture == Picture::Bibliography) {
            p.setPen(QPen(Leather, 2));
            p.drawLine(QPointF(16, 3), QPointF(16, 12));
        }
        break;
    case Picture::SelectAll:
        DrawLines(p, true);
        break;
    case Picture::Names:
        DrawLines(p, false);
        break;
    case Picture::Print:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Paper);
        // Painted back to front: the body covers the lower edge of this sheet, and the second
        // sheet then covers part of the body.
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(170, 170, 180));
        p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(9, 19, 14, 10));
        break;
    case Picture::Copy:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(Paper.darker(110));
        p.drawRect(QRectF(4, 3, 15, 19));
        p.setBrush(Paper);
        p.drawRect(QRectF(12, 10, 15, 19));
        break;
    case Picture::Save:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(40, 70, 140));
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
        p.setBrush(Paper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(200, 200, 210));
        p.drawRect(QRectF(8, 18, 16, 10));
        break;
    case Picture::Plus:
    case Picture::Minus:
        p.setPen(QPen(Ink, 1.5));
        p.setBrush(QColor(230, 230, 240));
        p.drawEllipse(QPointF(16, 16), 12, 12);
        p.setPen(QPen(Leather, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        if (picture == Picture::Plus)
            p.drawLine(QPointF(16, 10), QPointF(16, 22));
        break;
    }
    return pixmap;
}

void DrawShelf(QPainter &p, const QRectF &r)
{
    const QColor covers[] = {Leather, QColor(30, 70, 130), QColor(40, 110, 50), QColor(110, 60, 120),
                             QColor(150, 100, 40), QColor(60, 60, 60), QColor(20, 100, 110)};
    qreal x = r.left();
    int i = 0;
    while (x < r.right() - 4) {
        // Sizes vary by a fixed pattern rather than at random, so the shelf looks the same at each
        // drawing. Widths go through 0.8, 1.0, 1.2, 0.9 and 1.1 of a 22nd of the shelf: 8, 10, 12,
        // 9 and 11 for a width of 220. Heights cycle through five steps in another order, and the
        // covers through seven.
        const qreal w = r.width() / 22 * (0.8 + 0.1 * ((i * 7) % 5));
        const qreal h = r.height() * (0.78 + 0.05 * ((i * 3) % 5));
        // The last book is narrowed to end at the right edge.
        DrawBook(p, QRectF(x, r.bottom() - h, qMin(w, r.right() - x), h), covers[i % 7]);
        x += w + 1;
        ++i;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 70, 40));
    // The board lies outside `r`, 4 to each side and 5 below, so a caller must leave that room.
    p.drawRect(QRectF(r.left() - 4, r.bottom(), r.width() + 8, 5));
}

} // namespace

QIcon PictureIcon(Picture picture)
{
    // A null icon, not a transparent picture: PressButton tests isNull() to decide whether to
    // leave room beside the caption.
    if (picture == Picture::None)
        return QIcon();
    return QIcon(DrawIcon(picture));
}

QPixmap QueryPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setLayoutDirection(Qt::RightToLeft);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(250, 244, 222));
    sky.setColorAt(1, QColor(222, 206, 170));
    p.fillRect(pixmap.rect(), sky);
    const QRectF r = pixmap.rect();
    DrawShelf(p, QRectF(r.width() * 0.06, r.height() * 0.48, r.width() * 0.88, r.height() * 0.38));
    QFont title = richtext::WindowFont(u"David"_s, 1, true);
    // Sizes in pixels tie the text to the picture instead of the screen's resolution: a height of
    // 200 gives 40. The floor of 8 applies below a height of 40 and keeps the size above zero, as
    // Qt requires.
    title.setPixelSize(qMax(8, int(r.height() * 0.2)));
    p.setFont(title);
    p.setPen(Leather);
    p.drawText(QRectF(0, r.height() * 0.04, r.width(), r.height() * 0.26), Qt::AlignCenter, u"מקורות לשמות"_s);
    QFont sub = title;
    sub.setBold(false);
    sub.setPixelSize(qMax(6, int(r.height() * 0.1)));
    p.setFont(sub);
    p.setPen(Ink);
    p.drawText(QRectF(0, r.height() * 0.30, r.width(), r.height() * 0.15), Qt::AlignCenter,
               u"שמות אנשים בספרי הרשימות והשו\"ת"_s);
    return pixmap;
}

QPixmap StartPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Sets the base direction of the texts, so that the dots ending the last one fall at its left.
    p.setLayoutDirection(Qt::RightToLeft);
    QLinearGradient ground(0, 0, size.width(), size.height());
    ground.setColorAt(0, QColor(60, 20, 30));
    ground.setColorAt(1, QColor(120, 40, 40));
    p.fillRect(pixmap.rect(), ground);
    const QRectF r = pixmap.rect();
    p.setPen(QPen(Gold, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(8, 8, -8, -8));
    p.setPen(QPen(Gold, 1));
    p.drawRect(r.adjusted(14, 14, -14, -14));

    // The book ends at 40 percent of the height and the texts follow in bands of 42 to 62, 64 to
    // 76 and 80 to 88 percent, so none overlap; a larger font needs a taller band.
    DrawOpenBook(p, QRectF(r.width() * 0.36, r.height() * 0.12, r.width() * 0.28, r.height() * 0.28));

    QFont name = richtext::WindowFont(u"Arial"_s, 1, true);
    name.setPixelSize(qMax(10, int(r.height() * 0.17)));
    p.setFont(name);
    p.setPen(Paper);
    p.drawText(QRectF(0, r.height() * 0.42, r.width(), r.height() * 0.2), Qt::AlignCenter, ProgramTitle());

    QFont line = richtext::WindowFont(u"David"_s, 1, true);
    line.setPixelSize(qMax(8, int(r.height() * 0.09)));
    p.setFont(line);
    p.setPen(Gold);
    p.drawText(QRectF(0, r.height() * 0.64, r.width(), r.height() * 0.12), Qt::AlignCenter,
               u"מאגר מקורות לשמות יהודיים"_s);
    QFont small = line;
    small.setBold(false);
    small.setPixelSize(qMax(6, int(r.height() * 0.05)));
    p.setFont(small);
    p.setPen(Paper.darker(115));
    p.drawText(QRectF(0, r.height() * 0.8, r.width(), r.height() * 0.08), Qt::AlignCenter, u"טוען..."_s);
    return pixmap;
}

} // namespace mavrelon::ui
