/*
 * Opens six windows of the program, first in Hebrew and then in English, and measures whether the
 * captions on their controls can be read whole. CaptionOf() works out a control's text and the
 * space the style leaves for it; checkWindow() compares that space with the font's measurements,
 * and the control's colour with GivenColour(). The windows share the session of one frmMain, so
 * windows() looks a name up and runs its sources before it builds the results windows. Faults are
 * gathered in a list, so one failure reports all that were found in a window.
 */
#include "Windows.h"

#include "core/AppState.h"
#include "lists/frmBooks.h"
#include "lists/frmNamesData.h"
#include "query/frmMain.h"
#include "results/frmBibliography.h"
#include "results/frmResults.h"
#include "results/frmTaktzir.h"
#include "richtext/FontResolver.h"
#include "ui/Language.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

struct Caption {
    QString text;
    int room = 0;          // pixels the style leaves for the text across
    int heightRoom = 0;    // and down
};

// The rectangle in which the style draws a control's caption, as its drawing code
// computes it, with the picture's part taken off.
Caption CaptionOf(QWidget *widget)
{
    QStyle *style = widget->style();
    // Asked before QAbstractButton, which QToolButton also derives from: the general branch would
    // measure it as a push button and miss the picture.
    if (auto *button = qobject_cast<QToolButton *>(widget)) {
        const int fw = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        QRect label = button->rect().adjusted(fw, fw, -fw, -fw);
        // Without an icon the size stays invalid, so picture.isValid() below also answers whether
        // there is a picture to allow for.
        const QSize picture = button->icon().isNull()
                                  ? QSize()
                                  : button->icon().actualSize(button->rect().size().boundedTo(button->iconSize()));
        // Take a rectangle of 96 by 36. Beside the text, a picture 16 wide takes 16 + 4 off the
        // left, and 76 remain. Above the text, one 16 high moves the top down by 19 and the bottom
        // up by 1, and 16 remain. Other button styles leave the rectangle whole.
        if (button->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && picture.isValid())
            label.adjust(picture.width() + 4, 0, 0, 0);
        else if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && picture.isValid())
            label.adjust(0, picture.height() + 4 - 1, 0, -1);
        return {button->text(), label.width(), label.height()};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        QStyle::SubElement element = QStyle::SE_PushButtonContents;
        if (qobject_cast<QRadioButton *>(button)) {
            element = QStyle::SE_RadioButtonContents;
        } else if (qobject_cast<QCheckBox *>(button)) {
            element = QStyle::SE_CheckBoxContents;
        } else if (auto *push = qobject_cast<QPushButton *>(button)) {
            // A style may keep a margin for the default-button frame around such a button, which
            // leaves less room for the caption.
            if (push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        }
        const QRect contents = style->subElementRect(element, &option, button);
        return {button->text(), contents.width(), contents.height()};
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                        -label->margin());
        // A negative indent lets the label choose: a framed one takes half the width of an x less
        // the margin. With an x 8 wide and a margin of 1 that is 3 pixels.
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin();
        // Taken off the left whichever side the text is aligned to; only the width is returned, so
        // the side makes no difference.
        if (indent > 0 && !(label->alignment() & Qt::AlignHCenter))
            contents.adjust(indent, 0, 0, 0);
        return {label->text(), contents.width(), contents.height()};
    }
    return {};
}

// The role a control's caption is drawn with.
QPalette::ColorRole TextRole(const QWidget *widget)
{
    // Check boxes and radio buttons are buttons too, but their text stands on the window's
    // background and takes WindowText.
    if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget))
        return QPalette::ButtonText;
    return QPalette::WindowText;
}

// The text colours the windows give their controls; every other control has the
// system's colour for its kind.
const QHash<QString, QColor> &GivenColours()
{
    // Keys are the window's and the control's object names. The black entries matter too: without
    // them GivenColour() would expect the system's colour, which need not be black.
    static const QHash<QString, QColor> colours = {
        {u"frmMain/SSPanel4"_s, QColor(0, 0, 255)},
        {u"frmMain/cmdNamesList"_s, QColor(0, 0, 192)},
        {u"frmMain/pnlFamily"_s, QColor(192, 0, 0)},
        {u"frmMain/cmdBooksList"_s, QColor(0, 0, 0)},
        {u"frmMain/cmdSelectAll"_s, QColor(0, 0, 0)},
        {u"frmMain/cmdBooks"_s, QColor(0, 0, 0)},
        {u"frmResults/Label1"_s, QColor(0, 0, 255)},
        {u"frmResults/lblTamlil"_s, QColor(0, 0, 255)},
        {u"frmResults/chkMarkedOnly"_s, QColor(0, 0, 0)},
        {u"frmBooks/Label1"_s, QColor(255, 255, 0)},
    };
    return colours;
}

QColor GivenColour(const QString &window, QWidget *control)
{
    // An option group: the chosen option red, the others black.
    if (auto *option = qobject_cast<QRadioButton *>(control))
        return option->isChecked() ? QColor(255, 0, 0) : QColor(0, 0, 0);
    const QString key = window + u'/' + control->objectName();
    if (GivenColours().contains(key))
        return GivenColours().value(key);
    return QApplication::palette(control).color(QPalette::Active, TextRole(control));
}

} // namespace

