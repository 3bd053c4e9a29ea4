#pragma once

#include "data/DataSource.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

namespace mavrelon::lists {

// The cells of the current book's row: community label, kind label, author, name; a
// code other than the known ones gives an empty label, a Null author an empty cell.
// Unless `systemLcid` is 1037 (Hebrew), every non-empty text is taken to its 8-bit code
// page bytes and read back as Windows-1255, so a character without a form there shows
// as "?".
QStringList BookCells(const data::Recordset &book, qint32 systemLcid);

// Every book in the fixed book order. A double click on a book's row (or Enter) opens
// the bibliography window on that book. Constructing it loads it; open it with exec().
class frmBooks final : public QDialog
{
    Q_OBJECT
public:
    // Rows are counted as the grid counts them: the header is row 0, the n-th book is
    // row n. The header is the view's own header, so table row i is grid row i + 1.
    static constexpr int FixedRows = 1;

    explicit frmBooks(QWidget *parent = nullptr);
    ~frmBooks() override;
    Q_DISABLE_COPY_MOVE(frmBooks)

    QPushButton *cmdClose() const { return m_cmdClose; }
    QLabel *Label1() const { return m_Label1; }
    QTableWidget *flxBooks() const { return m_flxBooks; }
    const data::DataSource &datBook() const { return m_datBook; }
    // False when the books could not be read from the database: the list is then not
    // worth opening.
    bool DatabaseRead() const { return m_databaseRead; }

    // The grid's current row (0 when no book row is current) and its number of rows,
    // the header included.
    int Row() const;
    int Rows() const;

public slots:
    void cmdClose_Click();
    void flxBooks_DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    data::DataSource m_datBook;
    bool m_databaseRead = false;
    QPushButton *m_cmdClose = nullptr;
    QLabel *m_Label1 = nullptr;
    QTableWidget *m_flxBooks = nullptr;
};

} // namespace mavrelon::lists
