/*
 * Builds the splash window wholly in its constructor: one size, turned from twips into pixels,
 * fixes the window, its label and the picture alike.
 */
#include "frmSplash.h"

#include "ui/Pictures.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace mavrelon::app {

frmSplash::frmSplash(QWidget *parent)
    // A splash-screen window has no title bar and no task-bar entry.
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(u"frmSplash"_s);
    const QSize size = ui::TwipsToPixels(ClientTwips());
    setFixedSize(size);
    m_Image1 = new QLabel(this);
    m_Image1->setObjectName(u"Image1"_s);
    m_Image1->setGeometry(QRect(QPoint(), size));
    m_Image1->setPixmap(ui::StartPicture(size));
    // Without a primary screen the window keeps its default place. The available area leaves out
    // task bars and panels.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size);
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

} // namespace mavrelon::app
