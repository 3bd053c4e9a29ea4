#include "CompletionPopup.h"

#include "Fonts.h"
#include "NameBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace mavrelon::ui {

CompletionPopup::CompletionPopup(NameBox *box)
    : QTreeWidget(box->window())
    , m_box(box)
{
    setObjectName(QStringLiteral("lbComplete"));
    // As the names list window shows the names.
    setFont(ListFont());
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMouseTracking(true);
    header()->setStretchLastSection(true);
    hide();

    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString spelling = item->text(0);
        Close();
        emit Taken(spelling);
    });
}

void CompletionPopup::Open(const QList<Entry> &entries)
{
    clear();
    if (entries.isEmpty()) {
        Close();
        return;
    }
    const QColor titleColor = palette().color(QPalette::Disabled, QPalette::Text);
    // Rows as high as those of the names list window; a gap between spelling and title.
    const QFontMetrics metrics(font());
    int spellingWidth = 0;
    int titleWidth = 0;
    for (const Entry &entry : entries) {
        spellingWidth = std::max(spellingWidth, metrics.horizontalAdvance(entry.spelling));
        titleWidth = std::max(titleWidth, metrics.horizontalAdvance(entry.title));
    }
    setColumnWidth(0, spellingWidth + 24);
    setColumnWidth(1, titleWidth > 0 ? titleWidth + 12 : 0);
    for (const Entry &entry : entries) {
        auto *item = new QTreeWidgetItem(this, {entry.spelling, entry.title});
        item->setSizeHint(0, QSize(columnWidth(0), metrics.height() + 6));
        item->setForeground(1, titleColor);
    }
    setCurrentItem(nullptr);
    clearSelection();
    Place();
    // Open, it watches the box's keys and focus, and every press of the mouse.
    if (isHidden())
        qApp->installEventFilter(this);
    show();
    raise();
}

void CompletionPopup::Close()
{
    if (isHidden())
        return;
    hide();
    qApp->removeEventFilter(this);
}

QStringList CompletionPopup::Spellings() const
{
    QStringList spellings;
    for (int i = 0; i < topLevelItemCount(); ++i)
        spellings.append(topLevelItem(i)->text(0));
    return spellings;
}

int CompletionPopup::CurrentRow() const
{
    QTreeWidgetItem *item = currentItem();
    return item && item->isSelected() ? indexOfTopLevelItem(item) : -1;
}

void CompletionPopup::MoveCurrent(int step)
{
    const int count = topLevelItemCount();
    const int row = CurrentRow() < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(CurrentRow() + step, 0, count - 1);
    setCurrentItem(topLevelItem(row));
    scrollToItem(topLevelItem(row));
}

// Right under the box, its right edge on the box's (the window is right to left), wide
// enough for the titles, as far down as the window allows.
void CompletionPopup::Place()
{
    QWidget *window = parentWidget();
    const int frame = 2 * frameWidth();
    const int contentWidth = columnWidth(0) + columnWidth(1) + frame + 4;
    const QPoint below = m_box->mapTo(window, QPoint(0, m_box->height()));
    const int right = below.x() + m_box->width();
    const int width = std::min(std::max(m_box->width(), contentWidth), right);
    const int rowHeight = sizeHintForRow(0);
    const int room = window->height() - below.y();
    const int height = std::min(topLevelItemCount() * rowHeight + frame, std::max(room, rowHeight + frame));
    setVerticalScrollBarPolicy(topLevelItemCount() * rowHeight + frame > height ? Qt::ScrollBarAsNeeded
                                                                                 : Qt::ScrollBarAlwaysOff);
    setGeometry(right - width, below.y(), width, height);
}

bool CompletionPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (isHidden())
        return false;
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            MoveCurrent(1);
            return true;
        case Qt::Key_Up:
            MoveCurrent(-1);
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const int row = CurrentRow();
            Close();
            if (row < 0)
                return false;   // Enter in the box, as without the list
            emit Taken(topLevelItem(row)->text(0));
            return true;
        }
        default:
            return false;
        }
    }
    if (watched == m_box && event->type() == QEvent::FocusOut) {
        Close();
        return false;
    }
    // The window's own resizing moves the box.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        Close();
        return false;
    }
    // A press anywhere but on the list or the box closes it, as a pop-up list closes.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != m_box && widget != this && !isAncestorOf(widget))
            Close();
    }
    return false;
}

} // namespace mavrelon::ui
