#pragma once

#include <QWidget>

class QLabel;

namespace mavrelon::app {

// The splash window: a fixed, untitled window, not in the task bar, centred on the
// screen, filled by the start picture. It does nothing when it loads.
class frmSplash final : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    static QSize ClientTwips() { return QSize(7065, 4605); }

private:
    QLabel *m_Image1 = nullptr;
};

} // namespace mavrelon::app
