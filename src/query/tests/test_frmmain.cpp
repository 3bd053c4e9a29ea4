/*
 * Drives the query window against a small database written into a temporary folder, and checks
 * what it shows, which buttons it enables, which messages it gives and what it leaves in the
 * shared program state. A typical test looks a name up, selects spellings from the family that
 * appears, runs the sources query and then reads the record set and the count of results openings.
 * The state is reset and pointed at the folder before each window is built, because construction
 * loads the window from it. The database file itself is shared by the tests, so one that damages
 * it has to write it again.
 */
#include "QueryFixture.h"

#include "query/frmMain.h"

#include "core/AppState.h"
#include "richtext/FontResolver.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/PressButton.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

class TestFrmMain final : public QObject
{
    Q_OBJECT
private:
    // Holds Velmora.mdb for the whole run and is deleted with the test object. It is filled once,
    // in initTestCase().
    QTemporaryDir m_dir;
    std::unique_ptr<query::frmMain> m_window;
    std::unique_ptr<ui::MessageRecorder> m_messages;
    // Counts the calls of the results hook, which here opens no window; init() sets it back to 0.
    int m_resultsOpened = 0;

    query::frmMain &w() { return *m_window; }

    void clickOption(ui::OptionGroup *group, int index)
    {
        // The point is in the option's own coordinates: an option 81 by 25 pixels is clicked at
        // (73, 12).
        QRadioButton *option = group->Option(index);
        // Right to left: the indicator stands at the right edge.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(option->width() - 8, option->height() / 2));
    }
    // A click toggles its row and leaves the others as they are, so several calls build up a
    // selection and a second call on the same row takes it out. The row must exist.
    void clickItem(int row)
    {
        ui::NamesList *list = w().lbNames();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // QTest::keyClicks takes Latin-1 only; Hebrew goes in as key events with their text.
    static void type(QWidget *widget, const QString &text)
    {
        // A letter goes in with key code 0 and its text, a blank with its real key code. The
        // events are sent straight to the widget, which therefore need not have the focus, unlike
        // real typing.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, c == u' ' ? int(Qt::Key_Space) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, c == u' ' ? int(Qt::Key_Space) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }
    void lookUp(const QString &text)
    {
        // Emptied first, because type() would otherwise add to the text of an earlier look-up.
        // Enter then takes the same way as the search button; on success the focus ends in the
        // names list, on failure a message is recorded.
        w().txtName()->clear();
        type(w().txtName(), text);
        QTest::keyClick(w().txtName(), Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        richtext::InstallFontSubstitutions();
        QVERIFY(m_dir.isValid());
        // A failure here stops the whole class before its first test, since no look-up could
        // succeed without the file.
        QVERIFY(query::testing::MakeQueryDatabase(m_dir.filePath(u"Velmora.mdb"_s)));
    }

    void init()
    {
        core::State() = core::AppState();
        // Has to come before the window is constructed, which reads the database folder and the
        // interface language from this state. The folder is passed with its closing separator.
        core::InitialiseAfterStartup(core::State(), QDir::toNativeSeparators(m_dir.path() + u'/'), 1037);
        m_messages = std::make_unique<ui::MessageRecorder>();
        m_window = std::make_unique<query::frmMain>();
        m_resultsOpened = 0;
        // Set after construction and before any click; without a hook a successful sources query
        // would leave no trace to count.
        m_window->SetResultsHook([this](query::frmMain &) { ++m_resultsOpened; });
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        // The window is destroyed while the recorder still exists.
        m_window.reset();
        m_messages.reset();
    }

    void afterLoad()
    {
        QCOMPARE(w().objectName(), u"frmMain"_s);
        QCOMPARE(w().windowTitle(), u"מערכת Velmora-שאילתא"_s);
        // 9135 by 6465 twips at 15 twips to the pixel.
        QCOMPARE(w().size(), QSize(609, 431));
        QCOMPARE(w().layoutDirection(), Qt::RightToLeft);
        QVERIFY(!(w().windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w().palette().color(QPalette::Window), QColor(192, 192, 192));
        // An empty box, an empty list and no selection leave all three buttons disabled.
        QVERIFY(!w().cmdSearch()->isEnabled());
        QVERIFY(!w().cmdBooks()->isEnabled());
        QVERIFY(!w().cmdSelectAll()->isEnabled());
        QCOMPARE(w().optMale()->Chosen(), 0);
        QCOMPARE(w().optSfarim()->Chosen(), 0);
        // The community group is numbered the other way round: its "both" is index 2, while that
        // of the book kinds is index 0.
        QCOMPARE(w().optAshkenazim()->Chosen(), 2);
        QCOMPARE(w().optMale()->CaptionColor(0), QColor(255, 0, 0));
        QCOMPARE(w().optMale()->CaptionColor(1), QColor(0, 0, 0));
        QCOMPARE(w().optSfarim()->Option(2)->text(), u"שו\"ת"_s);
        QCOMPARE(w().cmdBooks()->toolTip(), u"הצגת המקורות"_s);
        QVERIFY(w().cmdSearch()->toolTip().isEmpty());
        // Forward slashes are expected here, although init() passed the folder with native
        // separators.
        QCOMPARE(w().Session().datName.DatabaseName(), m_dir.path() + u"/Velmora.mdb"_s);
        QCOMPARE(w().cmdSearch()->font().pointSize(), 12);
        QVERIFY(w().cmdSearch()->font().bold());
    }

    void controlsStandAtTheirPlaces()
    {
        // Inside the query frame nothing moves; pixels are twips / 15.
        QCOMPARE(w().txtName()->geometry(), QRect(136, 120, 233, 25));
        QCOMPARE(w().cmdSearch()->geometry(), QRect(8, 24, 93, 87));
        QCOMPARE(w().optSfarim()->Option(0)->geometry(), QRect(24, 56, 81, 25));
        // The query frame is centred at once: (9135 - 6735) / 2 twips from the left.
        QCOMPARE(w().frameSheilta()->geometry(), QRect(80, 0, 449, 153));
    }

    void englishInterfaceSetsTheTwins()
    {
        // The language is read while a window loads, so a second window is built after the change;
        // the one from init() keeps its Hebrew texts.
        core::State().HebrewInterface = false;
        query::frmMain english;
        QCOMPARE(english.windowTitle(), u"Velmora - Query"_s);
        QCOMPARE(english.cmdSelectAll()->toolTip(), u"Selecet all the names for displaying the sources"_s);
        QCOMPARE(english.cmdExit()->toolTip(), u"End of work and exit"_s);
    }

    // The button looks at the text without its outer blanks, so three blanks count as an empty
    // box.
    void searchFollowsTheTrimmedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("blanks only") << u"   "_s << false;
        QTest::newRow("a name") << u"אב"_s << true;
        QTest::newRow("a name between blanks") << u" אב "_s << true;
    }
    void searchFollowsTheTrimmedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        type(w().txtName(), typed);
        QCOMPARE(w().cmdSearch()->isEnabled(), enabled);
        QTest::keyClick(w().txtName(), Qt::Key_Return);
        // One message shows that Enter ran a look-up, none that it was ignored: with blanks only,
        // no query is made and nothing is reported as missing.
        QCOMPARE(m_messages->messages.size(), enabled ? 1 : 0);   // "אב" is not a name
    }

    // The typed spelling is the second of three; the look-up goes from it to its family and lists
    // them all. Nothing is selected yet, so the sources button stays disabled while "select all"
    // is enabled. The focus moves to the list, ready for choosing.
    void enterListsTheWholeFamily()
    {
        lookUp(u"אברם"_s);
        QVERIFY(m_messages->messages.isEmpty());
        QCOMPARE(w().lbNames()->Items(), (QStringList{u"אברהם"_s, u"אברם"_s, u"אברמל"_s}));
        QCOMPARE(w().lbNames()->SelCount(), 0);
        QCOMPARE(w().pnlFamily()->text(), u"קבוצה: אברהם אבינו"_s);
        QVERIFY(w().cmdSelectAll()->isEnabled());
        QVERIFY(!w().cmdBooks()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w().lbNames());
    }

    void typedTextIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("double quote inside") << u"אבר\"הם"_s << u"אברהם"_s;
        QTest::newRow("several double quotes") << u"\"אב\"רם\""_s << u"אברם"_s;
        QTest::newRow("vowel points") << u"אַבְרָהָם"_s << u"אברהם"_s;
        // Quotes and points are taken out of the box itself, but outer blanks are left out only of
        // the name that is searched for.
        QTest::newRow("blanks around stay in the box") << u"  אברמל "_s << u"  אברמל "_s;
    }
    void typedTextIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        lookUp(typed);
        QCOMPARE(w().txtName()->text(), shown);
        QVERIFY(m_messages->messages.isEmpty());
        // Each row leads to the same family of three, whichever of its spellings was typed.
        QCOMPARE(w().lbNames()->ListCount(), 3);
    }

