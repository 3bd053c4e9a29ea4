/*
 * Drives the books list with simulated mouse and key input over two small databases made once in
 * temporary folders, one with five books and one with none. The window loads while it is
 * constructed, so the application state must be set up first; open() does both, and cleanup()
 * destroys the window after each test. Since the bibliography opens modally and blocks its caller,
 * watchBibliography() plants a timer that reads and closes it from inside its own event loop.
 * Expected rows follow IndexCounter, not the books' numbers.
 */
#include "ListsFixture.h"
#include "TestInput.h"

#include "lists/frmBooks.h"

#include "core/AppState.h"
#include "results/frmBibliography.h"
#include "richtext/FontResolver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

using Rows = QList<QStringList>;

namespace {

// What the bibliography window showed when a double click opened it modally.
struct Bibliography {
    // Stays false when no bibliography came up; the other members then keep their defaults.
    bool opened = false;
    // Texts are copied, because the dialog is a local of flxBooks_DblClick and is gone when the
    // test compares them.
    QString book;
    QString author;
    QString kind;
    bool modal = false;
    QWidget *parent = nullptr;
};

} // namespace

// Qt Test runs the private slots as tests, apart from set-up, clean-up and the "_data" slots,
// which feed rows to the test of the same name. Helpers belong in the plain private section, or
// they would be run too.
class TestFrmBooks final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QTemporaryDir m_emptyDir;
    // Null until open() and again after cleanup(), so w() and gridRows() may be used only in
    // between.
    std::unique_ptr<lists::frmBooks> m_window;

    lists::frmBooks &w() { return *m_window; }

    // The default 1037 is the value for which BookCells leaves the stored texts alone.
    void open(const QTemporaryDir &dir, qint32 lcid = 1037)
    {
        // A fresh state keeps one test's settings, such as the English interface, from reaching
        // the next.
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(dir.path() + u'/'), lcid);
        m_window = std::make_unique<lists::frmBooks>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    Rows gridRows() const
    {
        Rows rows;
        const QTableWidget *grid = m_window->flxBooks();
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            // Form_Load puts an item in each cell, empty texts included, so item() is not checked
            // for null.
            for (int column = 0; column < grid->columnCount(); ++column)
                cells.append(grid->item(row, column)->text());
            rows.append(cells);
        }
        return rows;
    }

    // Arms a catcher for the modal bibliography window, runs `action`, and lets a timer
    // that found nothing run out, so that nothing is left armed.
    template <typename Action>
    Bibliography watchBibliography(Action action)
    {
        Bibliography seen;
        // A zero timer fires at the next turn of an event loop. While the action is held in
        // exec(), that is the dialog's nested loop.
        QTimer::singleShot(0, this, [&seen] {
            // The list is modal itself, so when nothing opened it is the active modal widget; the
            // cast tells the two apart.
            auto *dialog = qobject_cast<results::frmBibliography *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen.opened = true;
            seen.book = dialog->pnlBook()->text();
            seen.author = dialog->pnlAuthor()->text();
            seen.kind = dialog->pnlSugSefer()->text();
            seen.modal = dialog->isModal();
            seen.parent = dialog->parentWidget();
            // This ends exec(). Without it action() would never return and the test would hang.
            QTest::mouseClick(dialog->cmdClose(), Qt::LeftButton);
        });
        action();
        // The lambda holds `seen` by reference, so a timer still waiting has to fire before this
        // function returns.
        QCoreApplication::processEvents();
        return seen;
    }

    // `tableRow` starts at 0 with the first book, unlike Row(), which counts the header: table row
    // 2 is grid row 3.
    void doubleClickRow(int tableRow, int column = 3)
    {
        QTableWidget *grid = w().flxBooks();
        // The rectangle is in viewport coordinates, hence the click on the viewport and not on the
        // grid.
        const QRect cell = grid->visualItemRect(grid->item(tableRow, column));
        lists::testing::DoubleClick(grid->viewport(), cell.center());
    }

