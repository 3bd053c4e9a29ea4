/*
 * Works the program by synthetic key presses and checks where the focus, the choice and the output
 * end up. Each test starts from init(), which builds a fresh frmMain over the sample database,
 * wires it and waits until it is active. Key() sends a key to the native window, and lookUp()
 * fills the list of names from which several tests go on. The results window is created by the
 * program itself, so OpenResults() has to find it among the application's windows.
 */
#include "Windows.h"

#include "core/AppState.h"
#include "print/PrinterDevice.h"
#include "query/frmMain.h"
#include "results/OutputCommands.h"
#include "results/frmResults.h"
#include "results/frmTaktzir.h"
#include "richtext/FontResolver.h"
#include "richtext/VoroZuve.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// Keys go to the window as the platform delivers them: to its focus widget, through its
// shortcuts.
void Key(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(window->window()->windowHandle(), key, modifiers);
}

// Null when no results window is on screen. Hidden windows are passed over, so one that was closed
// but not yet deleted is not taken for an open one.
results::frmResults *OpenResults()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == u"frmResults")
            return qobject_cast<results::frmResults *>(w);
    }
    return nullptr;
}

} // namespace

// The windows worked from the keyboard alone, through the program's wiring, on the
// bundled sample database.
class TestKeyboard final : public QObject
{
    Q_OBJECT
    std::unique_ptr<query::frmMain> m_main;
    // While this exists, messages are recorded instead of shown in a box that would wait for an
    // answer.
    std::unique_ptr<ui::MessageRecorder> m_messages;

    query::frmMain &main() { return *m_main; }

    // Looks a family up and lists it, from the keyboard.
    void lookUp(const QString &name)
    {
        main().txtName()->setFocus();
        main().txtName()->setText(name);
        Key(&main(), Qt::Key_Return);
        QVERIFY(main().lbNames()->ListCount() > 0);
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")))
            QSKIP("the sample database is not built");
        richtext::InstallFontSubstitutions();
    }

