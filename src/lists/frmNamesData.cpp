/*
 * Lists the names of one type in a modal dialog and hands the chosen one to the caller by signal.
 * The constructor builds the controls, connects them and then loads the names through a
 * RecordsetModel, whose reset lays out the grid. The search and the taking of a name meet in the
 * grid's current index: typing moves it, and the button, Enter and a double click all read it
 * through cmdGetRecord_Click. The model reads m_datName by reference, so search rows, model rows
 * and records share one numbering.
 */
#include "frmNamesData.h"

#include "RecordsetModel.h"
#include "core/AppState.h"
#include "data/Query.h"
#include "ui/Fonts.h"
#include "ui/Language.h"
#include "ui/MessageBox.h"
#include "ui/OptionGroup.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace mavrelon::lists {
namespace {

// Column 1 holds the same text as column 0; it is the one searched and taken.
constexpr int ShownColumn = 0;
constexpr int NameColumn = 1;
// Room for the vertical scroll bar beside the shown column.
constexpr int ScrollBarTwips = 255;

} // namespace

QString NameTypeOf(const ui::OptionGroup &optMale)
{
    return optMale.IsRed(0) ? u"M"_s : u"F"_s;
}

qsizetype FindNameRow(const data::Recordset &names, int column, const QString &search)
{
    QString text = search;
    text.remove(u'"');
    for (qsizetype row = 0; row < names.RecordCount(); ++row) {
        // The match is case-sensitive and counts from the first letter. A Null field reads as
        // empty text, so it matches only an empty search. Typing א"ב looks for אב, as the quote
        // was dropped above.
        if (names.Value(row, column).toString().startsWith(text))
            return row;
    }
    return -1;
}

frmNamesData::frmNamesData(const QString &nameType, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_nameType(nameType)
{
    setObjectName(u"frmNamesData"_s);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::NamesData));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // Not moved here: a dialog centres itself over its owner each time it is shown.
    setFixedSize(ui::TwipsToPixels(QSize(4800, 6300)));

    m_txtSearchString = new QLineEdit(this);
    m_txtSearchString->setObjectName(u"txtSearchString"_s);
    m_txtSearchString->setFont(ui::ListFont());
    ui::PlaceTwips(m_txtSearchString, 650, 120, 3375, 375);

    m_DBGrid1 = new QTableView(this);
    m_DBGrid1->setObjectName(u"DBGrid1"_s);
    ui::PlaceTwips(m_DBGrid1, 120, 600, 4575, 4935);
    m_DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_DBGrid1->setTabKeyNavigation(false);
    m_DBGrid1->setWordWrap(false);
    m_DBGrid1->horizontalHeader()->hide();
    m_DBGrid1->verticalHeader()->hide();
    m_DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_DBGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Mouse events of an item view arrive at its viewport, so a filter on the grid itself would
    // miss the double click.
    m_DBGrid1->viewport()->installEventFilter(this);
    m_model = new RecordsetModel(m_datName, this);
    m_DBGrid1->setModel(m_model);

    QFont buttonFont = ui::ListFont();
    buttonFont.setPointSizeF(15.75);
    m_cmdClose = new QPushButton(u"סגור"_s, this);
    m_cmdClose->setObjectName(u"cmdClose"_s);
    m_cmdClose->setFont(buttonFont);
    ui::PlaceTwips(m_cmdClose, 120, 5760, 1335, 495);
    m_cmdGetRecord = new QPushButton(u"קלוט שם"_s, this);
    m_cmdGetRecord->setObjectName(u"cmdGetRecord"_s);
    m_cmdGetRecord->setFont(buttonFont);
    ui::PlaceTwips(m_cmdGetRecord, 1560, 5760, 3135, 495);
    // Enter in the search box or the grid takes the name.
    m_cmdGetRecord->setDefault(true);
    // Installed after the grid is built, because eventFilter dereferences m_DBGrid1 for whatever
    // event it receives.
    m_txtSearchString->installEventFilter(this);

    setTabOrder(m_txtSearchString, m_DBGrid1);
    setTabOrder(m_DBGrid1, m_cmdGetRecord);
    setTabOrder(m_cmdGetRecord, m_cmdClose);

    // This has to come before Form_Load: its refresh emits modelReset, and a later connection
    // would miss the first fill, leaving both columns in view.
    connect(m_model, &QAbstractItemModel::modelReset, this, &frmNamesData::DBGrid1_DataFilled);
    connect(m_txtSearchString, &QLineEdit::textChanged, this, &frmNamesData::txtSearchString_Change);
    connect(m_cmdGetRecord, &QPushButton::clicked, this, &frmNamesData::cmdGetRecord_Click);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmNamesData::cmdClose_Click);

    Form_Load();
    ui::FitCaptions(this);
    m_txtSearchString->setFocus(Qt::OtherFocusReason);
}