private slots:
    void initTestCase()
    {
        richtext::InstallFontSubstitutions();
        QVERIFY(m_dir.isValid());
        QVERIFY(m_emptyDir.isValid());
        QVERIFY(lists::testing::MakeListsDatabase(m_dir.filePath(u"Velmora.mdb"_s)));
        // Leaves out the book rows but still creates the Book table, so the list is empty for lack
        // of books, not for lack of a table.
        QVERIFY(lists::testing::MakeListsDatabase(m_emptyDir.filePath(u"Velmora.mdb"_s), {false, true}));
    }

    void cleanup() { m_window.reset(); }

    void windowAndControls()
    {
        open(m_dir);
        QCOMPARE(w().objectName(), u"frmBooks"_s);
        QCOMPARE(w().windowTitle(), u"רשימת ספרים"_s);
        // Sizes in pixels are the design's twips divided by 15: 8130 / 15 = 542 and 6210 / 15 =
        // 414.
        QCOMPARE(w().size(), QSize(542, 414));
        QCOMPARE(w().minimumSize(), w().maximumSize());
        QVERIFY(!(w().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w().isModal());
        QCOMPARE(w().palette().color(QPalette::Window), QColor(128, 128, 128));

        QCOMPARE(w().cmdClose()->text(), u"סגירה"_s);
        QCOMPARE(w().cmdClose()->geometry(), QRect(8, 8, 85, 39));
        QVERIFY(w().cmdClose()->font().bold());
        QCOMPARE(w().cmdClose()->font().pointSize(), 12);
        QCOMPARE(w().Label1()->text(), u"הקשה פעמיים על שורה, פותחת ביבליוגרפיה"_s);
        // The right edge and the row stay where the design puts them; the whole text shows.
        QCOMPARE(w().Label1()->geometry().right(), 304 + 233 - 1);
        QCOMPARE(w().Label1()->geometry().top(), 8);
        QCOMPARE(w().Label1()->height(), 25);
        // 3495 twips make 233 pixels, but the constructor widens the label to the left when its
        // text needs more, so the width has only a lower bound.
        QVERIFY(w().Label1()->width() >= 233);
        QVERIFY(w().Label1()->width() >= w().Label1()->sizeHint().width());
        QCOMPARE(w().Label1()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QCOMPARE(w().Label1()->font().pointSizeF(), 9.75);

        QTableWidget *grid = w().flxBooks();
        QCOMPARE(grid->geometry(), QRect(8, 56, 521, 345));
        QCOMPARE(grid->font().pointSize(), 10);
        QCOMPARE(grid->columnCount(), 4);
        QVERIFY(grid->horizontalHeader()->isVisible());
        QVERIFY(!grid->verticalHeader()->isVisible());
        const QStringList headings{u"אזור"_s, u"סוג"_s, u"מחבר"_s, u"שם ספר"_s};
        for (int column = 0; column < 4; ++column)
            QCOMPARE(grid->horizontalHeaderItem(column)->text(), headings.at(column));
        QCOMPARE(grid->columnWidth(0), 80);
        QCOMPARE(grid->columnWidth(1), 80);
        QCOMPARE(grid->columnWidth(2), 160);
        // The book name takes the rest of the grid.
        QCOMPARE(grid->horizontalHeader()->length(), grid->viewport()->width());
        // Right to left: the first column stands at the right edge.
        QVERIFY(grid->columnViewportPosition(0) > grid->columnViewportPosition(3));
        const Qt::Alignment right = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
        for (int column = 0; column < 4; ++column)
            QCOMPARE(Qt::Alignment(grid->item(0, column)->textAlignment()), right);
        QCOMPARE(grid->horizontalHeader()->defaultAlignment(), right);
    }

    void centredOverItsOwner()
    {
        // Set up by hand because open() builds the window without an owner.
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(m_dir.path() + u'/'), 1037);
        QWidget owner;
        owner.setGeometry(40, 30, 700, 500);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        lists::frmBooks books(&owner);
        books.show();
        QVERIFY(QTest::qWaitForWindowExposed(&books));
        // The distance adds up both axes, so 2 allows a pixel of rounding on each.
        QVERIFY((books.geometry().center() - owner.geometry().center()).manhattanLength() <= 2);
    }

    void rowsInBookOrder_data()
    {
        QTest::addColumn<qint32>("lcid");
        QTest::addColumn<Rows>("rows");
        // IndexCounter 1 to 5 gives books 2, 4, 1, 5 and 3. The unknown kind "X" and the empty or
        // Null communities show as empty cells, and QString() compares equal to an empty text, so
        // Null and empty need no telling apart.
        const Rows hebrew{
            {u"ספרד"_s, u"שו\"ת"_s, u"אהרן הכהן"_s, u"שו\"ת בית אהרן"_s},
            {QString(), u"רשימה"_s, QString(), u"ספר הגיטין"_s},
            {u"אשכנז"_s, u"רשימה"_s, u"ר' משה"_s, u"ספר השמות"_s},
            {QString(), u"שו\"ת"_s, u"ר' שמואל"_s, u"מגילת ś"_s},
            {u"אשכנז"_s, QString(), QString(), u"קונטרס הכינויים"_s},
        };
        QTest::newRow("Hebrew system: the texts as stored") << 1037 << hebrew;
        Rows english = hebrew;
        // Row 3, column 3 is the name of book 5; its "ś" is the one letter in these texts that the
        // code page cannot hold.
        english[3][3] = u"מגילת ?"_s;
        QTest::newRow("other system: re-decoded through the code page") << 1033 << english;
    }
    void rowsInBookOrder()
    {
        QFETCH(qint32, lcid);
        QFETCH(Rows, rows);
        open(m_dir, lcid);
        QCOMPARE(gridRows(), rows);
        // Five books and the header make 6.
        QCOMPARE(w().Rows(), 6);
        // The first book is current from the start.
        QCOMPARE(w().Row(), 1);
    }

    void doubleClickOpensThatRowsBook_data()
    {
        QTest::addColumn<int>("tableRow");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("book");
        QTest::addColumn<QString>("author");
        QTest::newRow("first book") << 0 << 3 << u"שו\"ת בית אהרן"_s << u"אהרן הכהן"_s;
        // Table row 2 is grid row 3, so the slot goes to the first record and moves 3 - 1 = 2 on,
        // reaching book 1. The clicked column plays no part.
        QTest::newRow("third book, on its community") << 2 << 0 << u"ספר השמות"_s << u"ר' משה"_s;
        QTest::newRow("last book, Null author") << 4 << 2 << u"קונטרס הכינויים"_s << QString();
    }
    void doubleClickOpensThatRowsBook()
    {
        QFETCH(int, tableRow);
        QFETCH(int, column);
        QFETCH(QString, book);
        QFETCH(QString, author);
        open(m_dir);
        const Bibliography seen = watchBibliography([&] { doubleClickRow(tableRow, column); });
        QVERIFY(seen.opened);
        QVERIFY(seen.modal);
        QCOMPARE(seen.parent, m_window.get());
        QCOMPARE(seen.book, book);
        QCOMPARE(seen.author, author);
        // The list's records stand on that book: the n-th row is the n-th record.
        QCOMPARE(w().datBook().recordset().AbsolutePosition(), qsizetype(tableRow));
        // Closing the bibliography must leave the list open beneath it.
        QVERIFY(w().isVisible());
    }

    void headerDoubleClickDoesNothing()
    {
        open(m_dir);
        QHeaderView *header = w().flxBooks()->horizontalHeader();
        // The middle of the fourth heading, in the coordinates of the header's own viewport.
        const QPoint onHeading(header->sectionViewportPosition(3) + header->sectionSize(3) / 2, header->height() / 2);
        const Bibliography seen = watchBibliography(
            [&] { lists::testing::DoubleClick(header->viewport(), onHeading); });
        QVERIFY(!seen.opened);
        QCOMPARE(w().Row(), 1);
    }

    void emptyListDoesNothing()
    {
        open(m_emptyDir);
        QCOMPARE(w().Rows(), 1);
        QCOMPARE(w().Row(), 0);
        // The double click hits no item, so the grid sends no signal. Return and the direct call
        // do reach the slot, where Row() is 0, below FixedRows, and it returns at once.
        const Bibliography seen = watchBibliography([&] {
            lists::testing::DoubleClick(w().flxBooks()->viewport(), QPoint(100, 40));
            QTest::keyClick(w().flxBooks(), Qt::Key_Return);
            w().flxBooks_DblClick();
        });
        QVERIFY(!seen.opened);
        // The event filter consumes Return even when there is no book, so the key does not press
        // the close button.
        QVERIFY(w().isVisible());
    }

    void keyboardOnly()
    {
        open(m_dir);
        QTableWidget *grid = w().flxBooks();
        QCOMPARE(QApplication::focusWidget(), grid);
        // Two steps down from table row 0 reach row 2, which is book 1.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        const Bibliography seen = watchBibliography([&] { QTest::keyClick(grid, Qt::Key_Return); });
        QVERIFY(seen.opened);
        QCOMPARE(seen.book, u"ספר השמות"_s);
        QVERIFY(w().isVisible());
        // The filter takes only Return and Enter; Escape passes through the grid to the dialog,
        // which closes on it.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!w().isVisible());
    }

    void closeButtonCloses()
    {
        open(m_dir);
        QTest::mouseClick(w().cmdClose(), Qt::LeftButton);
        QVERIFY(!w().isVisible());
    }

    void titleFollowsTheInterface_data()
    {
        QTest::addColumn<bool>("hebrewInterface");
        QTest::addColumn<QString>("title");
        QTest::newRow("Hebrew") << true << u"רשימת ספרים"_s;
        QTest::newRow("English") << false << u"Books List"_s;
    }
    void titleFollowsTheInterface()
    {
        QFETCH(bool, hebrewInterface);
        QFETCH(QString, title);
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(m_dir.path() + u'/'), 1037);
        // Set before the window is built, because the constructor reads the title once.
        core::State().HebrewInterface = hebrewInterface;
        lists::frmBooks books;
        QCOMPARE(books.windowTitle(), title);
        // The rows are there without show(), as the constructor loads them.
        QCOMPARE(books.flxBooks()->rowCount(), 5);
    }

    // The list on the bundled sample database, for a look at it.
    void screenshot()
    {
        const QString folder = QStringLiteral(MAVRELON_PROGRAM_DIR);
        // The sample database comes from the build, so its absence skips the test instead of
        // failing it.
        if (!QFileInfo::exists(folder + u"/Velmora.mdb"_s))
            QSKIP("the sample database is not built");
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(folder + u'/'), 1037);
        lists::frmBooks books;
        books.show();
        QVERIFY(QTest::qWaitForWindowExposed(&books));
        // Tied to the sample's contents: a book added there changes this number.
        QCOMPARE(books.flxBooks()->rowCount(), 18);
        // Saving an image does not create missing folders.
        QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
        QVERIFY(books.grab().save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR "/frmBooks.png")));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestFrmBooks)
#include "test_frmbooks.moc"