    void init()
    {
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QStringLiteral(MAVRELON_PROGRAM_DIR "/"), 1037);
        // Made before the main window, and cleared after it in cleanup(), so messages are caught
        // for the window's whole life.
        m_messages = std::make_unique<ui::MessageRecorder>();
        m_main = std::make_unique<query::frmMain>();
        app::WireWindows(*m_main);
        m_main->show();
        m_main->activateWindow();
        // Qt gives key presses to the focus widget of the active window, and activation may come
        // later than the call.
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        m_messages.reset();
    }

    void typingGoesIntoTheNameBoxAtOnce()
    {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(main().txtName()));
        // The byte array has five characters; looping over the plain literal would also send its
        // closing zero.
        for (const char c : "Moshe"_ba)
            QTest::keyClick(main().windowHandle(), c);
        QCOMPARE(main().txtName()->text(), u"Moshe"_s);
    }

    // Tab stops on an option group at its chosen option only; the arrows then move the
    // choice within the group, red caption and all.
    void tabReachesTheChosenOption_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Tab") << Qt::Key_Tab;
        QTest::newRow("Shift+Tab") << Qt::Key_Backtab;
    }
    void tabReachesTheChosenOption()
    {
        QFETCH(Qt::Key, key);
        // optSfarim stands as 2, 1, 0, so its middle option is chosen: a group that simply let Tab
        // stop at either end would fail.
        main().optSfarim()->Choose(1);
        QList<QRadioButton *> reached;
        // The count only has to be large enough to take the focus past all three groups; reaching
        // an option twice does no harm.
        for (int i = 0; i < 40; ++i) {
            Key(&main(), key);
            if (auto *option = qobject_cast<QRadioButton *>(QApplication::focusWidget()))
                reached.append(option);
        }
        for (ui::OptionGroup *group : {main().optMale(), main().optSfarim(), main().optAshkenazim()}) {
            const int chosen = group->Chosen();
            QVERIFY2(reached.contains(group->Option(chosen)), qPrintable(group->objectName()));
            for (int i = 0; i < group->Count(); ++i) {
                if (i != chosen)
                    QVERIFY2(!reached.contains(group->Option(i)), qPrintable(group->objectName()));
            }
        }
    }

    void arrowsMoveTheChoice_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("to");
        // optSfarim stands top to bottom as 2, 1, 0.
        QTest::newRow("up from both") << 0 << Qt::Key_Up << 1;
        QTest::newRow("up from list") << 1 << Qt::Key_Up << 2;
        QTest::newRow("down from responsa") << 2 << Qt::Key_Down << 1;
    }
    void arrowsMoveTheChoice()
    {
        QFETCH(int, from);
        QFETCH(Qt::Key, key);
        QFETCH(int, to);
        ui::OptionGroup &group = *main().optSfarim();
        group.Choose(from);
        // Choose() sets the choice and setFocus() the starting point of the arrow; the test needs
        // both on the same option.
        group.Option(from)->setFocus(Qt::TabFocusReason);
        Key(&main(), key);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(group.Option(to)));
        QCOMPARE(group.Chosen(), to);
        QVERIFY(group.IsRed(to));
        QVERIFY(!group.IsRed(from));
        QCOMPARE(main().optMale()->Chosen(), 0);   // the other groups keep theirs
        QCOMPARE(main().optAshkenazim()->Chosen(), 2);
    }

    void returnPressesAFocusedButton_data()
    {
        // Qt tells the main Return key from the keypad's Enter, so each needs its own row.
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Return") << Qt::Key_Return;
        QTest::newRow("Enter") << Qt::Key_Enter;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void returnPressesAFocusedButton()
    {
        QFETCH(Qt::Key, key);
        lookUp(u"אברהם"_s);
        main().cmdSelectAll()->setFocus(Qt::TabFocusReason);
        Key(&main(), key);
        // lookUp() has checked that the list is not empty, so this does not pass as 0 against 0.
        QCOMPARE(main().lbNames()->SelCount(), main().lbNames()->ListCount());
        main().cmdBooks()->setFocus(Qt::TabFocusReason);
        Key(&main(), key);
        QVERIFY(OpenResults());
    }

    // The results window opens with the keyboard on its view: the arrows select, Space
    // marks, Escape closes, at once.
    void resultsWindowTakesTheKeyboard()
    {
        lookUp(u"אברהם"_s);
        // The lookup has moved the focus from the name box to the list, so no setFocus() is needed
        // here.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(main().lbNames()));
        Key(&main(), Qt::Key_Space);       // the first name chosen
        Key(&main(), Qt::Key_Return);      // and the sources asked for
        results::frmResults *results = OpenResults();
        QVERIFY(results);
        QVERIFY(QTest::qWaitForWindowActive(results));
        // A window manager activates the window a moment later than Qt reports it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(results->VoroZuve1()));
        Key(results, Qt::Key_Down);
        QCOMPARE(results->VoroZuve1()->SelectedSource(), 0);
        Key(results, Qt::Key_Down);
        QCOMPARE(results->VoroZuve1()->SelectedSource(), 1);

        // Ticking the check box by a click leaves the keyboard on the view.
        QCheckBox *marked = results->chkMarkedOnly();
        // Clicks 8 pixels in from the right edge, which for a box 100 by 20 is the point 92, 10.
        // In a right-to-left layout the tick square stands on that side.
        QTest::mouseClick(marked, Qt::LeftButton, {}, QPoint(marked->width() - 8, marked->height() / 2));
        QVERIFY(marked->isChecked());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(results->VoroZuve1()));

        // Turns null when the window is destroyed, so the test asks that Escape deletes it and
        // does not merely hide it. The plain pointer must not be used after that.
        const QPointer<results::frmResults> alive(results);
        Key(results, Qt::Key_Escape);
        QTRY_VERIFY(!alive);
    }

    // After a message box the keyboard is where it was: typing goes on in the name box.
    void focusComesBackAfterAMessage()
    {
        m_messages.reset();    // the real box
        bool seen = false;
        // The key press below returns only when the box has closed, so the press that closes it
        // has to be planned beforehand; the timer fires inside the box's own event loop.
        QTimer::singleShot(50, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                seen = true;
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            }
        });
        main().txtName()->setText(u"אין שם כזה"_s);
        Key(&main(), Qt::Key_Return);
        // Without this the test could also pass when no box appeared at all.
        QVERIFY(seen);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(main().txtName()));
        QVERIFY(main().isActiveWindow());
    }

    // Ctrl+C, Ctrl+S and Ctrl+P do what the copy, save and print buttons do.
    void outputKeys_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::newRow("results window") << false;
        QTest::newRow("extract window") << true;
    }
    void outputKeys()
    {
        QFETCH(bool, extract);
        lookUp(u"אברהם"_s);
        main().cmdSelectAll_Click();
        main().cmdBooks_Click();
        results::frmResults *results = OpenResults();
        QVERIFY(results);
        std::unique_ptr<results::frmTaktzir> taktzir;
        QWidget *window = results;
        richtext::VoroZuve *view = results->VoroZuve1();
        if (extract) {
            main().Session().datNameCard.recordset().MoveFirst();
            taktzir = std::make_unique<results::frmTaktzir>(main().Session().datNameCard.recordset(), results);
            taktzir->show();
            window = taktzir.get();
            view = taktzir->VoroZuve1();
        }
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        view->setFocus();

        QApplication::clipboard()->clear();
        QTest::mouseClick(window->findChild<ui::PressButton *>(u"cmdCopy"_s), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::clipboard()->text().isEmpty());
        const QString copied = QApplication::clipboard()->text();
        // Put back in case the click moved the focus. Clearing the clipboard then makes sure that
        // the text compared is the one from Ctrl+C.
        view->setFocus();
        QApplication::clipboard()->clear();
        Key(window, Qt::Key_C, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::clipboard()->text(), copied);   // a real clipboard answers later

        int asked = 0;
        const auto previousSave = results::SetSaveFileNameProvider([&](QWidget *) {
            ++asked;
            return QString();     // cancelled
        });
        Key(window, Qt::Key_S, Qt::ControlModifier);
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave in place a provider that refers to the local counter.
        results::SetSaveFileNameProvider(previousSave);
        QCOMPARE(asked, 1);

        // A null device tells the program there is no printer, so nothing is printed and a message
        // comes instead.
        const auto previousPrinter =
            results::SetPrinterFactory([] { return std::unique_ptr<print::PrinterDevice>(); });
        // Earlier messages are dropped, so the count of 1 belongs to Ctrl+P alone.
        m_messages->messages.clear();
        Key(window, Qt::Key_P, Qt::ControlModifier);
        results::SetPrinterFactory(previousPrinter);
        QCOMPARE(m_messages->messages.size(), 1);     // the no-printer message of the print button
    }
};

QTEST_MAIN(TestKeyboard)
#include "test_keyboard.moc"