frmNamesData::~frmNamesData() = default;

void frmNamesData::Form_Load()
{
    ui::ApplyLanguage(this);

    const QFont font = ui::ListFont();
    m_DBGrid1->setFont(font);
    m_DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);

    m_datName.SetDatabaseName(core::DatabaseFile(core::State()));
    m_datName.SetRecordSource(data::NamesListQuery(m_nameType));
    // DBGrid1_DataFilled has already run when this returns. The current row is set afterwards
    // because a reset clears it; with no rows it stays invalid, which cmdGetRecord_Click checks.
    m_databaseRead = m_model->Refresh();
    // The grid stands on its source's current record, the first.
    if (m_model->rowCount() > 0)
        m_DBGrid1->setCurrentIndex(m_model->index(0, ShownColumn));
}

void frmNamesData::DBGrid1_DataFilled()
{
    // Repeated on each reset rather than done once in the constructor, since the columns come from
    // the record set.
    m_DBGrid1->setColumnHidden(NameColumn, true);
    // At 15 twips to the pixel the grid's 4575 twips less 255 leave 4320, a column of 288 pixels.
    m_DBGrid1->setColumnWidth(ShownColumn,
                              ui::TwipsToPixels(ui::PixelsToTwips(m_DBGrid1->width()) - ScrollBarTwips));
    // Right on screen, whatever the view's direction.
    m_model->SetColumnAlignment(ShownColumn, Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
}

void frmNamesData::txtSearchString_Change()
{
    const qsizetype row = FindNameRow(m_datName.recordset(), NameColumn, m_txtSearchString->text());
    // When no name begins with the text, the grid keeps the row it had.
    if (row < 0)
        return;
    // The search reads the hidden column, but the current index goes to the shown one in the same
    // row.
    const QModelIndex index = m_model->index(int(row), ShownColumn);
    m_DBGrid1->setCurrentIndex(index);
    // Making a row current scrolls just far enough to reveal it; this puts the match at the top,
    // with the names that follow below it.
    m_DBGrid1->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void frmNamesData::cmdGetRecord_Click()
{
    const QModelIndex current = m_DBGrid1->currentIndex();
    // No row is current, as in an empty list: the user is told, and the dialog ends as rejected
    // without NameTaken.
    if (!current.isValid()) {
        ui::ShowMessage(this, ui::Text(u"השורה לא נקלטה."_s, u"The name was not set"_s));
        reject();
        return;
    }
    const QString name = m_model->index(current.row(), NameColumn).data().toString();
    emit NameTaken(name);
    accept();
}

void frmNamesData::DBGrid1_DblClick()
{
    cmdGetRecord_Click();
}

void frmNamesData::cmdClose_Click()
{
    // The dialog is hidden before the signal goes out, because a window blocked by a modal dialog
    // cannot take the focus.
    reject();
    emit NameBoxFocusRequested();
}

bool frmNamesData::eventFilter(QObject *watched, QEvent *event)
{
    // The press that precedes a double click has already made the clicked row current, so the
    // position need not be passed on.
    if (watched == m_DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        DBGrid1_DblClick();
        return true;
    }
    if (watched == m_txtSearchString && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The rows move under the search box, so that typing and choosing need no
            // change of focus.
            QApplication::sendEvent(m_DBGrid1, event);
            // Reporting the key as handled keeps the search box from acting on it as well.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mavrelon::lists
