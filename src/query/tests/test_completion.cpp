// The list under the name box, on the bundled sample database, driven through the
// window's own key events (as the platform delivers them to the focused control).
#include "query/frmMain.h"

#include "core/AppState.h"
#include "richtext/FontResolver.h"
#include "ui/CompletionPopup.h"
#include "ui/Fonts.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

// The window is built afresh for each test and each data row, so nothing typed or opened in one
// carries into the next. Messages are collected by the recorder, which lets a test count them and
// look at the window while one is showing. The expected spellings and counts are those of the
// sample database and change with it.
class TestCompletion final : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<query::frmMain> m_window;
    std::unique_ptr<ui::MessageRecorder> m_messages;

    query::frmMain &w() { return *m_window; }
    ui::CompletionPopup *list() { return w().lbComplete(); }

    // Sent to the window's handle and not to a widget, so Qt passes the key on to whatever holds
    // the focus: it reaches the name box only while the box has kept the focus.
    void key(Qt::Key code) { QTest::keyClick(w().windowHandle(), code); }
    void type(const QString &text)
    {
        // Each character is an event of its own that carries the character as text, because Qt has
        // no key codes for Hebrew; a vowel point is therefore typed separately after its letter.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, w().windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void chooseWoman()
    {
        QRadioButton *option = w().optMale()->Option(1);
        // The point lies 8 pixels in from the right edge, where a right-to-left option has its
        // indicator; a radio button ignores clicks on its empty part. The focus then goes back to
        // the box, because type() and key() follow the focus.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->width() - 8, option->height() / 2));
        w().txtName()->setFocus(Qt::OtherFocusReason);
    }
    // Reads column 1 from top to bottom, so entry i belongs to entry i of Spellings().
    QStringList titles()
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            texts.append(list()->topLevelItem(i)->text(1));
        return texts;
    }
    void checkFocusStaysInTheBox()
    {
        // A failed QCOMPARE returns from this helper alone: the failure is recorded, but the
        // calling test goes on.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().txtName()));
    }

