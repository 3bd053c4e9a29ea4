/*
 * Tests the modal list of names on its own, with simulated key presses and mouse clicks, against
 * temporary databases built once for the whole run. Most tests go through open(), which resets the
 * shared application state, points it at one of two databases and only then builds and shows the
 * window. Results are read back from the grid's model and current index, from signal spies and
 * from a message recorder that is renewed for each test. Several expectations rest on the
 * fixture's names and their sort order, so changing those shifts the expected rows.
 */
#include "ListsFixture.h"
#include "TestInput.h"

#include "lists/frmNamesData.h"

#include "core/AppState.h"
#include "richtext/FontResolver.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// The ways of accepting a name that takeTheCurrentName() runs through; all four must end in the
// same result.
enum class Take { Button, DoubleClick, EnterInSearch, EnterInGrid };


} // namespace

// addColumn() and QFETCH need Take as a meta type. The macro specialises a Qt template, so it has
// to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Take)

class TestFrmNamesData final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Its database yields no rows for type "F", which gives the empty grid that
    // takingWithNoRowShowsTheMessage() needs.
    QTemporaryDir m_noWomenDir;
    // Null until open() has run and again after cleanup(); w() and the grid helpers may be used
    // only in between.
    std::unique_ptr<lists::frmNamesData> m_window;
    std::unique_ptr<ui::MessageRecorder> m_messages;

    lists::frmNamesData &w() { return *m_window; }

    // HebrewInterface is set after the initialisation and before the window is built, so the
    // test's choice is the one in force. A failed QVERIFY here returns from open() alone, and the
    // calling test runs on.
    void open(const QString &type, const QTemporaryDir &dir, bool hebrewInterface = true)
    {
        core::State() = core::AppState();
        // QTemporaryDir::path() ends without a separator, so one is added before the conversion to
        // native form.
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(dir.path() + u'/'), 1037);
        core::State().HebrewInterface = hebrewInterface;
        m_window = std::make_unique<lists::frmNamesData>(type);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    QStringList shownNames() const
    {
        QStringList names;
        const QAbstractItemModel *model = m_window->DBGrid1()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }
    // With no current index this gives -1, so an empty grid cannot be mistaken for row 0.
    int currentRow() const { return m_window->DBGrid1()->currentIndex().row(); }
    // Goes through column 0 so that the name is read whichever column holds the current index.
    QString currentName() const { return m_window->DBGrid1()->currentIndex().siblingAtColumn(0).data().toString(); }
    // rowAt() takes a viewport coordinate: y = 0 gives the row at the upper edge of the visible
    // part, or -1 when no row is there.
    int topRow() const { return m_window->DBGrid1()->rowAt(0); }

    // Scrolling comes first: the rectangle of a row out of view lies outside the viewport, and a
    // click at its centre would miss the row.
    void clickRow(int row)
    {
        QTableView *grid = w().DBGrid1();
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }

private slots:
    void initTestCase()
    {
        richtext::InstallFontSubstitutions();
        QVERIFY(m_dir.isValid());
        QVERIFY(m_noWomenDir.isValid());
        QVERIFY(lists::testing::MakeListsDatabase(m_dir.filePath(u"Velmora.mdb"_s)));
        QVERIFY(lists::testing::MakeListsDatabase(m_noWomenDir.filePath(u"Velmora.mdb"_s), {true, false}));
    }

    // A new recorder for each test and each data row, so that checks on messages see only what the
    // current run caused.
    void init() { m_messages = std::make_unique<ui::MessageRecorder>(); }
    // The window goes first, so that the recorder is still there while it is being destroyed.
    void cleanup()
    {
        m_window.reset();
        m_messages.reset();
    }

    void windowAndControls()
    {
        open(u"F"_s, m_dir);
        QCOMPARE(w().objectName(), u"frmNamesData"_s);
        QCOMPARE(w().windowTitle(), u"רשימת השמות במערכת"_s);
        QCOMPARE(w().size(), QSize(320, 420));
        // Equal minimum and maximum sizes keep the user from resizing the window.
        QCOMPARE(w().minimumSize(), w().maximumSize());
        QVERIFY(!(w().windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(w().isModal());
        QCOMPARE(w().txtSearchString()->geometry(), QRect(43, 8, 225, 25));
        QVERIFY(w().txtSearchString()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), w().txtSearchString());
        QCOMPARE(w().cmdClose()->text(), u"סגור"_s);
        QCOMPARE(w().cmdClose()->geometry(), QRect(8, 384, 89, 33));
        QCOMPARE(w().cmdClose()->font().pointSizeF(), 15.75);
        QCOMPARE(w().cmdGetRecord()->text(), u"קלוט שם"_s);
        QCOMPARE(w().cmdGetRecord()->geometry(), QRect(104, 384, 209, 33));

        QTableView *grid = w().DBGrid1();
        QCOMPARE(grid->geometry(), QRect(8, 40, 305, 329));
        QCOMPARE(grid->font().pointSize(), 12);
        QVERIFY(!grid->horizontalHeader()->isVisible());
        QVERIFY(!grid->verticalHeader()->isVisible());
        QCOMPARE(grid->model()->columnCount(), 2);
        QVERIFY(!grid->isColumnHidden(0));
        QVERIFY(grid->isColumnHidden(1));
        // The grid's width less 255 twips for the scroll bar.
        QCOMPARE(grid->columnWidth(0), 288);
        QVERIFY(grid->verticalScrollBar()->isVisible());
        // At 15 twips to the pixel, 255 twips are 17 pixels, and 305 - 17 = 288. The visible
        // scroll bar narrows the viewport, and a column wider than what is left would need
        // sideways scrolling.
        QVERIFY(grid->columnWidth(0) <= grid->viewport()->width());
        // The role's value is an int, hence the cast back. AlignAbsolute keeps the names on the
        // right even in a right-to-left layout, where Qt would otherwise mirror AlignRight to the
        // left.
        QCOMPARE(Qt::Alignment(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt()),
                 Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        // The hidden column carries the same text.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            QCOMPARE(grid->model()->index(row, 1).data().toString(), grid->model()->index(row, 0).data().toString());
    }

    void listsTheNamesOfOneType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a woman's name") << u"F"_s << lists::testing::SortedNames(lists::testing::WomensNames());
        QTest::newRow("a man's name") << u"M"_s << lists::testing::SortedNames(lists::testing::MensNames());
    }
    void listsTheNamesOfOneType()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        open(type, m_dir);
        QCOMPARE(shownNames(), names);
        // The grid stands on the first record, as its source does.
        QCOMPARE(currentRow(), 0);
    }

    // The rows cover matching at the start of a name and the removal of quotes: ר"ב is searched as
    // רב and finds רבקה, and "ש"מ" becomes שמ and finds שמחה.
    void searchFindsTheFirstRowBeginningWithIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        // Rachel sorts before Reizl, Rivka and Rut.
        QTest::newRow("one letter: first in the list's order, not in Hebrew order") << u"ר"_s << u"רחל"_s;
        QTest::newRow("two letters") << u"רו"_s << u"רות"_s;
        QTest::newRow("double quotes removed") << u"ר\"ב"_s << u"רבקה"_s;
        QTest::newRow("only quotes and letters") << u"\"ש\"מ\""_s << u"שמחה"_s;
        QTest::newRow("a whole name") << u"תמר"_s << u"תמר"_s;
        // בתיה, ending in ה, comes before הדסה.
        QTest::newRow("a letter inside a name does not count") << u"ה"_s << u"הדסה"_s;
    }
    void searchFindsTheFirstRowBeginningWithIt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        open(u"F"_s, m_dir);
        lists::testing::Type(w().txtSearchString(), typed);
        // Quotes are dropped for the comparison alone; the box must keep the text as typed.
        QCOMPARE(w().txtSearchString()->text(), typed);
        QCOMPARE(currentName(), current);
        QVERIFY(w().DBGrid1()->selectionModel()->isRowSelected(currentRow(), {}));
    }

    // Typing גי finds גילה; deleting one letter leaves ג, and the answer goes back to גאולה. A
    // search going on from the current row would stay on גילה, which also begins with ג. The
    // top-row checks need enough names below the match to fill the grid, since the view cannot
    // scroll past its end.
    void foundRowScrollsToTheTop()
    {
        open(u"F"_s, m_dir);
        lists::testing::Type(w().txtSearchString(), u"גי"_s);
        QCOMPARE(currentName(), u"גילה"_s);
        QCOMPARE(topRow(), currentRow());
        // Each change searches again from the first row.
        QTest::keyClick(w().txtSearchString(), Qt::Key_Backspace);
        QCOMPARE(currentName(), u"גאולה"_s);
        QCOMPARE(topRow(), currentRow());
    }

    void noMatchLeavesRowAndScroll_data()
    {
        // The last letter is the one that matches nothing; what comes before it may.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        // Chopping the only letter leaves nothing to type first, so the row is still the clicked
        // 20.
        QTest::newRow("no name begins so") << u"ז"_s << 20;
        // Here אב is typed first and moves the current row from 20 to 1; the ר then matches no
        // woman's name and must leave it at 1.
        QTest::newRow("a man's name, after a match") << u"אבר"_s << 1;
    }
    void noMatchLeavesRowAndScroll()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        open(u"F"_s, m_dir);
        // Needs at least 21 names of type "F" in the fixture.
        clickRow(20);
        lists::testing::Type(w().txtSearchString(), typed.chopped(1));
        QCOMPARE(currentRow(), row);
        QTableView *grid = w().DBGrid1();
        // Moves the view away from where the click or the search left it, so that an unwanted
        // scroll back to the current row would show in the last check.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 3);
        const int scroll = grid->verticalScrollBar()->value();
        lists::testing::Type(w().txtSearchString(), typed.right(1));
        QCOMPARE(w().txtSearchString()->text(), typed);
        QCOMPARE(currentRow(), row);
        QCOMPARE(grid->verticalScrollBar()->value(), scroll);
    }

    void takeTheCurrentName_data()
    {
        QTest::addColumn<Take>("how");
        QTest::newRow("the button") << Take::Button;
        QTest::newRow("a double click") << Take::DoubleClick;
        QTest::newRow("Enter in the search box") << Take::EnterInSearch;
        QTest::newRow("Enter in the grid") << Take::EnterInGrid;
    }
    // A search for רו makes רות current, then one of the four actions accepts it. Each must send
    // NameTaken with that name and hide the window, without a focus request or a message.
    void takeTheCurrentName()
    {
        QFETCH(Take, how);
        open(u"F"_s, m_dir);
        QSignalSpy taken(m_window.get(), &lists::frmNamesData::NameTaken);
        QSignalSpy focus(m_window.get(), &lists::frmNamesData::NameBoxFocusRequested);
        lists::testing::Type(w().txtSearchString(), u"רו"_s);
        const int row = currentRow();
        switch (how) {
        case Take::Button:
            QTest::mouseClick(w().cmdGetRecord(), Qt::LeftButton);
            break;
        case Take::DoubleClick: {
            QTableView *grid = w().DBGrid1();
            lists::testing::DoubleClick(grid->viewport(), grid->visualRect(grid->currentIndex()).center());
            break;
        }
        case Take::EnterInSearch:
            QTest::keyClick(w().txtSearchString(), Qt::Key_Return);
            break;
        case Take::EnterInGrid:
            w().DBGrid1()->setFocus();
            QTest::keyClick(w().DBGrid1(), Qt::Key_Return);
            break;
        }
        // The count must be exactly one: an Enter or a double click handled in two places would
        // show up here as two.
        QCOMPARE(taken.count(), 1);
        QCOMPARE(taken.at(0).at(0).toString(), u"רות"_s);
        QCOMPARE(w().DBGrid1()->model()->index(row, 1).data().toString(), u"רות"_s);
        QCOMPARE(focus.count(), 0);
        QVERIFY(!w().isVisible());
        QVERIFY(m_messages->messages.isEmpty());
    }

    // Row 0 is current after opening, so a double click on row 2 shows that the clicked name is
    // taken and not the one that was current before.
    void doubleClickTakesTheRowClicked()
    {
        open(u"F"_s, m_dir);
        QSignalSpy taken(m_window.get(), &lists::frmNamesData::NameTaken);
        QTableView *grid = w().DBGrid1();
        const QModelIndex third = grid->model()->index(2, 0);
        lists::testing::DoubleClick(grid->viewport(), grid->visualRect(third).center());
        QCOMPARE(taken.count(), 1);
        QCOMPARE(taken.at(0).at(0).toString(), third.data().toString());
    }

    void takingWithNoRowShowsTheMessage_data()
    {
        QTest::addColumn<bool>("hebrewInterface");
        QTest::addColumn<QString>("message");
        QTest::newRow("Hebrew") << true << u"השורה לא נקלטה."_s;
        QTest::newRow("English") << false << u"The name was not set"_s;
    }
    // With no row to take, the button shows one message in the interface's language, sends neither
    // signal and still closes the window.
    void takingWithNoRowShowsTheMessage()
    {
        QFETCH(bool, hebrewInterface);
        QFETCH(QString, message);
        open(u"F"_s, m_noWomenDir, hebrewInterface);
        QCOMPARE(w().DBGrid1()->model()->rowCount(), 0);
        QSignalSpy taken(m_window.get(), &lists::frmNamesData::NameTaken);
        QSignalSpy focus(m_window.get(), &lists::frmNamesData::NameBoxFocusRequested);
        QTest::mouseClick(w().cmdGetRecord(), Qt::LeftButton);
        QCOMPARE(m_messages->messages, QStringList{message});
        QCOMPARE(taken.count(), 0);
        QCOMPARE(focus.count(), 0);
        QVERIFY(!w().isVisible());
    }

    // The signals are the reverse of those in takeTheCurrentName(): one request for the focus and
    // no name.
    void closeButtonAsksForTheNameBox()
    {
        open(u"M"_s, m_dir);
        QSignalSpy taken(m_window.get(), &lists::frmNamesData::NameTaken);
        QSignalSpy focus(m_window.get(), &lists::frmNamesData::NameBoxFocusRequested);
        QTest::mouseClick(w().cmdClose(), Qt::LeftButton);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(taken.count(), 0);
        QVERIFY(!w().isVisible());
    }

    // The arrows move the grid's current row while the focus and the text stay in the search box:
    // two steps down and one up end at found + 1. At least two names must follow the first match.
    // Escape then closes the window without taking a name.
    void arrowsAndEscapeFromTheSearchBox()
    {
        open(u"F"_s, m_dir);
        QSignalSpy taken(m_window.get(), &lists::frmNamesData::NameTaken);
        QLineEdit *search = w().txtSearchString();
        lists::testing::Type(search, u"ת"_s);
        const int found = currentRow();
        QTest::keyClick(search, Qt::Key_Down);
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(currentRow(), found + 2);
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(currentRow(), found + 1);
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->text(), u"ת"_s);
        QTest::keyClick(search, Qt::Key_Escape);
        QVERIFY(!w().isVisible());
        QCOMPARE(taken.count(), 0);
    }

    void titleFollowsTheInterface_data()
    {
        QTest::addColumn<bool>("hebrewInterface");
        QTest::addColumn<QString>("title");
        QTest::newRow("Hebrew") << true << u"רשימת השמות במערכת"_s;
        QTest::newRow("English") << false << u"Names List"_s;
    }
    void titleFollowsTheInterface()
    {
        QFETCH(bool, hebrewInterface);
        QFETCH(QString, title);
        open(u"M"_s, m_dir, hebrewInterface);
        QCOMPARE(w().windowTitle(), title);
        // The column width must not depend on the interface's language.
        QCOMPARE(w().DBGrid1()->columnWidth(0), 288);
    }

    // The list on the bundled sample database, after a search, for a look at it.
    void screenshot()
    {
        const QString folder = QStringLiteral(MAVRELON_PROGRAM_DIR);
        if (!QFileInfo::exists(folder + u"/Velmora.mdb"_s))
            QSKIP("the sample database is not built");
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(folder + u'/'), 1037);
        // A local window serves here because open() accepts only a temporary directory. It is
        // destroyed when the test returns, before cleanup() drops the recorder.
        lists::frmNamesData names(u"M"_s);
        names.show();
        QVERIFY(QTest::qWaitForWindowExposed(&names));
        lists::testing::Type(names.txtSearchString(), u"אבר"_s);
        QVERIFY(names.DBGrid1()->currentIndex().data().toString().startsWith(u"אבר"_s));
        // QPixmap::save() does not create folders, so the output folder has to exist first.
        QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
        QVERIFY(names.grab().save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR "/frmNamesData.png")));
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestFrmNamesData)
#include "test_frmnamesdata.moc"