// Every caption of every window is readable whole, in both interface languages, in the
// colour its window gives it.
class TestCaptions final : public QObject
{
    Q_OBJECT
    std::unique_ptr<query::frmMain> m_main;
    QString m_folder;

    // A failing QVERIFY returns only from this function, so windows() still goes on to the next
    // window.
    void checkWindow(QWidget &window)
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString name = window.objectName();
        int walked = 0;
        QStringList faults;
        const auto controls = window.findChildren<QWidget *>();
        for (QWidget *control : controls) {
            if (!control->isVisibleTo(&window))
                continue;
            const Caption caption = CaptionOf(control);
            if (caption.text.isEmpty())
                continue;
            ++walked;
            const QString where = name + u'/' + control->objectName() + u" \""_s + caption.text + u"\": "_s;
            const QFontMetrics metrics(control->font());
            // A text 50 pixels wide needs a room of 54.
            const int width = metrics.horizontalAdvance(caption.text);
            // Clear of the edges by 2 pixels on either side: a caption that touches its
            // button's frame reads as cut.
            if (width + 2 * 2 > caption.room)
                faults.append(where + QString::number(width) + u" pixels in "_s + QString::number(caption.room));
            if (metrics.height() > caption.heightRoom + 1)
                faults.append(where + QString::number(metrics.height()) + u" pixels high in "_s
                              + QString::number(caption.heightRoom));
            // A caption already shortened with an ellipsis could pass the width check.
            if (caption.text.contains(u'…'))
                faults.append(where + u"elided"_s);
            // A font sized in pixels reports a point size of -1, so it counts as a fault here as
            // well.
            if (control->font().pointSizeF() < 8)
                faults.append(where + u"font below 8 points"_s);
            // GivenColour() also reads the Active group of the palette, so the answer does not
            // depend on which window has the focus.
            const QColor colour = control->palette().color(QPalette::Active, TextRole(control));
            const QColor given = GivenColour(name, control);
            if (colour != given)
                faults.append(where + u"colour "_s + colour.name() + u", given "_s + given.name());
        }
        // With no captions found the list of faults would be empty too, and the check would pass
        // on nothing.
        QVERIFY(walked > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(u"\n"_s + faults.join(u'\n')));
    }

private slots:
    void initTestCase()
    {
        m_folder = QStringLiteral(MAVRELON_PROGRAM_DIR) + u'/';
        if (!QFileInfo::exists(m_folder + u"Velmora.mdb"_s))
            QSKIP("the sample database is not built");
        richtext::InstallFontSubstitutions();
    }

    void init()
    {
        core::State() = core::AppState();
        core::InitialiseAfterStartup(core::State(), m_folder, 1037);
    }

    void cleanup() { m_main.reset(); }

    void windows_data()
    {
        QTest::addColumn<bool>("hebrew");
        QTest::newRow("Hebrew interface") << true;
        QTest::newRow("English interface") << false;
    }

    void windows()
    {
        QFETCH(bool, hebrew);
        // Comes after init(), which replaces the whole state, and before the first window of the
        // row is built.
        core::State().HebrewInterface = hebrew;
        m_main = std::make_unique<query::frmMain>();
        query::frmMain &main = *m_main;
        main.txtName()->setText(u"אברהם"_s);
        main.cmdSearch_Click();
        main.cmdSelectAll_Click();
        // Runs the sources directly instead of through cmdBooks, so that the results window can be
        // built and held here.
        QVERIFY(main.Session().RunSources(main.lbNames()->SelectedTexts(), {}, {}));
        core::State().SelectedNames = main.lbNames()->SelectedTexts();
        checkWindow(main);

        auto *results = new results::frmResults(main.Session(), {main.frameGeometry(), main.lbNamesLeftTwips()},
                                                &main);
        checkWindow(*results);
        {
            // The extract is made from the recordset the windows share, so that is put on its
            // first record beforehand.
            main.Session().datNameCard.recordset().MoveFirst();
            results::frmTaktzir extract(main.Session().datNameCard.recordset(), results);
            checkWindow(extract);
        }
        {
            results::frmBibliography bibliography(&main.Session().datNameCard.recordset(), results);
            checkWindow(bibliography);
        }
        results->close();
        {
            lists::frmBooks books(&main);
            checkWindow(books);
        }
        {
            lists::frmNamesData names(u"M"_s, &main);
            checkWindow(names);
        }
    }

    // The title bar of a message box is as wide as the box: a narrow box would have the
    // window manager cut the program's title.
    void messageBoxTitleFits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << u"לא נמצא"_s;
        QTest::newRow("long") << ui::DatabaseUnreadableText();
    }
    void messageBoxTitleFits()
    {
        QFETCH(QString, text);
        const std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(nullptr, text);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QCOMPARE(box->windowTitle(), ui::ProgramTitle());
        // The application's font serves for measuring the title: one 100 pixels wide asks for a
        // box of at least 260.
        const QFontMetrics title(QApplication::font());
        // Room for the title and the title bar's own buttons.
        QVERIFY2(box->width() >= title.horizontalAdvance(ui::ProgramTitle()) + 160,
                 qPrintable(QString::number(box->width())));
        box->close();
    }
};

QTEST_MAIN(TestCaptions)
#include "test_captions.moc"
