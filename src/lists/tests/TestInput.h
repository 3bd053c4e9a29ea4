#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

namespace mavrelon::lists::testing {

// QTest::keyClicks takes Latin-1 only; Hebrew goes in as key events with their text.
inline void Type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A double click as the mouse makes it: press and release, then the double click and
// its release. (QTest::mouseDClick alone sends only the double-click event.)
inline void DoubleClick(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

} // namespace mavrelon::lists::testing