    void onlyDoubleQuotesStopTheLookup()
    {
        // Once the two quotes are removed nothing is left, so the look-up ends before the query:
        // no message, and the button follows the emptied box.
        lookUp(u"\"\""_s);
        QCOMPARE(w().txtName()->text(), QString());
        QVERIFY(m_messages->messages.isEmpty());
        QVERIFY(!w().cmdSearch()->isEnabled());
    }

    void notFoundLeavesTheWindowAlone()
    {
        lookUp(u"אברהם"_s);
        // This name is in the database as a woman's name only, and men's names are chosen, so the
        // look-up must fail. The button stays enabled because the text is still there.
        w().txtName()->setText(u"רבקה"_s);    // clears the list, as typing does
        w().cmdSearch_Click();
        QCOMPARE(m_messages->messages, QStringList{u"לא נמצא"_s});
        QCOMPARE(w().lbNames()->ListCount(), 0);
        QVERIFY(w().cmdSearch()->isEnabled());
        QVERIFY(!w().cmdSelectAll()->isEnabled());
    }

    void notFoundInEnglish()
    {
        // Changed after the window was built: the message picks its language when it is shown,
        // unlike the captions, which were set on loading.
        core::State().HebrewInterface = false;
        lookUp(u"רבקה"_s);
        QCOMPARE(m_messages->messages, QStringList{u"Not found!"_s});
    }

