#pragma once

#include "data/DataSource.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableView;

namespace mavrelon::ui {
class OptionGroup;
}

namespace mavrelon::lists {

class RecordsetModel;

// The name type the names list opens with: "M" when the first option of the query
// window's sex group (a man's name) is the chosen one, otherwise "F".
QString NameTypeOf(const ui::OptionGroup &optMale);

// The first row, from the top, whose text in `column` begins with `search` once every
// double quote is removed from the search text; -1 when no row does. An empty search
// (or one of quotes only) finds the first row.
qsizetype FindNameRow(const data::Recordset &names, int column, const QString &search);

// Every name of one type in the names' sort order, with a search by beginning. Taking a
// name hands it on through NameTaken; the list never reaches into the query window.
// Constructing it loads it; open it with exec().
class frmNamesData final : public QDialog
{
    Q_OBJECT
public:
    // `nameType` is "M" or "F", read from the query window when the list opens.
    explicit frmNamesData(const QString &nameType, QWidget *parent = nullptr);
    ~frmNamesData() override;
    Q_DISABLE_COPY_MOVE(frmNamesData)

    QLineEdit *txtSearchString() const { return m_txtSearchString; }
    QTableView *DBGrid1() const { return m_DBGrid1; }
    QPushButton *cmdClose() const { return m_cmdClose; }
    QPushButton *cmdGetRecord() const { return m_cmdGetRecord; }
    const data::DataSource &datName() const { return m_datName; }
    // False when the names could not be read from the database: the list is then not
    // worth opening.
    bool DatabaseRead() const { return m_databaseRead; }

signals:
    // The name of the current row was taken: it goes into the name box, which then has
    // the focus. The list closes right after.
    void NameTaken(const QString &name);
    // The close button was pressed: the name box takes the focus.
    void NameBoxFocusRequested();

public slots:
    void DBGrid1_DataFilled();
    void txtSearchString_Change();
    void cmdGetRecord_Click();
    void DBGrid1_DblClick();
    void cmdClose_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();

    QString m_nameType;
    data::DataSource m_datName;
    bool m_databaseRead = false;
    RecordsetModel *m_model = nullptr;
    QLineEdit *m_txtSearchString = nullptr;
    QTableView *m_DBGrid1 = nullptr;
    QPushButton *m_cmdClose = nullptr;
    QPushButton *m_cmdGetRecord = nullptr;
};

} // namespace mavrelon::lists
