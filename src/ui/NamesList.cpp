/*
 * Works on the list widget's own items and selection model and keeps no copy, so counts, texts and
 * selection are read live. Selection changes from clicks, keys or calls such as SelectAll go
 * through one connection made in the constructor, which splits each into one signal per row. Keys
 * are offered to KeyPress handlers before the list acts on them.
 */
#include "NamesList.h"

#include "NameBox.h"

#include <QItemSelectionModel>
#include <QKeyEvent>

namespace mavrelon::ui {

NamesList::NamesList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // Deselected rows go first. The selection model has already changed, so Selected
                // and SelCount give the final state even at the first signal.
                for (const QModelIndex &index : deselected.indexes())
                    emit SelectionChanged(index.row(), false);
                for (const QModelIndex &index : selected.indexes())
                    emit SelectionChanged(index.row(), true);
            });
}

void NamesList::RemoveAll()
{
    clear();
}

void NamesList::AddItem(const QString &text)
{
    addItem(text);
}

int NamesList::ListCount() const
{
    return count();
}

int NamesList::SelCount() const
{
    return int(selectionModel()->selectedRows().size());
}

bool NamesList::Selected(int index) const
{
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

QString NamesList::List(int index) const
{
    const QListWidgetItem *it = item(index);
    return it ? it->text() : QString();
}

void NamesList::SelectAll()
{
    selectAll();
}

void NamesList::SelectNone()
{
    clearSelection();
}

void NamesList::SetFocus()
{
    setFocus(Qt::OtherFocusReason);
}

QStringList NamesList::SelectedTexts() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected())
            texts.append(item(i)->text());
    }
    return texts;
}

QStringList NamesList::Items() const
{
    QStringList texts;
    texts.reserve(count());
    for (int i = 0; i < count(); ++i)
        texts.append(item(i)->text());
    return texts;
}

void NamesList::keyPressEvent(QKeyEvent *event)
{
    int key = KeyCode(event);
    // Space is reported as 32, so a handler that zeroes it also stops the toggle.
    if (key != 0) {
        emit KeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

} // namespace mavrelon::ui