    // A family title longer than its panel is drawn smaller, not cut; the next one starts
    // again from the full size.
    void longFamilyTitleFits()
    {
        lookUp(u"ישעיהו"_s);
        QLabel *panel = w().pnlFamily();
        QCOMPARE(panel->text(), u"קבוצה: ישעיהו בן אמוץ הנביא"_s);
        QVERIFY(panel->font().pointSizeF() < 12);
        QVERIFY(panel->font().pointSizeF() >= 8);
        // The text must fit with 4 pixels to spare, measured in the font the panel really uses.
        // The two checks above keep the size from 8 up to, but not including, 12 points.
        QVERIFY(QFontMetrics(panel->font()).horizontalAdvance(panel->text()) + 4 <= panel->contentsRect().width());
        lookUp(u"אברהם"_s);
        QCOMPARE(panel->font().pointSizeF(), 12.0);
    }

    void womansNameIsFoundAsAWomansName()
    {
        // The type is chosen first, since changing it after a look-up would empty the window.
        // Index 1 becomes the type "F", by which both the name and its family title are found.
        clickOption(w().optMale(), 1);
        QCOMPARE(w().optMale()->Chosen(), 1);
        lookUp(u"רבקה"_s);
        QVERIFY(m_messages->messages.isEmpty());
        QCOMPARE(w().lbNames()->Items(), QStringList{u"רבקה"_s});
        QCOMPARE(w().pnlFamily()->text(), u"קבוצה: רבקה אמנו"_s);
        QCOMPARE(w().Session().NameType, u"F"_s);
    }