private slots:
    void initTestCase()
    {
        richtext::InstallFontSubstitutions();
        // A skip in initTestCase() skips every test of the class, since all the expected values
        // come from this database.
        if (!QFileInfo::exists(QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb")))
            QSKIP("the sample database has not been built");
    }

    void init()
    {
        // The state must be reset and given its folder before the window is made, because the
        // constructor already loads. The recorder is in place by then too. The window has to be
        // active, or Qt reports no focus widget and the keys go nowhere.
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), QStringLiteral(MAVRELON_PROGRAM_DIR "/"), 1037);
        m_messages = std::make_unique<ui::MessageRecorder>();
        m_window = std::make_unique<query::frmMain>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        w().txtName()->setFocus(Qt::OtherFocusReason);
    }

    void cleanup()
    {
        // Reverse order of init(): the recorder outlives the window.
        m_window.reset();
        m_messages.reset();
    }

    void typingOffers_data()
    {
        QTest::addColumn<bool>("woman");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a whole spelling") << false << u"אברהם"_s << QStringList{u"אברהם"_s};
        QTest::newRow("a prefix of several spellings")
            << false << u"אבר"_s << QStringList{u"אברהם"_s, u"אברם"_s, u"אברמקה"_s, u"אברמל"_s, u"אברמצי"_s};
        // The quote and the vowel point count for nothing in the matching, so the offer equals
        // that of the plain three letters, while the box keeps them as typed.
        QTest::newRow("pointed and quoted")
            << false << u"\"אַבְר"_s << QStringList{u"אברהם"_s, u"אברם"_s, u"אברמקה"_s, u"אברמל"_s, u"אברמצי"_s};
        QTest::newRow("of the chosen type") << true << u"שמח"_s << QStringList{u"שמחה"_s, u"שמחלה"_s};
        QTest::newRow("nothing begins so: no list") << false << u"צק"_s << QStringList();
    }

    void typingOffers()
    {
        QFETCH(bool, woman);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        // The type is chosen before typing, because changing it afterwards closes the list.
        if (woman)
            chooseWoman();
        type(typed);
        QCOMPARE(w().txtName()->text(), typed);
        QCOMPARE(list()->IsOpen(), !offered.isEmpty());
        if (offered.isEmpty())
            return;
        QCOMPARE(list()->Spellings(), offered);
        // No row is current until an arrow key is pressed, so Enter would still look up the typed
        // text.
        QCOMPARE(list()->CurrentRow(), -1);
        checkFocusStaysInTheBox();
        // Under the box, in the names list's font and direction.
        const QPoint below = w().txtName()->mapTo(&w(), QPoint(w().txtName()->width(), w().txtName()->height()));
        QCOMPARE(list()->geometry().top(), below.y());
        // The list is lined up with the right edge of the box. QRect::right() is the last pixel
        // inside, hence the +1: a list at left 100 with width 50 has right() 149 and ends at 150.
        QCOMPARE(list()->geometry().right() + 1, below.x());
        QCOMPARE(list()->font(), ui::ListFont());
        QCOMPARE(list()->layoutDirection(), Qt::RightToLeft);
        // Nothing of the look-up has happened.
        QCOMPARE(w().lbNames()->ListCount(), 0);
        QVERIFY(m_messages->messages.isEmpty());
    }

    // Backspace renews the offer just as a letter does: 15 spellings for one letter, 5 for two, 15
    // again, and no list once the box is empty.
    void typingNarrowsTheList()
    {
        type(u"א"_s);
        QCOMPARE(list()->Spellings().size(), 15);
        type(u"ב"_s);
        QCOMPARE(list()->Spellings().size(), 5);
        key(Qt::Key_Backspace);
        QCOMPARE(list()->Spellings().size(), 15);
        key(Qt::Key_Backspace);
        QVERIFY(!list()->IsOpen());
    }

    void keysMoveAndTake_data()
    {
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QString>("taken");
        QTest::newRow("down once: the first") << QList<int>{Qt::Key_Down} << u"אברהם"_s;
        QTest::newRow("down twice") << QList<int>{Qt::Key_Down, Qt::Key_Down} << u"אברם"_s;
        // Parentheses make seven copies of the key; braces would make a list of two numbers. Five
        // spellings are offered, so the last two presses must stay on the fifth row instead of
        // wrapping round.
        QTest::newRow("down stops at the last")
            << QList<int>(7, Qt::Key_Down) << u"אברמצי"_s;
        QTest::newRow("up from none: the last") << QList<int>{Qt::Key_Up} << u"אברמצי"_s;
        // Rows 0, 1, then 0 again.
        QTest::newRow("down, down, up") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up} << u"אברהם"_s;
    }

    void keysMoveAndTake()
    {
        QFETCH(QList<int>, moves);
        QFETCH(QString, taken);
        type(u"אבר"_s);
        for (const int move : moves) {
            key(Qt::Key(move));
            checkFocusStaysInTheBox();
            // Moving through the rows leaves the typed text alone; it is replaced when a row is
            // taken.
            QCOMPARE(w().txtName()->text(), u"אבר"_s);
        }
        key(Qt::Key_Return);
        // Taken into the box and looked up as Enter looks it up.
        QVERIFY(!list()->IsOpen());
        QCOMPARE(w().txtName()->text(), taken);
        QVERIFY(m_messages->messages.isEmpty());
        // The family is listed in another order than the offer: here אברמל stands before אברמקה,
        // in the list under the box after it. The arrow rows above count by the offer's order.
        QCOMPARE(w().lbNames()->Items(), (QStringList{u"אברהם"_s, u"אברם"_s, u"אברמל"_s, u"אברמקה"_s, u"אברמצי"_s}));
        QCOMPARE(w().pnlFamily()->text(), u"קבוצה: אברהם"_s);
        QVERIFY(w().cmdSelectAll()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().lbNames()));
    }

    void aClickTakes()
    {
        type(u"יע"_s);
        QCOMPARE(list()->Spellings(), (QStringList{u"יעקב"_s, u"יעקוב"_s, u"יענקל"_s}));
        QTreeWidgetItem *item = list()->topLevelItem(2);
        // Item views take mouse events on their viewport, and visualItemRect() is in the
        // viewport's coordinates. The family caption proves that the click also looked the name
        // up.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
        QVERIFY(!list()->IsOpen());
        QCOMPARE(w().txtName()->text(), u"יענקל"_s);
        QCOMPARE(w().pnlFamily()->text(), u"קבוצה: יעקב (קופל)"_s);
    }

    void escapeClosesAndEnterIsUnchanged()
    {
        type(u"אברהם"_s);
        QVERIFY(list()->IsOpen());
        // Escape closes the list and keeps the text, so the following Enter looks up the full word
        // and finds the family of five.
        key(Qt::Key_Escape);
        QVERIFY(!list()->IsOpen());
        QCOMPARE(w().txtName()->text(), u"אברהם"_s);
        key(Qt::Key_Return);
        QCOMPARE(w().lbNames()->ListCount(), 5);
        QVERIFY(m_messages->messages.isEmpty());
    }

    // Open with nothing chosen, Enter looks up what was typed, as without the list.
    void enterWithNothingChosenLooksUpTheText()
    {
        type(u"אברם"_s);
        QVERIFY(list()->IsOpen());
        key(Qt::Key_Return);
        QVERIFY(!list()->IsOpen());
        QCOMPARE(w().txtName()->text(), u"אברם"_s);
        QCOMPARE(w().lbNames()->ListCount(), 5);
    }

    void theProgramsOwnTextOpensNothing()
    {
        w().TakeName(u"אבר"_s);
        QVERIFY(!list()->IsOpen());
        // TakeName() leaves its text selected, so this letter replaces it and the offer is for the
        // letter alone. Changing the name type must close that offer, which was made for the other
        // type.
        type(u"ה"_s);
        QVERIFY(list()->IsOpen());
        w().optMale_Click(1);
        QVERIFY(!list()->IsOpen());
    }

    void aClickElsewhereOrResizingCloses()
    {
        type(u"אבר"_s);
        QVERIFY(list()->IsOpen());
        QTest::mouseClick(w().lbNames()->viewport(), Qt::LeftButton);
        QVERIFY(!list()->IsOpen());
        w().txtName()->setFocus(Qt::OtherFocusReason);
        type(u"ה"_s);
        QVERIFY(list()->IsOpen());
        // The list is placed against the box, so it would be left standing in the wrong place.
        w().resize(w().size() + QSize(100, 50));   // the query frame moves to stay centred
        QVERIFY(!list()->IsOpen());
    }

    // The titles run parallel to the offered spellings: both אברהם and אברם belong to the family
    // titled אברהם, so the title appears twice.
    void notFoundOffersTheNearest_data()
    {
        QTest::addColumn<bool>("woman");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("alef added") << false << u"אברהאם"_s << QStringList{u"אברהם"_s, u"אברם"_s}
                                    << QStringList{u"אברהם"_s, u"אברהם"_s};
        // Without its points the word is יענקעל, one letter more than the spelling offered.
        QTest::newRow("pointed") << false << u"יַעֲנְקֶעל"_s << QStringList{u"יענקל"_s} << QStringList{u"יעקב (קופל)"_s};
        QTest::newRow("a woman's name") << true << u"רבקא"_s << QStringList{u"רבקה"_s, u"ריבקה"_s}
                                        << QStringList{u"רבקה"_s, u"רבקה"_s};
        QTest::newRow("nothing near: no list") << false << u"קקקקק"_s << QStringList() << QStringList();
    }

    void notFoundOffersTheNearest()
    {
        QFETCH(bool, woman);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, titles);
        if (woman)
            chooseWoman();
        QStringList openWhileTheMessageShows;
        // Called while the message is showing, to prove that the nearest spellings open after it
        // and not behind it.
        m_messages->onMessage = [&](const QString &) {
            openWhileTheMessageShows.append(list()->IsOpen() ? u"open"_s : u"closed"_s);
        };
        type(typed);
        key(Qt::Key_Return);
        QCOMPARE(m_messages->messages, QStringList{u"לא נמצא"_s});
        QCOMPARE(openWhileTheMessageShows, QStringList{u"closed"_s});
        // The window stays as a failed look-up leaves it.
        QCOMPARE(w().lbNames()->ListCount(), 0);
        QVERIFY(w().pnlFamily()->text().isEmpty());
        QVERIFY(!w().cmdSelectAll()->isEnabled());
        QVERIFY(!w().cmdBooks()->isEnabled());
        QVERIFY(w().cmdSearch()->isEnabled());
        QCOMPARE(list()->IsOpen(), !offered.isEmpty());
        if (offered.isEmpty())
            return;
        QCOMPARE(list()->Spellings(), offered);
        // The fetched column hides the method of the same name, hence this->.
        QCOMPARE(this->titles(), titles);
        checkFocusStaysInTheBox();

        // Taking the first near spelling looks it up at once; the message count stays at 1 because
        // this time it is found.
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(w().txtName()->text(), offered.first());
        QCOMPARE(m_messages->messages.size(), 1);
        QVERIFY(w().lbNames()->Items().contains(offered.first()));
    }

    void screenshot()
    {
        type(u"אבר"_s);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        const QString folder = QStringLiteral(MAVRELON_TEST_OUTPUT_DIR);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(w().grab().save(folder + u"/frmMain-completion.png"_s));
        // With the old text selected, the misspelling replaces it instead of being added to it.
        w().txtName()->selectAll();
        type(u"אברהאם"_s);
        key(Qt::Key_Return);
        QVERIFY(list()->IsOpen());
        QVERIFY(w().grab().save(folder + u"/frmMain-nearest.png"_s));
    }
};

QTEST_MAIN(TestCompletion)
#include "test_completion.moc"
