#pragma once

#include <QListWidget>

namespace mavrelon::ui {

// The names list: items in the order appended, several selected at once (a click or the
// space bar toggles one). Indexes are 0-based. Every change of an item's selection, by
// the user or by the program, is reported with the item and its new state.
class NamesList final : public QListWidget
{
    Q_OBJECT
public:
    explicit NamesList(QWidget *parent);

    void RemoveAll();
    void AddItem(const QString &text);
    int ListCount() const;
    int SelCount() const;
    bool Selected(int index) const;
    QString List(int index) const;
    void SelectAll();
    void SelectNone();
    void SetFocus();
    // The texts of the selected items, first item to last.
    QStringList SelectedTexts() const;
    QStringList Items() const;

signals:
    void SelectionChanged(int item, bool selected);
    // As for the name box: Enter is 13; set the code to 0 to swallow the key.
    void KeyPress(int &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace mavrelon::ui