    void familyWithoutTitleStillLists()
    {
        lookUp(u"דוד"_s);
        QCOMPARE(w().lbNames()->Items(), (QStringList{u"דוד"_s, u"דודל"_s}));
        // Without a Family row the caption is wholly empty, prefix included, yet the two spellings
        // are listed: the list does not depend on the title.
        QCOMPARE(w().pnlFamily()->text(), QString());
    }

    void typingAfterALookupEmptiesTheWindow()
    {
        lookUp(u"אברם"_s);
        clickItem(0);
        QVERIFY(w().cmdBooks()->isEnabled());
        // One more letter makes the listed family belong to a name that is no longer in the box,
        // so list, caption and selection buttons all go back to empty. Search stays enabled for
        // the new text.
        type(w().txtName(), u"א"_s);
        QCOMPARE(w().lbNames()->ListCount(), 0);
        QVERIFY(!w().cmdBooks()->isEnabled());
        QVERIFY(!w().cmdSelectAll()->isEnabled());
        QCOMPARE(w().pnlFamily()->text(), QString());
        QVERIFY(w().cmdSearch()->isEnabled());
    }

    void changingTheNameTypeEmptiesTheWindow()
    {
        lookUp(u"אברם"_s);
        clickOption(w().optMale(), 0);      // already chosen: nothing is cleared
        QCOMPARE(w().lbNames()->ListCount(), 3);
        // A real change of type empties the results but keeps the typed name, so that it can be
        // looked up again under the other type. The red caption moves along with the choice.
        clickOption(w().optMale(), 1);
        QCOMPARE(w().lbNames()->ListCount(), 0);
        QCOMPARE(w().pnlFamily()->text(), QString());
        QVERIFY(!w().cmdSelectAll()->isEnabled());
        QCOMPARE(w().txtName()->text(), u"אברם"_s);
        QVERIFY(w().cmdSearch()->isEnabled());
        QCOMPARE(w().optMale()->CaptionColor(1), QColor(255, 0, 0));
        QCOMPARE(w().optMale()->CaptionColor(0), QColor(0, 0, 0));
    }

    void selectionDrivesTheSourcesButton()
    {
        lookUp(u"אברם"_s);
        clickItem(0);
        QVERIFY(w().cmdBooks()->isEnabled());
        // The selection runs {0}, {0, 2}, {2}, {}: the button must follow whether anything is
        // still selected, not whether the last click selected or deselected.
        clickItem(2);
        clickItem(0);                        // one of two deselected
        QVERIFY(w().cmdBooks()->isEnabled());
        clickItem(2);                        // the last one deselected
        QVERIFY(!w().cmdBooks()->isEnabled());
    }

    void selectAllTwice()
    {
        lookUp(u"אברם"_s);
        clickItem(1);
        // With one of three rows selected the button completes the selection; with all three
        // selected it clears it. The focus returns to the list both for the keys and for Enter.
        QTest::mouseClick(w().cmdSelectAll(), Qt::LeftButton);
        QCOMPARE(w().lbNames()->SelCount(), 3);
        QVERIFY(w().cmdBooks()->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w().lbNames());
        QTest::mouseClick(w().cmdSelectAll(), Qt::LeftButton);
        QCOMPARE(w().lbNames()->SelCount(), 0);
        QVERIFY(!w().cmdBooks()->isEnabled());
    }

