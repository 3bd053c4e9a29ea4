/*
 * Checks the interface helpers from outside, through real widgets, simulated clicks and keys, and
 * the values the helpers return. The tests share the application state in core::State(): some
 * language tests turn its flags off and then read titles and captions. Layout tests give widgets
 * exact pixel sizes and compare positions, or caption widths measured with the widget's own font.
 * Table-driven tests come in pairs, a _data slot that fills rows and a slot that fetches them by
 * column name.
 */
#include "ui/Fonts.h"
#include "ui/Hourglass.h"
#include "ui/Language.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/PressButton.h"
#include "ui/Twips.h"

#include "core/AppState.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace Qt::StringLiterals;
using namespace mavrelon;

// QtTest calls the private slots by itself, so a new test needs only a slot here. A slot ending in
// _data runs before its namesake, which then runs once for each row.
class TestUi final : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init() before each test and each data row. Without this reset, a flag turned
    // off by one language test would still be off in the next.
    void init() { core::State() = core::AppState(); }

    void twipsToPixels_data()
    {
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("whole pixels") << 9135 << 609;
        // 160 / 15 is 10.67. Since 15 is odd, no whole number of twips falls exactly on half a
        // pixel; 7 (0.47) and 8 (0.53) are the closest on either side.
        QTest::newRow("rounds up above half") << 160 << 11;
        QTest::newRow("rounds down below half") << 7 << 0;
        QTest::newRow("just above half") << 8 << 1;
        QTest::newRow("negative") << -150 << -10;
    }
    void twipsToPixels()
    {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(ui::TwipsToPixels(twips), pixels);
    }

    void placeIsPhysicalInRightToLeftWindows()
    {
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(609, 431);
        auto *child = new QWidget(&window);
        // Divided by 15 these are 8, 384, 85 and 41. A mirrored placement would put the left edge
        // at 609 - 8 - 85 = 516 instead.
        ui::PlaceTwips(child, 120, 5760, 1275, 615);
        QCOMPARE(child->geometry(), QRect(8, 384, 85, 41));
    }

    void optionGroupColoursTheChosenCaptionRed()
    {
        QWidget panel;
        ui::OptionGroup group(&panel);
        // Added out of order on purpose: the index passed to Add must identify an option, not the
        // order in which it was added.
        for (int i : {2, 0, 1})
            group.Add(i, &panel, u"option"_s);
        // Adding options chooses none, and -1 stands for that.
        QCOMPARE(group.Chosen(), -1);
        group.Choose(2);
        QCOMPARE(group.CaptionColor(2), QColor(255, 0, 0));
        QCOMPARE(group.CaptionColor(0), QColor(0, 0, 0));
        QVERIFY(group.Option(2)->isChecked());
        group.Choose(0);
        QCOMPARE(group.Chosen(), 0);
        // Choosing another option must also turn the previous caption back to black.
        QCOMPARE(group.CaptionColor(2), QColor(0, 0, 0));
    }

    void optionClickReportsIndexWithoutRecolouring()
    {
        QWidget panel;
        ui::OptionGroup group(&panel);
        // The options get separate places so that the click below can land on only one of them.
        group.Add(0, &panel, u"a"_s)->setGeometry(0, 0, 80, 20);
        group.Add(1, &panel, u"b"_s)->setGeometry(0, 30, 80, 20);
        group.Choose(0);
        panel.show();
        QSignalSpy spy(&group, &ui::OptionGroup::clicked);
        QTest::mouseClick(group.Option(1), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(spy.size(), 1);
        // The signal's first argument is the index given to Add.
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        QCOMPARE(group.Chosen(), 0);   // the window's handler decides
    }

    void namesListReportsEachSelectionChange()
    {
        ui::NamesList list(nullptr);
        for (const auto &n : {u"אברהם"_s, u"אברם"_s, u"אבי"_s})
            list.AddItem(n);
        // The list needs a size and must be shown before its item rectangles are used as click
        // targets.
        list.resize(200, 200);
        list.show();
        QSignalSpy spy(&list, &ui::NamesList::SelectionChanged);
        const QRect second = list.visualItemRect(list.item(1));
        // visualItemRect() is in viewport coordinates, so the clicks go to the viewport and not to
        // the list itself.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(spy.size(), 1);
        // The arguments are the row and its new state, so one signal describes both selecting and
        // deselecting.
        QCOMPARE(spy.at(0), (QVariantList{1, true}));
        QVERIFY(list.Selected(1));
        QCOMPARE(list.SelCount(), 1);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
        QCOMPARE(list.SelCount(), 2);       // a click adds to the selection
        // Row 1 was clicked first, yet row 0 comes first here: the texts follow list order, not
        // click order.
        QCOMPARE(list.SelectedTexts(), (QStringList{u"אברהם"_s, u"אברם"_s}));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
        // A second click on a selected row takes it out of the selection and leaves the others
        // alone.
        QCOMPARE(spy.last(), (QVariantList{1, false}));
        list.SelectAll();
        QCOMPARE(list.SelCount(), 3);
        list.SelectNone();
        QCOMPARE(list.SelCount(), 0);
        QCOMPARE(list.List(2), u"אבי"_s);
        // A row past the end gives an empty string; only rows 0 to 2 exist.
        QCOMPARE(list.List(7), QString());
        list.RemoveAll();
        QCOMPARE(list.ListCount(), 0);
    }

    void keyCodes_data()
    {
        // The expected code is that of the text's character, or 0 when the key yields no text. The
        // Hebrew row has an unknown key, so its code can come only from the text.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("Return") << int(Qt::Key_Return) << u"\r"_s << 13;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << u"\r"_s << 13;
        QTest::newRow("Hebrew letter") << int(Qt::Key_unknown) << u"א"_s << 0x05D0;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << u"\b"_s << 8;
        QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << 0;
    }
    void keyCodes()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, code);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCOMPARE(ui::KeyCode(&event), code);
    }

    void swallowedKeyDoesNotReachTheBox()
    {
        ui::NameBox box(nullptr);
        // The handler gets the key by reference, and setting it to 0 swallows the character. This
        // needs a direct connection, so that the change is made before the box goes on with the
        // key.
        connect(&box, &ui::NameBox::KeyPress, &box, [](int &key) {
            if (key == u'x')
                key = 0;
        });
        box.show();
        QTest::keyClicks(&box, u"axb"_s);
        QCOMPARE(box.text(), u"ab"_s);
    }

    void messagesCarryTheProgramTitleAndCanBeRecorded()
    {
        // The recorder has to exist before the message is shown in order to collect it.
        ui::MessageRecorder recorder;
        ui::ShowMessage(nullptr, u"לא נמצא"_s);
        QCOMPARE(recorder.messages, QStringList{u"לא נמצא"_s});
        QCOMPARE(ui::ProgramTitle(), u"Velmora"_s);
    }

    void hourglassGuardsNest()
    {
        QVERIFY(!ui::HourglassShown());
        {
            ui::Hourglass outer;
            {
                ui::Hourglass inner;
                QVERIFY(ui::HourglassShown());
            }
            // The end of the inner guard must not take away the hourglass that the outer one still
            // holds.
            QVERIFY(ui::HourglassShown());
        }
        QVERIFY(!ui::HourglassShown());
    }

    void titlesFollowTheInterfaceFlag()
    {
        // Relies on the Hebrew interface being the default state after init().
        QCOMPARE(ui::WindowTitle(ui::WindowId::Results), u"מקורות"_s);
        core::State().HebrewInterface = false;
        QCOMPARE(ui::WindowTitle(ui::WindowId::NamesData), u"Names List"_s);
        // Text() takes the Hebrew wording first and the English second, and the flag picks between
        // them.
        QCOMPARE(ui::Text(u"לא נמצא"_s, u"Not found!"_s), u"Not found!"_s);
    }

    void applyLanguageLeavesAHebrewWindowAlone()
    {
        core::State().SystemLCID = 1033;
        QWidget window;
        window.setObjectName(u"frmResults"_s);
        // The title is set beforehand, so the comparison shows that ApplyLanguage leaves it as it
        // was.
        window.setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Results));
        ui::ApplyLanguage(&window);
        QCOMPARE(window.windowTitle(), u"מקורות"_s);
    }

    void latinAdaptationReversesCaptionsAndSetsEnglishTitle()
    {
        core::State().HebrewInterface = false;
        core::State().HebrewDisplay = false;
        QWidget window;
        // The window gets no title here; its object name is all that marks it as the books list.
        window.setObjectName(u"frmBooks"_s);
        auto *option = new QRadioButton(u"אבג"_s, &window);
        ui::ApplyLanguage(&window);
        // The caption is reversed letter by letter: alef, bet, gimel becomes gimel, bet, alef.
        QCOMPARE(option->text(), u"גבא"_s);
        QCOMPARE(window.windowTitle(), u"Books List"_s);
        QCOMPARE(ui::MarkedMessageText(), u"*מסומן*"_s);
    }

    // A press button keeps its size: first the picture gets smaller or goes above the
    // caption, and only then is the caption's font reduced, never below 8 points.
    void pressButtonFitsItsCaption_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<Qt::ToolButtonStyle>("style");
        // False means the font must really have been reduced, as the check compares both ways.
        QTest::addColumn<bool>("fullSize");     // the caption keeps its 12 points
        QTest::newRow("room beside the picture") << QSize(140, 41) << u"רשימת ספרים"_s << true
                                                 << Qt::ToolButtonTextBesideIcon << true;
        // The same height as the row above but 51 pixels narrower: the picture has to give way
        // while the caption stays beside it at full size.
        QTest::newRow("a smaller picture beside") << QSize(89, 41) << u"מקורות"_s << true
                                                  << Qt::ToolButtonTextBesideIcon << true;
        QTest::newRow("tall: the picture above") << QSize(93, 87) << u"קבלת הערך"_s << true
                                                 << Qt::ToolButtonTextUnderIcon << true;
        // Nearly as low as the rows with the picture beside, so here it is the width that forces
        // the picture above.
        QTest::newRow("narrow: above, smaller caption") << QSize(81, 45) << u"טקסט מלא"_s << true
                                                        << Qt::ToolButtonTextUnderIcon << false;
        // With no picture to shrink or move, reducing the font is the only way left to fit.
        QTest::newRow("no picture, smaller caption") << QSize(121, 25) << u"הצגת כל השמות"_s << false
                                                     << Qt::ToolButtonTextOnly << false;
    }
    void pressButtonFitsItsCaption()
    {
        QFETCH(QSize, size);
        QFETCH(QString, caption);
        QFETCH(bool, picture);
        QFETCH(Qt::ToolButtonStyle, style);
        QFETCH(bool, fullSize);
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        ui::PressButton button(caption, picture ? ui::Picture::Sources : ui::Picture::None, &window);
        // The size is set before the window is shown, and the next check expects showing and
        // fitting to leave it unchanged.
        button.resize(size);
        window.show();
        QCOMPARE(button.size(), size);
        QCOMPARE(button.toolButtonStyle(), style);
        // Measured in the font the button ended up with, which may be a reduced one. The clearance
        // is counted twice, once for each side of the caption.
        const int width = QFontMetrics(button.font()).horizontalAdvance(caption);
        QVERIFY2(width + 2 * ui::CaptionClearance <= button.CaptionRoom(),
                 qPrintable(QString::number(width) + u" in "_s + QString::number(button.CaptionRoom())));
        QVERIFY(button.font().pointSizeF() >= 8);
        QCOMPARE(button.font().pointSizeF() == 12, fullSize);
        QVERIFY(button.font().bold());
        // Wide again, the caption has its full size back.
        button.resize(300, size.height());
        // The button keeps the font asked for apart from the one in use, so a reduction is not
        // carried into later layouts.
        QCOMPARE(button.font().pointSizeF(), 12.0);
    }

    void captionFontIsReducedForThatControlOnly()
    {
        QWidget window;
        auto *wide = new QLabel(u"ביבליוגרפיה"_s, &window);
        auto *narrow = new QLabel(u"ביבליוגרפיה"_s, &window);
        auto *tiny = new QLabel(u"ביבליוגרפיה"_s, &window);
        for (QLabel *label : {wide, narrow, tiny})
            label->setFont(QFont(label->font().family(), 12));
        wide->setGeometry(0, 0, 300, 25);
        // Exactly as wide as its text at 12 points, so the caption fits only without a margin. The
        // fonts must be set before this line, since the width is measured from them.
        narrow->setGeometry(0, 30, QFontMetrics(narrow->font()).horizontalAdvance(narrow->text()), 25);
        tiny->setGeometry(0, 60, 10, 25);
        ui::FitCaptions(&window);
        QCOMPARE(wide->font().pointSizeF(), 12.0);
        QVERIFY(narrow->font().pointSizeF() < 12);
        // The reduced caption must leave at least 4 pixels of the label's width free.
        QVERIFY(QFontMetrics(narrow->font()).horizontalAdvance(narrow->text()) + 4 <= narrow->width());
        // Ten pixels are far too few for this word, so the reduction stops at its lower limit and
        // the text stays wider than the label.
        QCOMPARE(tiny->font().pointSizeF(), 8.0);
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUi)
#include "test_ui.moc"
