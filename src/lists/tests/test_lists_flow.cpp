/*
 * Tests both lists as the user reaches them: a button in the query window opens a modal window,
 * and what happens there shows in the query window afterwards. For each test the shared state is
 * reset and a new query window is built and wired by app::WireWindows(). A modal window blocks its
 * caller, so the tests work on it through whileModal(), which runs their steps from inside the
 * modal event loop. The database is built once and shared; the test that damages it builds it
 * again at its end.
 */
#include "ListsFixture.h"
#include "TestInput.h"

#include "Windows.h"

#include "core/AppState.h"
#include "lists/frmBooks.h"
#include "lists/frmNamesData.h"
#include "query/frmMain.h"
#include "results/frmBibliography.h"
#include "richtext/FontResolver.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

// The two lists opened from the real query window through the program's wiring.
class TestListsFlow final : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<query::frmMain> m_main;
    std::unique_ptr<ui::MessageRecorder> m_messages;

    query::frmMain &main() { return *m_main; }

    // Runs `inside` on the modal window of type T that `open` brings up; `inside` must
    // close it. False when no such window came up.
    template <typename T>
    bool whileModal(const std::function<void()> &open, const std::function<void(T &)> &inside)
    {
        // The timer is queued before open(), because open() does not return while a modal window
        // runs its event loop. That loop fires the timer, which finds the window as the active
        // modal widget. With no such window, or one of another type, the cast gives null and the
        // result stays false. Calls can be nested, as booksListOpensABibliography() does.
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
                seen = true;
                inside(*window);
                // A failed check returns early from `inside` and can leave the window open;
                // rejecting it lets open() return instead of hanging the test.
                if (window->isVisible())
                    window->reject();
            }
        });
        open();
        // If no event loop ran in open(), the timer is still pending. It has to fire here, while
        // `seen` and `inside` exist: the lambda holds them by reference, and a later firing would
        // use dead objects.
        QCoreApplication::processEvents();
        return seen;
    }

    // Clearing first makes the name replace the previous one. Callers read the results straight
    // after Return, so the lookup has to be finished when the key press returns.
    void lookUp(const QString &name)
    {
        main().txtName()->setFocus();
        main().txtName()->clear();
        lists::testing::Type(main().txtName(), name);
        QTest::keyClick(main().txtName(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        richtext::InstallFontSubstitutions();
        QVERIFY(m_dir.isValid());
        QVERIFY(lists::testing::MakeListsDatabase(m_dir.filePath(u"Velmora.mdb"_s)));
    }

    // The state must point at the database before the query window is built. The recorder is also
    // made first, so that messages raised during the window's construction are caught.
    void init()
    {
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(m_dir.path() + u'/'), 1037);
        m_messages = std::make_unique<ui::MessageRecorder>();
        m_main = std::make_unique<query::frmMain>();
        app::WireWindows(*m_main);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        m_messages.reset();
    }

    void namesListTakesANameIntoTheQuery()
    {
        lookUp(u"אברהם"_s);
        QCOMPARE(main().lbNames()->ListCount(), 2);
        QRadioButton *woman = main().optMale()->Option(1);
        // A radio button reacts to clicks on its indicator and text, not on the empty rest of its
        // width, so the click aims 8 pixels inside the right edge instead of at the centre.
        QTest::mouseClick(woman, Qt::LeftButton, {}, QPoint(woman->width() - 8, woman->height() / 2));
        QVERIFY(main().optMale()->IsRed(1));
        // This leaves one result in the list, so the count of 0 further down shows that taking רות
        // cleared it.
        lookUp(u"רחל"_s);
        QCOMPARE(main().lbNames()->ListCount(), 1);

        // Filled while the window is open and compared after it has closed, since a failing
        // QCOMPARE in the lambda would leave only the lambda and not the test.
        QStringList listed;
        const bool opened = whileModal<lists::frmNamesData>(
            [&] { QTest::mouseClick(main().cmdNamesList(), Qt::LeftButton); },
            [&](lists::frmNamesData &names) {
                QCOMPARE(names.parentWidget(), m_main.get());
                QCOMPARE(names.windowModality(), Qt::ApplicationModal);
                // The slack of 2 allows for rounding when odd sizes are halved.
                QVERIFY((names.geometry().center() - main().geometry().center()).manhattanLength() <= 2);
                const QAbstractItemModel *model = names.DBGrid1()->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    listed.append(model->index(row, 0).data().toString());
                lists::testing::Type(names.txtSearchString(), u"רו"_s);
                QTest::mouseClick(names.cmdGetRecord(), Qt::LeftButton);
            });
        QVERIFY(opened);
        QCOMPARE(listed, lists::testing::SortedNames(lists::testing::WomensNames()));
        QCOMPARE(main().txtName()->text(), u"רות"_s);
        // The query window took it as any change of the name.
        QCOMPARE(main().lbNames()->ListCount(), 0);
        QVERIFY(main().cmdSearch()->isEnabled());
        QCOMPARE(main().focusWidget(), main().txtName());
        QVERIFY(m_messages->messages.isEmpty());
    }

    // No option is clicked here, so this also shows that a new query window starts on men's names.
    // Escape must leave the name box empty.
    void namesListOpensForAMansName()
    {
        QStringList listed;
        QVERIFY(whileModal<lists::frmNamesData>([&] { QTest::mouseClick(main().cmdNamesList(), Qt::LeftButton); },
                                                [&](lists::frmNamesData &names) {
                                                    const QAbstractItemModel *model = names.DBGrid1()->model();
                                                    for (int row = 0; row < model->rowCount(); ++row)
                                                        listed.append(model->index(row, 0).data().toString());
                                                    QTest::keyClick(names.txtSearchString(), Qt::Key_Escape);
                                                }));
        QCOMPARE(listed, lists::testing::SortedNames(lists::testing::MensNames()));
        QVERIFY(main().txtName()->text().isEmpty());
    }

    void closeButtonGivesTheNameBoxTheFocus()
    {
        lookUp(u"אברם"_s);
        // The lookup has moved the focus to the results, so finding it in the name box at the end
        // is the work of the close button.
        QCOMPARE(main().focusWidget(), main().lbNames());
        QVERIFY(whileModal<lists::frmNamesData>([&] { QTest::mouseClick(main().cmdNamesList(), Qt::LeftButton); },
                                                [&](lists::frmNamesData &names) {
                                                    lists::testing::Type(names.txtSearchString(), u"מ"_s);
                                                    QTest::mouseClick(names.cmdClose(), Qt::LeftButton);
                                                }));
        // Text typed into the list's search box must not reach the query: the name and its two
        // results stay as they were.
        QCOMPARE(main().txtName()->text(), u"אברם"_s);
        QCOMPARE(main().lbNames()->ListCount(), 2);
        QCOMPARE(main().focusWidget(), main().txtName());
    }

    void booksListOpensABibliography()
    {
        QString book;
        bool bibliographyModal = false;
        const bool opened = whileModal<lists::frmBooks>(
            [&] { QTest::mouseClick(main().cmdBooksList(), Qt::LeftButton); },
            [&](lists::frmBooks &books) {
                QCOMPARE(books.parentWidget(), m_main.get());
                QCOMPARE(books.windowModality(), Qt::ApplicationModal);
                QVERIFY((books.geometry().center() - main().geometry().center()).manhattanLength() <= 2);
                QTableWidget *grid = books.flxBooks();
                const QRect third = grid->visualItemRect(grid->item(2, 3));
                // This inner call runs inside the outer one: the bibliography opens over the list
                // of books, and closing it must lead back to that list, still visible.
                QVERIFY(whileModal<results::frmBibliography>(
                    [&] { lists::testing::DoubleClick(grid->viewport(), third.center()); },
                    [&](results::frmBibliography &bibliography) {
                        // Copied out while the bibliography exists, for the checks made after both
                        // windows have closed.
                        book = bibliography.pnlBook()->text();
                        bibliographyModal = QApplication::activeModalWidget() == &bibliography;
                        QTest::mouseClick(bibliography.cmdClose(), Qt::LeftButton);
                    }));
                QVERIFY(books.isVisible());
                QTest::mouseClick(books.cmdClose(), Qt::LeftButton);
            });
        QVERIFY(opened);
        QCOMPARE(book, u"ספר השמות"_s);
        QVERIFY(bibliographyModal);
        // The query window's own sources are not touched by the list.
        QCOMPARE(main().Session().BibliographyRecordset, nullptr);
    }

    void unreadableDatabaseOpensNoList_data()
    {
        QTest::addColumn<bool>("removed");
        QTest::newRow("file removed") << true;
        QTest::newRow("replaced by text") << false;
    }
    // An empty list, or "the name was not set" at the first try, would hide the fault.
    void unreadableDatabaseOpensNoList()
    {
        QFETCH(bool, removed);
        const QString path = m_dir.filePath(u"Velmora.mdb"_s);
        // The query is filled while the database is still good, so that the last checks can show
        // the name and its two results surviving the failed attempts.
        lookUp(u"אברם"_s);
        if (removed) {
            QVERIFY(QFile::remove(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Velmora");
        }
        // False is the wanted result: no list may come up. Should one open after all, whileModal()
        // rejects it, so the empty function cannot hang the test.
        QVERIFY(!whileModal<lists::frmBooks>([&] { QTest::mouseClick(main().cmdBooksList(), Qt::LeftButton); },
                                             [](lists::frmBooks &) {}));
        QVERIFY(!whileModal<lists::frmNamesData>(
            [&] { QTest::mouseClick(main().cmdNamesList(), Qt::LeftButton); }, [](lists::frmNamesData &) {}));
        // One message for each of the two buttons pressed.
        QCOMPARE(m_messages->messages, QStringList(2, ui::DatabaseUnreadableText()));
        QCOMPARE(main().txtName()->text(), u"אברם"_s);
        QCOMPARE(main().lbNames()->ListCount(), 2);
        // The directory is shared by the whole run, so the next data row needs a readable database
        // here again.
        QVERIFY(lists::testing::MakeListsDatabase(path));
    }
};

QTEST_MAIN(TestListsFlow)
#include "test_lists_flow.moc"