    void enterInTheList()
    {
        lookUp(u"אברם"_s);
        // Enter in the list does the work of the sources button, and like it needs a selection.
        QTest::keyClick(w().lbNames(), Qt::Key_Return);   // nothing selected: nothing happens
        QCOMPARE(m_resultsOpened, 0);
        clickItem(0);
        QTest::keyClick(w().lbNames(), Qt::Key_Return);
        QCOMPARE(m_resultsOpened, 1);
        QCOMPARE(core::State().SelectedNames, QStringList{u"אברהם"_s});
        // The first spelling is linked to card 100 alone. The record set stands on its first row,
        // counted from 0, when the results window is opened.
        QCOMPARE(w().Session().datNameCard.recordset().RecordCount(), 1);
        QCOMPARE(w().Session().datNameCard.recordset().AbsolutePosition(), 0);
    }

    // The whole family is selected in every row, which reaches cards 100 and 101. Card 100 is in a
    // book of kind R and community A, card 101 in one of kind S and community S. Each single
    // filter therefore leaves one card, and R together with S leaves none because the two filters
    // must hold for the same book.
    void sourcesWithFilters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("community");
        QTest::addColumn<QString>("kindFilter");
        QTest::addColumn<QString>("communityFilter");
        QTest::addColumn<int>("rows");
        // Two cards and not three: card 100 is linked to two of the selected spellings and must be
        // counted once.
        QTest::newRow("both and both") << 0 << 2 << QString() << QString() << 2;
        QTest::newRow("lists") << 1 << 2 << u"R"_s << QString() << 1;
        QTest::newRow("responsa") << 2 << 2 << u"S"_s << QString() << 1;
        QTest::newRow("Ashkenaz") << 0 << 0 << QString() << u"A"_s << 1;
        QTest::newRow("Sepharad") << 0 << 1 << QString() << u"S"_s << 1;
        QTest::newRow("lists of Sepharad: none") << 1 << 1 << u"R"_s << u"S"_s << 0;
    }
    void sourcesWithFilters()
    {
        QFETCH(int, kind);
        QFETCH(int, community);
        QFETCH(QString, kindFilter);
        QFETCH(QString, communityFilter);
        QFETCH(int, rows);
        lookUp(u"אברם"_s);
        clickOption(w().optSfarim(), kind);
        clickOption(w().optAshkenazim(), community);
        QCOMPARE(w().optSfarim()->Chosen(), kind);
        QCOMPARE(w().optAshkenazim()->Chosen(), community);
        QTest::mouseClick(w().cmdSelectAll(), Qt::LeftButton);   // two spellings share card 100
        QTest::mouseClick(w().cmdBooks(), Qt::LeftButton);
        QCOMPARE(core::State().BookKindFilter, kindFilter);
        QCOMPARE(core::State().CommunityFilter, communityFilter);
        // The selection is stored as it was made, even the third spelling, which has no card, and
        // also when the query finds nothing.
        QCOMPARE(core::State().SelectedNames, (QStringList{u"אברהם"_s, u"אברם"_s, u"אברמל"_s}));
        QCOMPARE(w().Session().datNameCard.recordset().RecordCount(), qsizetype(rows));
        QCOMPARE(m_resultsOpened, rows > 0 ? 1 : 0);
        QCOMPARE(m_messages->messages, rows > 0 ? QStringList() : QStringList{u"לא נמצאו מקורות"_s});
        // The wait cursor must be taken off on both ways out, with sources and without.
        QVERIFY(QGuiApplication::overrideCursor() == nullptr);
        QVERIFY(w().cmdBooks()->isEnabled());     // the window keeps its state
    }

    void noSourcesForAFamilyWithoutCards()
    {
        lookUp(u"דוד"_s);
        // The spelling can be selected although it has no NameCard row; the query runs, finds
        // nothing and reports that instead of opening results.
        clickItem(0);
        w().cmdBooks_Click();
        QCOMPARE(m_messages->messages, QStringList{u"לא נמצאו מקורות"_s});
        QCOMPARE(m_resultsOpened, 0);
    }

    void anOpenResultsWindowIsClosedFirst()
    {
        QWidget results;
        // The window is recognised by its object name, so a plain widget can stand for it. It is
        // closed before the query's outcome is known, so old results do not stay on screen beside
        // a new selection.
        results.setObjectName(u"frmResults"_s);
        results.show();
        lookUp(u"דוד"_s);
        clickItem(0);
        w().cmdBooks_Click();                 // closed even though nothing is found
        QVERIFY(!results.isVisible());
    }

    // Three ways to fail: no file at all, a file that is not a database, and one whose header is
    // intact while its contents are not, which shows up only on reading further.
    void unreadableDatabase_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("file removed") << u"removed"_s;
        QTest::newRow("replaced by text") << u"text"_s;
        QTest::newRow("pages overwritten") << u"pages"_s;
    }
    // The database stops answering under a running window: each query says so and the
    // window stays as it was; "not found" is kept for a query that ran.
    void unreadableDatabase()
    {
        QFETCH(QString, fault);
        const QString path = m_dir.filePath(u"Velmora.mdb"_s);
        lookUp(u"אברהם"_s);
        clickItem(1);
        QTest::mouseClick(w().cmdBooks(), Qt::LeftButton);
        QCOMPARE(m_resultsOpened, 1);
        const QStringList names = w().lbNames()->Items();
        const QString family = w().pnlFamily()->text();
        // Kept to prove later that a failed query leaves the previous record set in place.
        const QList<qlonglong> cards = {w().Session().datNameCard.recordset().Value(0, 0).toLongLong()};

        QFile file(path);
        if (fault == u"removed") {
            QVERIFY(file.remove());
        } else if (fault == u"text") {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("Velmora\r\n");
            file.close();
        } else {
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            QVERIFY(file.seek(100));   // past the header, so that it still looks like SQLite
            // Exactly the rest of the file is overwritten, so its length stays the same and only
            // the contents are wrong.
            file.write(QByteArray(size - 100, '\xA5'));
            file.close();
        }
        // The box still holds the name found before, so only the state of the file can make this
        // look-up fail. The list, the caption and the selected row must survive it.
        QTest::keyClick(w().txtName(), Qt::Key_Return);
        QCOMPARE(m_messages->messages, QStringList{ui::DatabaseUnreadableText()});
        QCOMPARE(m_messages->messages.first(), u"לא ניתן לקרוא את קובץ הנתונים Velmora.mdb."_s);
        QCOMPARE(w().lbNames()->Items(), names);
        QCOMPARE(w().pnlFamily()->text(), family);
        QCOMPARE(w().lbNames()->SelectedTexts(), QStringList{names.at(1)});

        QTest::mouseClick(w().cmdBooks(), Qt::LeftButton);
        // A second query gives a second message. Results are not opened again, and the record set
        // still begins with the earlier card.
        QCOMPARE(m_messages->messages.size(), 2);
        QCOMPARE(m_messages->messages.last(), ui::DatabaseUnreadableText());
        QCOMPARE(m_resultsOpened, 1);
        QCOMPARE(core::State().SelectedNames, QStringList{names.at(1)});
        QCOMPARE(w().Session().datNameCard.recordset().Value(0, 0).toLongLong(), cards.first());
        QVERIFY(w().cmdBooks()->isEnabled());

        // Mended, the same window finds again, and a missing name is only not found.
        QVERIFY(query::testing::MakeQueryDatabase(path));
        lookUp(u"משה"_s);
        QCOMPARE(m_messages->messages.last(), u"לא נמצא"_s);
        lookUp(u"אברם"_s);
        // The total stays at 3, two for the unreadable file and one for the missing name, so the
        // last look-up succeeded silently.
        QCOMPARE(m_messages->messages.size(), 3);
        QCOMPARE(w().lbNames()->ListCount(), 3);
    }

    void resizeFollowsTheEdges_data()
    {
        QTest::addColumn<QSize>("client");   // pixels
        QTest::newRow("design size") << QSize(609, 431);
        QTest::newRow("taller") << QSize(609, 600);
        QTest::newRow("wider") << QSize(900, 431);
        // Still above the minimum size; a smaller one would be corrected by resize() and the sums
        // below would not hold.
        QTest::newRow("smaller") << QSize(470, 330);
    }
    void resizeFollowsTheEdges()
    {
        QFETCH(QSize, client);
        w().resize(client);
        const int wt = client.width() * 15;
        const int ht = client.height() * 15;
        const auto px = [](int twips) { return ui::TwipsToPixels(twips); };
        const QRect list = w().lbNames()->geometry();
        // The list keeps its width and a margin of 105 twips on the right: at 900 pixels, 13500 -
        // 2415 - 105 = 10980 twips, or 732 pixels.
        QCOMPARE(list.left(), px(wt - 2415 - 105));
        // What remains of the height under the list's top, less a button's height and a gap.
        QCOMPARE(list.height(), px(ht - 2880 - 615 - 160));
        QCOMPARE(list.top(), px(2880));
        QCOMPARE(w().pnlFamily()->geometry().left(), px(wt - 2415 - 105));
        QCOMPARE(w().cmdSelectAll()->geometry().topLeft(), QPoint(px(wt - 120 - 1335), px(ht - 675)));
        // The sources button stands directly to the left of "select all", so its place is one more
        // button width from the edge.
        QCOMPARE(w().cmdBooks()->geometry().topLeft(), QPoint(px(wt - 120 - 1335 - 1335), px(ht - 675)));
        QCOMPARE(w().cmdExit()->geometry().topLeft(), QPoint(px(120), px(ht - 795)));
        QCOMPARE(w().cmdBooksList()->geometry().topLeft(), QPoint(px(1680), px(ht - 795)));
        // The half is rounded in twips before the change to pixels, and nearbyint() takes a tie to
        // the even number: at 900 pixels, (13500 - 6735) / 2 = 3382.5 becomes 3382.
        QCOMPARE(w().frameSheilta()->geometry().left(), px(int(std::nearbyint((wt - 6735) / 2.0))));
        // The exact twips, not a value worked back from the rounded pixels.
        QCOMPARE(w().lbNamesLeftTwips(), wt - 2415 - 105);
    }

    // The smallest window keeps the whole query frame and three rows of the names list.
    void theSmallestWindow()
    {
        lookUp(u"אברהם"_s);
        QCOMPARE(w().lbNames()->ListCount(), 3);
        // Far too small on purpose: resize() raises it to the window's minimum size, which is what
        // the checks then measure. Three names are listed first so that there are three rows to be
        // seen.
        w().resize(100, 50);
        QVERIFY(w().rect().contains(w().frameSheilta()->geometry()));
        QVERIFY(w().lbNames()->geometry().bottom() < w().cmdSelectAll()->geometry().top());
        const QRect viewport = w().lbNames()->viewport()->rect();
        for (int row = 0; row < 3; ++row)
            QVERIFY2(viewport.contains(w().lbNames()->visualItemRect(w().lbNames()->item(row))), qPrintable(QString::number(row)));
        // Wider than that the list keeps to the right edge, the frame to the centre.
        w().resize(w().minimumWidth() + 100, w().minimumHeight());
        QVERIFY(w().rect().contains(w().frameSheilta()->geometry()));
    }

    void closingClosesEveryOtherWindow()
    {
        QWidget results;
        // Neither widget has the query window as its parent, so closing it must reach out to the
        // other open windows; their own ownership would not bring this about.
        results.setObjectName(u"frmResults"_s);
        QWidget extract;
        extract.setObjectName(u"frmTaktzir"_s);
        results.show();
        extract.show();
        QTest::mouseClick(w().cmdExit(), Qt::LeftButton);
        QVERIFY(!w().isVisible());
        QVERIFY(!results.isVisible());
        QVERIFY(!extract.isVisible());
    }

    void listButtonsWithoutHooksDoNothing()
    {
        // Both clicks must pass without a hook being set. Afterwards one hook is set and has to be
        // called once for one click.
        QTest::mouseClick(w().cmdNamesList(), Qt::LeftButton);
        QTest::mouseClick(w().cmdBooksList(), Qt::LeftButton);
        int opened = 0;
        w().SetNamesListHook([&](query::frmMain &) { ++opened; });
        QTest::mouseClick(w().cmdNamesList(), Qt::LeftButton);
        QCOMPARE(opened, 1);
        // Called as the names list window would call it when a name is chosen.
        w().TakeName(u"אברמל"_s);
        QCOMPARE(w().txtName()->text(), u"אברמל"_s);
        QCOMPARE(QApplication::focusWidget(), w().txtName());
        QCOMPARE(w().txtName()->selectedText(), u"אברמל"_s);   // typing replaces it
    }

    void focusSelectsTheText_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("by a click") << true;
        QTest::newRow("by the keyboard") << false;
    }
    void focusSelectsTheText()
    {
        QFETCH(bool, byMouse);
        w().TakeName(u"אברמל"_s);
        // Takes the focus away so that it can come back. A disabled button cannot take it; this
        // one is enabled because TakeName() put text into the box.
        w().cmdSearch()->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().cmdSearch()));
        if (byMouse) {
            // The harder case: a line edit normally puts its cursor where it is clicked and drops
            // the selection, so the whole text must be selected in spite of the click.
            QTest::mouseClick(w().txtName(), Qt::LeftButton, {}, w().txtName()->rect().center());
        } else {
            w().txtName()->setFocus(Qt::TabFocusReason);
        }
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().txtName()));
        QCOMPARE(w().txtName()->selectedText(), u"אברמל"_s);
    }

    void theBundledSampleDatabase()
    {
        const QString folder = QStringLiteral(MAVRELON_PROGRAM_DIR) + u'/';
        // Skips this test alone; the others use the database of the temporary folder.
        if (!QFileInfo::exists(folder + u"Velmora.mdb"_s))
            QSKIP("the sample database has not been built");
        // A second window is needed, because the one from init() has already loaded with the
        // temporary folder. The next init() resets the state, so the change does not spread.
        core::State().ProgramFolder = folder;
        query::frmMain sample;
        int opened = 0;
        sample.SetResultsHook([&](query::frmMain &) { ++opened; });
        sample.show();
        type(sample.txtName(), u"אַבְרָהָם"_s);
        QTest::keyClick(sample.txtName(), Qt::Key_Return);
        QVERIFY(m_messages->messages.isEmpty());
        // The name was typed with vowel points and is listed without them. The checks from here on
        // ask for no exact counts, so they allow the sample data to grow.
        QVERIFY(sample.lbNames()->Items().contains(u"אברהם"_s));
        QVERIFY(!sample.pnlFamily()->text().isEmpty());
        sample.cmdSelectAll_Click();
        sample.cmdBooks_Click();
        QCOMPARE(opened, 1);
        QVERIFY(sample.Session().datNameCard.recordset().RecordCount() > 0);
    }

    void screenshot()
    {
        lookUp(u"אברם"_s);
        clickItem(0);
        clickItem(1);
        // A changed community does not clear the selection, so the picture shows two selected
        // names together with a red option other than the default.
        clickOption(w().optAshkenazim(), 1);
        const QString folder = QStringLiteral(MAVRELON_TEST_OUTPUT_DIR);
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + u"/frmMain.png"_s;
        QVERIFY(w().grab().save(file));
        // Guards against a file that was created but left empty.
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

// Supplies main() with a QApplication. The .moc file has to be included below it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestFrmMain)
#include "test_frmmain.moc"
