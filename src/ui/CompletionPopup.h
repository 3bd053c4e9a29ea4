#pragma once

#include <QTreeWidget>

namespace mavrelon::ui {

class NameBox;

// The list under the name box that offers spellings: those that begin with what was typed,
// or the nearest ones after a look-up that found nothing, each with its family's title.
// It never takes the focus: while it is open the box hands it Down and Up (move),
// Enter (take the current spelling; with none current Enter goes on to the box as
// always) and Escape (close). A click on a spelling takes it too. Closed, it takes no key.
class CompletionPopup final : public QTreeWidget
{
    Q_OBJECT
public:
    // Shown inside the box's window, over the controls below the box.
    explicit CompletionPopup(NameBox *box);

    struct Entry {
        QString spelling;
        QString title;   // the family's title, shown beside; empty for none
    };
    // Opens with `entries` (none current), or closes when there are none.
    void Open(const QList<Entry> &entries);
    void Close();
    bool IsOpen() const { return !isHidden(); }

    QStringList Spellings() const;
    int CurrentRow() const;   // -1 for none

signals:
    void Taken(const QString &spelling);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MoveCurrent(int step);
    void Place();

    NameBox *m_box;
};

} // namespace mavrelon::ui
