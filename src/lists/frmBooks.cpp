#include "frmBooks.h"

#include "core/AppState.h"
#include "core/Codec1255.h"
#include "core/TextUtils.h"
#include "data/Query.h"
#include "results/SourceDocuments.h"
#include "results/frmBibliography.h"
#include "ui/Fonts.h"
#include "ui/Language.h"
#include "ui/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace mavrelon::lists {
namespace {

constexpr qint32 HebrewLcid = 1037;

// Right means the right edge on screen: without AlignAbsolute a right-to-left view
// would mirror it to the left.
constexpr Qt::Alignment CellAlignment = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;

QString Redecoded(const QString &text)
{
    return text.isEmpty() ? text : core::cp1255::Decode(core::ToAnsiBytes(text));
}

} // namespace

QStringList BookCells(const data::Recordset &book, qint32 systemLcid)
{
    QStringList cells{results::CommunityWord(data::GetFieldText(book, u"EzorSefer"_s)),
                      results::KindWord(data::GetFieldText(book, u"SugSefer"_s)),
                      data::GetFieldText(book, u"Author"_s), data::GetFieldText(book, u"Name"_s)};
    if (systemLcid != HebrewLcid) {
        for (QString &cell : cells)
            cell = Redecoded(cell);
    }
    return cells;
}

frmBooks::frmBooks(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmBooks"_s);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Books));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    // Not moved here: a dialog centres itself over its owner each time it is shown.
    setFixedSize(ui::TwipsToPixels(QSize(8130, 6210)));
    // The window's grey only: the button and the grid keep their own faces.
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);

    m_cmdClose = new QPushButton(u"סגירה"_s, this);
    m_cmdClose->setObjectName(u"cmdClose"_s);
    m_cmdClose->setFont(ui::CaptionFont());
    ui::PlaceTwips(m_cmdClose, 120, 120, 1275, 585);

    m_Label1 = new QLabel(u"הקשה פעמיים על שורה, פותחת ביבליוגרפיה"_s, this);
    m_Label1->setObjectName(u"Label1"_s);
    QFont labelFont = ui::ListFont();
    labelFont.setPointSizeF(9.75);
    m_Label1->setFont(labelFont);
    ui::SetForeColor(m_Label1, QColor(255, 255, 0));
    ui::PlaceTwips(m_Label1, 4560, 120, 3495, 375);
    // The Hebrew letters of the face drawn here run a little wider than the design's:
    // the label grows to the left, where the window is empty, rather than cut its text.
    const int wanted = m_Label1->sizeHint().width() + 2 * ui::CaptionClearance;
    if (wanted > m_Label1->width())
        m_Label1->setGeometry(m_Label1->geometry().adjusted(m_Label1->width() - wanted, 0, 0, 0));

    m_flxBooks = new QTableWidget(this);
    m_flxBooks->setObjectName(u"flxBooks"_s);
    ui::PlaceTwips(m_flxBooks, 120, 840, 7815, 5175);
    m_flxBooks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_flxBooks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_flxBooks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_flxBooks->setTabKeyNavigation(false);
    m_flxBooks->setWordWrap(false);
    m_flxBooks->verticalHeader()->hide();
    m_flxBooks->horizontalHeader()->setSectionsClickable(false);
    m_flxBooks->horizontalHeader()->setSectionsMovable(false);
    m_flxBooks->horizontalHeader()->setHighlightSections(false);
    m_flxBooks->horizontalHeader()->setStretchLastSection(true);
    m_flxBooks->installEventFilter(this);

    connect(m_cmdClose, &QPushButton::clicked, this, &frmBooks::cmdClose_Click);
    connect(m_flxBooks, &QAbstractItemView::doubleClicked, this, &frmBooks::flxBooks_DblClick);

    Form_Load();
    ui::FitCaptions(this);
    m_flxBooks->setFocus(Qt::OtherFocusReason);
}

frmBooks::~frmBooks() = default;

void frmBooks::Form_Load()
{
    ui::ApplyLanguage(this);

    QFont font = ui::ListFont();
    font.setPointSizeF(10);
    m_flxBooks->setFont(font);
    m_flxBooks->horizontalHeader()->setFont(font);
    const int rowHeight = QFontMetrics(font).height() + 6;
    m_flxBooks->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_flxBooks->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_flxBooks->horizontalHeader()->setFixedHeight(rowHeight);
    m_flxBooks->horizontalHeader()->setDefaultAlignment(CellAlignment);
    m_flxBooks->setRowCount(0);
    m_flxBooks->setColumnCount(4);
    m_flxBooks->setHorizontalHeaderLabels({u"אזור"_s, u"סוג"_s, u"מחבר"_s, u"שם ספר"_s});
    const int widths[] = {1200, 1200, 2400};
    for (int column = 0; column < 3; ++column)
        m_flxBooks->setColumnWidth(column, ui::TwipsToPixels(widths[column]));

    m_datBook.SetDatabaseName(core::DatabaseFile(core::State()));
    m_datBook.SetRecordSource(data::BooksListQuery());
    m_databaseRead = m_datBook.Refresh();

    const qint32 lcid = core::State().SystemLCID;
    data::Recordset &books = m_datBook.recordset();
    m_flxBooks->setRowCount(int(books.RecordCount()));
    int row = 0;
    for (books.MoveFirst(); !books.Eof(); books.MoveNext(), ++row) {
        // Each cell is set on its own, so a tab inside a text cannot spill into the
        // next column.
        const QStringList cells = BookCells(books, lcid);
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setTextAlignment(CellAlignment);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_flxBooks->setItem(row, column, item);
        }
    }
    // The first book is current, as a filled grid starts; the keyboard can go at once.
    if (m_flxBooks->rowCount() > 0)
        m_flxBooks->setCurrentCell(0, 0);
}

int frmBooks::Row() const
{
    const int current = m_flxBooks->currentRow();
    return current < 0 ? 0 : current + FixedRows;
}

int frmBooks::Rows() const
{
    return m_flxBooks->rowCount() + FixedRows;
}

void frmBooks::cmdClose_Click()
{
    accept();
}

void frmBooks::flxBooks_DblClick()
{
    const int r = Row();
    const int f = FixedRows;
    const int n = Rows();
    if (r < f || n <= f)
        return;
    data::Recordset &books = m_datBook.recordset();
    books.MoveFirst();
    books.Move(r - f);
    // The record set goes straight to the window; it lives as long as this list, which
    // stays open under the modal bibliography.
    results::frmBibliography bibliography(&books, this);
    bibliography.exec();
}

bool frmBooks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_flxBooks && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter opens the bibliography as a double click does, and is not left to
            // press the close button.
            flxBooks_DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace mavrelon::lists
