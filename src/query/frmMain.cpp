/*
 * Runs the query window: a name and its type are looked up, some of the names found are selected,
 * and their sources are requested under two filters. CreateControls connects the widgets' signals
 * to handlers, which put the database work through m_session: cmdSearch_Click fills the list from
 * Lookup, and cmdBooks_Click calls RunSources and then opens the results window. Buttons are
 * enabled only as far as this path has come, so handlers that empty the list also disable the
 * buttons acting on it. Control places are kept in twips and adjusted by Form_Resize at each new
 * window size.
 */
#include "frmMain.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/NameSearch.h"
#include "ui/CompletionPopup.h"
#include "ui/Fonts.h"
#include "ui/Hourglass.h"
#include "ui/Language.h"
#include "ui/MessageBox.h"
#include "ui/NameBox.h"
#include "ui/NamesList.h"
#include "ui/OptionGroup.h"
#include "ui/Panels.h"
#include "ui/Pictures.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

using namespace Qt::StringLiterals;

namespace mavrelon::query {
namespace {

// Client area in twips, 1440 to the inch: at 96 dots per inch, 9135 by 6465 comes to 609 by 431
// pixels.
constexpr int ClientWidthTwips = 9135;
constexpr int ClientHeightTwips = 6465;

const QColor Grey(192, 192, 192);
const QColor Blue(0, 0, 255);
const QColor DarkBlue(0, 0, 192);
const QColor DarkRed(192, 0, 0);
const QColor Black(0, 0, 0);

// Halves go to the even neighbour.
int Half(int twips)
{
    // nearbyint follows the current rounding mode, by default to even: 5 gives 2.5 and so 2, 7
    // gives 3.5 and so 4.
    return int(std::nearbyint(twips / 2.0));
}

// The red option of a group of three (0, 1, or else 2), as the filters read it.
int ChosenIndex(const ui::OptionGroup &group)
{
    // With neither of the first two red the answer is 2, whether or not option 2 itself is red.
    return group.IsRed(0) ? 0 : group.IsRed(1) ? 1 : 2;
}

// The name type the male/female options choose.
QString ChosenNameType(const ui::OptionGroup &group)
{
    return group.IsRed(0) ? u"M"_s : u"F"_s;
}

} // namespace

// Takes an index of the optSfarim group, where 0 is the option captioned as both kinds; that one
// gives a null string instead of a letter.
QString BookKindFilterFor(int chosenSfarim)
{
    if (chosenSfarim == 0)
        return QString();
    return chosenSfarim == 1 ? u"R"_s : u"S"_s;
}

// Here the option for both is index 2, not 0 as in BookKindFilterFor, so the two mappings cannot
// be exchanged.
QString CommunityFilterFor(int chosenAshkenazim)
{
    if (chosenAshkenazim == 0)
        return u"A"_s;
    return chosenAshkenazim == 1 ? u"S"_s : QString();
}

// The order matters: the controls must exist before anything is placed, and Form_Load sets the
// list font that the minimum size is measured in.
frmMain::frmMain(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Main));
    setLayoutDirection(Qt::RightToLeft);
    ui::SetBackColor(this, Grey);
    CreateControls();

    resize(ui::TwipsToPixels(QSize(ClientWidthTwips, ClientHeightTwips)));
    // The window is centred in the part of the screen that task bars leave free. Without a primary
    // screen no position is set.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
    Form_Load();
    // The extra pixel each way makes up for a fraction lost when twips become whole pixels, which
    // could otherwise cost the list part of its third row.
    setMinimumSize(ui::TwipsToPixels(MinimumClientTwips()) + QSize(1, 1));
    // Qt holds back the resize event of a window not yet shown, so the layout is done by hand
    // here, before FitCaptions works on the placed controls.
    Form_Resize();
    ui::FitCaptions(this);
    // Typing goes straight into the name box.
    m_txtName->setFocus(Qt::OtherFocusReason);
}

// Defined here, where NameSearch.h is included, because a unique_ptr needs the complete type to
// destroy what it holds.
frmMain::~frmMain() = default;

// Solves Form_Resize's formula for the list height the other way round: there it is the window
// height less the list's top, the button height and 160. The 160 has to stay the same in both.
QSize frmMain::MinimumClientTwips() const
{
    // Three rows in the list's font, and its frame; measured on a row, as the list draws it.
    auto *probe = new QListWidgetItem(u"א"_s);
    // The probe makes sure that row 0 exists, as the list is still empty when the constructor asks
    // for the size.
    m_lbNames->insertItem(0, probe);
    const int rows = 3 * m_lbNames->sizeHintForRow(0) + 2 * m_lbNames->frameWidth();
    // Deleting a QListWidgetItem also takes it out of its list, so no row is left behind.
    delete probe;
    // Height: the list's top, those rows, the lower buttons and the 160 twips between
    // them. Width: the query frame, which stays centred.
    return QSize(std::max(m_frameSheiltaPlace.width, 120 + 1335 + 1335),
                 std::max(m_frameSheiltaPlace.height, m_lbNamesPlace.top + ui::PixelsToTwips(rows)
                                                          + m_cmdSelectAllPlace.height + 160));
}

// Connections come last, so that no handler can run while a control it uses is still missing.
// Places given as numbers are twips within the parent widget.
void frmMain::CreateControls()
{
    const QFont caption = ui::CaptionFont();

    // The font before the title: the title measured in the default font would load it.
    m_frameSheilta = new QGroupBox(this);
    m_frameSheilta->setObjectName(u"frameSheilta"_s);
    m_frameSheilta->setFont(caption);
    m_frameSheilta->setTitle(u"הגדרת שאילתא"_s);
    ui::SetForeColor(m_frameSheilta, Blue);

    m_SSPanel1 = ui::Panel(m_frameSheilta, u"SSPanel1"_s);
    // The right edge is 5040 + 1575 = 6615, the same as that of the name caption below, 5640 +
    // 975.
    ui::PlaceTwips(m_SSPanel1, 5040, 360, 1575, 1335);
    m_optMale = new ui::OptionGroup(this);
    m_optMale->setObjectName(u"optMale"_s);
    ui::PlaceTwips(m_optMale->Add(0, m_SSPanel1, u"שם גבר"_s), 240, 120, 1215, 375);
    ui::PlaceTwips(m_optMale->Add(1, m_SSPanel1, u"שם אשה"_s), 240, 480, 1215, 375);
    m_optMale->Choose(0);

    m_SSPanel2 = ui::Panel(m_frameSheilta, u"SSPanel2"_s);
    ui::PlaceTwips(m_SSPanel2, 3240, 360, 1695, 1335);
    m_optSfarim = new ui::OptionGroup(this);
    m_optSfarim->setObjectName(u"optSfarim"_s);
    // The first argument is the option's index, not its position: the top option is 2 and the
    // bottom one 0. BookKindFilterFor relies on these indexes.
    ui::PlaceTwips(m_optSfarim->Add(2, m_SSPanel2, u"שו\"ת"_s), 360, 120, 1215, 375);
    ui::PlaceTwips(m_optSfarim->Add(1, m_SSPanel2, u"רשימה"_s), 360, 480, 1215, 375);
    ui::PlaceTwips(m_optSfarim->Add(0, m_SSPanel2, u"שניהם"_s), 360, 840, 1215, 375);
    // Starts on both kinds, which BookKindFilterFor turns into a null filter.
    m_optSfarim->Choose(0);

    m_SSPanel3 = ui::Panel(m_frameSheilta, u"SSPanel3"_s);
    ui::PlaceTwips(m_SSPanel3, 1680, 360, 1455, 1335);
    m_optAshkenazim = new ui::OptionGroup(this);
    m_optAshkenazim->setObjectName(u"optAshkenazim"_s);
    ui::PlaceTwips(m_optAshkenazim->Add(0, m_SSPanel3, u"אשכנז"_s), 120, 120, 1215, 375);
    ui::PlaceTwips(m_optAshkenazim->Add(1, m_SSPanel3, u"ספרד"_s), 120, 480, 1215, 375);
    ui::PlaceTwips(m_optAshkenazim->Add(2, m_SSPanel3, u"שניהם"_s), 120, 840, 1215, 375);
    // Starts on both communities, which in this group is index 2.
    m_optAshkenazim->Choose(2);

    m_cmdSearch = new ui::PressButton(u"קבלת הערך"_s, ui::Picture::Search, m_frameSheilta);
    m_cmdSearch->setObjectName(u"cmdSearch"_s);
    ui::SetSystemForeColor(m_cmdSearch);   // not the query frame's blue
    ui::PlaceTwips(m_cmdSearch, 120, 360, 1395, 1305);

    m_SSPanel4 = ui::CaptionPanel(m_frameSheilta, u"SSPanel4"_s, u"שם"_s, QFrame::Raised);
    ui::SetForeColor(m_SSPanel4, Blue);
    ui::PlaceTwips(m_SSPanel4, 5640, 1800, 975, 375);

    m_txtName = new ui::NameBox(m_frameSheilta);
    m_txtName->setObjectName(u"txtName"_s);
    m_txtName->setFont(caption);
    ui::PlaceTwips(m_txtName, 2040, 1800, 3495, 375);

    m_cmdNamesList = new ui::PressButton(u"הצגת כל השמות"_s, ui::Picture::None, m_frameSheilta);
    m_cmdNamesList->setObjectName(u"cmdNamesList"_s);
    m_cmdNamesList->SetCaptionColor(DarkBlue);
    m_cmdNamesList->setToolTip(u"הצגת רשימת כל השמות במערכת"_s);
    ui::PlaceTwips(m_cmdNamesList, 120, 1800, 1815, 375);

    // Made before the family caption, the list and the lower buttons, so it lies beneath them
    // wherever they overlap: later siblings stack higher. Form_Resize does not move it.
    m_SSFrame1 = new QFrame(this);
    m_SSFrame1->setObjectName(u"SSFrame1"_s);
    m_SSFrame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_SSFrame1->setLineWidth(1);
    m_SSFrame1->setMidLineWidth(1);
    ui::PlaceTwips(m_SSFrame1, 120, 2400, 6375, 3135);
    m_Image1 = new QLabel(m_SSFrame1);
    m_Image1->setObjectName(u"Image1"_s);
    const ui::TwipsRect imagePlace{120, 360, 6090, 2460};
    ui::PlaceTwips(m_Image1, imagePlace);
    m_Image1->setPixmap(ui::QueryPicture(imagePlace.toPixels().size()));

    m_pnlFamily = ui::CaptionPanel(this, u"pnlFamily"_s, QString(), QFrame::Sunken);
    ui::SetForeColor(m_pnlFamily, DarkRed);

    m_lbNames = new ui::NamesList(this);
    m_lbNames->setObjectName(u"lbNames"_s);

    m_cmdBooksList = new ui::PressButton(u"רשימת ספרים"_s, ui::Picture::Books, this);
    m_cmdBooksList->setObjectName(u"cmdBooksList"_s);
    m_cmdBooksList->SetCaptionColor(Black);
    m_cmdBooksList->setToolTip(u"הצגת רשימת כל הספרים במערכת"_s);

    m_cmdExit = new ui::PressButton(u"יציאה"_s, ui::Picture::Exit, this);
    m_cmdExit->setObjectName(u"cmdExit"_s);
    m_cmdExit->setToolTip(u"סיום העבודה ויציאה מהמערכת"_s);

    m_cmdSelectAll = new ui::PressButton(u"בחירה"_s, ui::Picture::SelectAll, this);
    m_cmdSelectAll->setObjectName(u"cmdSelectAll"_s);
    m_cmdSelectAll->SetCaptionColor(Black);
    m_cmdSelectAll->setToolTip(u"בחירת כל השמות להצגת המקורות"_s);

    m_cmdBooks = new ui::PressButton(u"מקורות"_s, ui::Picture::Sources, this);
    m_cmdBooks->setObjectName(u"cmdBooks"_s);
    m_cmdBooks->SetCaptionColor(Black);
    m_cmdBooks->setToolTip(u"הצגת המקורות"_s);

    // These are the same rectangles that Form_Resize adjusts; it changes positions and the list's
    // height, while the widths stay as they are.
    for (const auto &[widget, place] : {std::pair<QWidget *, ui::TwipsRect>{m_frameSheilta, m_frameSheiltaPlace},
                                        {m_pnlFamily, m_pnlFamilyPlace},
                                        {m_lbNames, m_lbNamesPlace},
                                        {m_cmdBooksList, m_cmdBooksListPlace},
                                        {m_cmdExit, m_cmdExitPlace},
                                        {m_cmdSelectAll, m_cmdSelectAllPlace},
                                        {m_cmdBooks, m_cmdBooksPlace}})
        ui::PlaceTwips(widget, place);

    // The tab order follows the work: the name, its type, the list, the sources.
    setTabOrder(m_txtName, m_cmdSearch);
    // Each call puts its second widget right after its first, so the pairs must run in chain
    // order.
    setTabOrder(m_cmdSearch, m_lbNames);
    setTabOrder(m_lbNames, m_cmdSelectAll);
    setTabOrder(m_cmdSelectAll, m_cmdBooks);

    connect(m_txtName, &ui::NameBox::Change, this, &frmMain::txtName_Change);
    connect(m_txtName, &ui::NameBox::GotFocus, this, &frmMain::txtName_GotFocus);
    // The key is passed as int& so that a handler can change it for the sender, which needs a
    // direct connection.
    connect(m_txtName, &ui::NameBox::KeyPress, this, &frmMain::txtName_KeyPress);
    connect(m_cmdSearch, &QAbstractButton::clicked, this, &frmMain::cmdSearch_Click);
    connect(m_optMale, &ui::OptionGroup::clicked, this, &frmMain::optMale_Click);
    connect(m_lbNames, &ui::NamesList::SelectionChanged, this, &frmMain::lbNames_SelectionChanged);
    connect(m_lbNames, &ui::NamesList::KeyPress, this, &frmMain::lbNames_KeyPress);
    connect(m_optSfarim, &ui::OptionGroup::clicked, this, &frmMain::optSfarim_Click);
    connect(m_optAshkenazim, &ui::OptionGroup::clicked, this, &frmMain::optAshkenazim_Click);
    connect(m_cmdSelectAll, &QAbstractButton::clicked, this, &frmMain::cmdSelectAll_Click);
    connect(m_cmdBooks, &QAbstractButton::clicked, this, &frmMain::cmdBooks_Click);
    connect(m_cmdExit, &QAbstractButton::clicked, this, &frmMain::cmdExit_Click);
    connect(m_cmdNamesList, &QAbstractButton::clicked, this, &frmMain::cmdNamesList_Click);
    connect(m_cmdBooksList, &QAbstractButton::clicked, this, &frmMain::cmdBooksList_Click);
    // textEdited is emitted for the user's edits but not for setText, so names put in by code do
    // not open the completion list.
    connect(m_txtName, &QLineEdit::textEdited, this, &frmMain::txtName_Edited);
}

ui::CompletionPopup *frmMain::lbComplete()
{
    // Made when first needed, after every other control, so that it stands above those
    // under the name box.
    if (!m_lbComplete) {
        m_lbComplete = new ui::CompletionPopup(m_txtName);
        // Styled now, as the window's controls were when it was shown: the list measures
        // its frame and rows before it is shown.
        m_lbComplete->ensurePolished();
        // Connected inside the creation branch, so one pick leads to one look-up however often the
        // popup is asked for.
        connect(m_lbComplete, &ui::CompletionPopup::Taken, this, &frmMain::lbComplete_Taken);
    }
    return m_lbComplete;
}

void frmMain::Form_Load()
{
    m_session.SetDatabase(core::DatabaseFile(core::State()));
    // Each button waits for its input: text in the box for the search, a found name for selecting
    // all, a selected row for the sources.
    m_cmdSearch->setEnabled(false);
    m_cmdBooks->setEnabled(false);
    m_cmdSelectAll->setEnabled(false);
    ui::ApplyLanguage(this);
    // CreateControls has set the Hebrew tooltips, so they need replacing only for the other
    // interface language.
    if (!core::State().HebrewInterface) {
        m_cmdNamesList->setToolTip(u"List of all the names"_s);
        m_cmdSelectAll->setToolTip(u"Selecet all the names for displaying the sources"_s);
        m_cmdExit->setToolTip(u"End of work and exit"_s);
        m_cmdBooksList->setToolTip(u"List of all the books"_s);
        m_cmdBooks->setToolTip(u"Display the sources"_s);
    }
    // Must come before MinimumClientTwips, which measures a row in this font.
    m_lbNames->setFont(ui::ListFont());
}

void frmMain::Form_Resize()
{
    // A minimised window has no useful size to lay out; the places from before are kept.
    if (isMinimized())
        return;
    const QSize inner = ui::ClientSizeTwips(this);
    const int w = inner.width();
    const int h = inner.height();

    m_frameSheiltaPlace.left = Half(w - m_frameSheiltaPlace.width);
    // The list takes up the height left over. The window's minimum size keeps this at three rows
    // or more.
    m_lbNamesPlace.height = h - m_lbNamesPlace.top - m_cmdSelectAllPlace.height - 160;
    m_lbNamesPlace.left = w - m_lbNamesPlace.width - 105;
    m_pnlFamilyPlace.left = w - m_pnlFamilyPlace.width - 105;
    // The two pairs of buttons have different tops: with h at 6465 these two start at 5790, the
    // exit and book list buttons at 5670.
    m_cmdBooksPlace.top = h - 675;
    m_cmdSelectAllPlace.top = h - 675;
    m_cmdExitPlace.top = h - 795;
    m_cmdBooksListPlace.top = h - 795;
    m_cmdSelectAllPlace.left = w - 120 - m_cmdSelectAllPlace.width;
    // Uses the left edge set on the line before, so the two buttons touch; in the other order this
    // one would lag a resize behind.
    m_cmdBooksPlace.left = m_cmdSelectAllPlace.left - m_cmdBooksPlace.width;

    ui::PlaceTwips(m_frameSheilta, m_frameSheiltaPlace);
    ui::PlaceTwips(m_lbNames, m_lbNamesPlace);
    ui::PlaceTwips(m_pnlFamily, m_pnlFamilyPlace);
    ui::PlaceTwips(m_cmdBooks, m_cmdBooksPlace);
    ui::PlaceTwips(m_cmdSelectAll, m_cmdSelectAllPlace);
    ui::PlaceTwips(m_cmdExit, m_cmdExitPlace);
    ui::PlaceTwips(m_cmdBooksList, m_cmdBooksListPlace);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// The exit button and the title bar's close button both arrive here, so the other windows are
// closed either way.
void frmMain::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmMain::Form_Unload()
{
    // From the last window opened down; this one closes itself.
    // A window may close or delete others while it closes.
    QList<QPointer<QWidget>> windows;
    // QPointer turns null when its window is destroyed, so the loop below can skip windows that
    // went away with an earlier one.
    for (QWidget *window : QApplication::topLevelWidgets())
        windows.append(window);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget *window = windows.at(i);
        // Leaving out this window keeps closeEvent from being entered again from within itself.
        if (window && window != this && window->isVisible())
            window->close();
    }
}

void frmMain::cmdExit_Click()
{
    close();
}

void frmMain::cmdNamesList_Click()
{
    // The openers are optional callbacks; while one is unset, its button does nothing.
    if (m_openNamesList)
        m_openNamesList(*this);
}

void frmMain::cmdBooksList_Click()
{
    if (m_openBooksList)
        m_openBooksList(*this);
}

void frmMain::txtName_Change()
{
    // Text of blanks alone counts as empty, as it does for Enter in txtName_KeyPress.
    m_cmdSearch->setEnabled(!m_txtName->text().trimmed().isEmpty());
    // The listed names answer the earlier text, so they go together with the family caption and
    // the buttons that act on them.
    if (m_lbNames->ListCount() > 0) {
        m_lbNames->RemoveAll();
        m_cmdBooks->setEnabled(false);
        m_cmdSelectAll->setEnabled(false);
        m_pnlFamily->setText(QString());
    }
}

void frmMain::txtName_GotFocus()
{
    const QString text = m_txtName->text();
    // Selecting the whole text lets the next key typed replace the old name.
    if (!text.isEmpty())
        m_txtName->setSelection(0, int(text.size()));
}

void frmMain::txtName_KeyPress(int &key)
{
    // 13 is Enter. It bypasses the search button, so the test for blank text is repeated here.
    if (key == 13 && !m_txtName->text().trimmed().isEmpty())
        cmdSearch_Click();
}

void frmMain::cmdSearch_Click()
{
    // Tests the pointer instead of calling lbComplete(), which would create a popup just to close
    // it.
    if (m_lbComplete)
        m_lbComplete->Close();
    // processEvents and the message boxes let other events run, and one of them may destroy this
    // window; after each, self is checked before members are used again.
    const QPointer<frmMain> self(this);
    QString text = m_txtName->text().trimmed();
    // Drops one quote per pass and shows each step in the box: a"b"c becomes ab"c, then abc.
    while (text.contains(u'"')) {
        text.remove(text.indexOf(u'"'), 1);
        m_txtName->setText(text);
        QCoreApplication::processEvents();
        if (!self)
            return;
    }
    // Names are stored unpointed and users paste pointed names: the points go the same way.
    const QString unpointed = core::StripPoints(text);
    if (unpointed != text) {
        text = unpointed;
        m_txtName->setText(text);
        QCoreApplication::processEvents();
        if (!self)
            return;
    }
    // Tested after the cleaning, since text made of quotes alone passes the earlier checks and is
    // empty by now.
    if (text.isEmpty())
        return;

    // Set just before the look-up, so that NameType and the names listed from it belong together.
    ReadNameType();
    const data::QuerySession::LookupResult found = m_session.Lookup(m_session.NameType, text);
    // Failure is tested before absence, so an unreadable database is not reported as a name not
    // found. The list stays as it was in both cases.
    if (found.failed) {
        ui::ShowMessage(this, ui::DatabaseUnreadableText());
        return;
    }
    if (!found.found) {
        ui::ShowMessage(this, ui::Text(u"לא נמצא"_s, u"Not found!"_s));
        if (self)
            ShowNearest(text);
        return;
    }
    // Emptied first, or looking up the same name twice would list its names twice.
    m_lbNames->RemoveAll();
    for (const QString &name : found.names)
        m_lbNames->AddItem(name);
    m_pnlFamily->setText(FamilyCaption(found.hasFamilyRow, found.description, core::State().HebrewDisplay));
    // The full caption size is passed each time, not the label's present one, which an earlier
    // long caption may have reduced.
    ui::FitCaptionFont(m_pnlFamily, ui::CaptionFont().pointSizeF());
    m_cmdSelectAll->setEnabled(true);
    // With the focus in the list, Enter goes to lbNames_KeyPress. The sources button stays off
    // until a row is selected.
    m_lbNames->SetFocus();
}

void frmMain::ReadNameType()
{
    m_session.NameType = ChosenNameType(*m_optMale);
}

void frmMain::optMale_Click(int index)
{
    // Black marks an option not chosen at present, so this must be read before Choose recolours
    // the group. With option 0 red, clicking 1 clears the list, while clicking 0 again keeps it.
    const bool changed = (index == 1 && m_optMale->CaptionColor(1) == ui::OptionGroup::Black())
                         || (index == 0 && m_optMale->CaptionColor(0) == ui::OptionGroup::Black());
    if (changed) {
        m_lbNames->RemoveAll();
        m_cmdBooks->setEnabled(false);
        m_cmdSelectAll->setEnabled(false);
        m_pnlFamily->setText(QString());
    }
    // The offered spellings were found for the type chosen until now.
    if (m_lbComplete)
        m_lbComplete->Close();
    m_optMale->Choose(index);
}

void frmMain::lbNames_SelectionChanged(int item, bool selected)
{
    // When a row is deselected others may still be selected, so the count decides; a newly
    // selected row is enough by itself.
    Q_UNUSED(item)
    m_cmdBooks->setEnabled(selected || m_lbNames->SelCount() > 0);
}

void frmMain::lbNames_KeyPress(int &key)
{
    if (m_cmdBooks->isEnabled() && key == 13) {
        // Cleared before the sources are requested, so the list does not also act on Enter.
        key = 0;
        cmdBooks_Click();
    }
}

// Unlike the name type, the two filters do not affect the listed names, so nothing is cleared;
// cmdBooks_Click reads them when sources are requested.
void frmMain::optSfarim_Click(int index)
{
    m_optSfarim->Choose(index);
}

void frmMain::optAshkenazim_Click(int index)
{
    m_optAshkenazim->Choose(index);
}

void frmMain::cmdSelectAll_Click()
{
    // Acts as a toggle: with 2 of 5 rows selected it selects all 5, and with all 5 selected it
    // selects none.
    if (m_lbNames->SelCount() < m_lbNames->ListCount()) {
        m_lbNames->SelectAll();
        m_cmdBooks->setEnabled(true);
    } else {
        m_lbNames->SelectNone();
        m_cmdBooks->setEnabled(false);
    }
    m_lbNames->SetFocus();
}

void frmMain::cmdBooks_Click()
{
    core::AppState &state = core::State();
    const QStringList names = m_lbNames->SelectedTexts();
    if (names.isEmpty())
        return;
    // The query runs before anything changes: when the database cannot be read, the open
    // results window, its rows and the state its print heading reads stay as they were.
    const QString bookKind = BookKindFilterFor(ChosenIndex(*m_optSfarim));
    const QString community = CommunityFilterFor(ChosenIndex(*m_optAshkenazim));
    bool ran = false;
    {
        // The inner block ends the hourglass before a message can appear.
        const ui::Hourglass hourglass;
        ran = m_session.RunSources(names, bookKind, community);
    }
    if (!ran) {
        ui::ShowMessage(this, ui::DatabaseUnreadableText());
        return;
    }
    // Every request starts a fresh results window.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The results window is recognised by its object name, so renaming it there would leave old
    // ones open. The search stops at the first visible match.
    for (QWidget *window : windows) {
        if (window->isVisible() && window->objectName() == u"frmResults") {
            window->close();
            break;
        }
    }
    // Stored after the old window has closed and before the new one opens, so each sees the
    // filters and names of its own request.
    state.BookKindFilter = bookKind;
    state.CommunityFilter = community;
    state.SelectedNames = names;
    // With no rows, the old results window is already closed and the state already describes this
    // request.
    if (m_session.datNameCard.recordset().RecordCount() == 0) {
        ui::ShowMessage(this, ui::Text(u"לא נמצאו מקורות"_s, u"Sources not found!"_s));
        return;
    }
    if (m_openResults)
        m_openResults(*this);
}

data::NameSearch &frmMain::NameSearch()
{
    // Created at the first completion or nearest search, with the database name the session holds
    // by then, and kept for later calls.
    if (!m_nameSearch)
        m_nameSearch = std::make_unique<data::NameSearch>(m_session.datName.DatabaseName());
    return *m_nameSearch;
}

// Typing offers the spellings of the chosen type that begin with the text. The type is
// read from the options without setting NameType, which belongs to the last look-up.
void frmMain::txtName_Edited()
{
    QStringList spellings;
    // A failed search counts as no spellings and shows no message, which would interrupt the user
    // at each key.
    if (!NameSearch().Complete(ChosenNameType(*m_optMale), m_txtName->text(), spellings))
        spellings.clear();
    QList<ui::CompletionPopup::Entry> entries;
    for (const QString &spelling : std::as_const(spellings))
        entries.append({spelling, QString()});
    lbComplete()->Open(entries);
}

// After "not found": the spellings of the looked-up type nearest to the name, each with
// its family's title. The window's lists and buttons stay as the failed look-up left them.
void frmMain::ShowNearest(const QString &name)
{
    QList<data::NearSpelling> nearest;
    {
        const ui::Hourglass hourglass;
        // Ends quietly on failure, as the user has just been told that the name was not found.
        if (!NameSearch().Nearest(m_session.NameType, name, nearest))
            return;
    }
    QList<ui::CompletionPopup::Entry> entries;
    for (const data::NearSpelling &spelling : std::as_const(nearest))
        entries.append({spelling.name, spelling.description});
    // Called after the block above, so the hourglass is gone when the choices appear.
    lbComplete()->Open(entries);
}

// A spelling taken from the list is looked up as Enter in the box looks it up.
void frmMain::lbComplete_Taken(const QString &spelling)
{
    m_txtName->setText(spelling);
    // txtName_KeyPress takes its key by reference, so it needs a variable and not the bare number.
    int key = 13;
    txtName_KeyPress(key);
}

// Puts a name in the box without looking it up; the search still has to be started from there.
void frmMain::TakeName(const QString &name)
{
    m_txtName->setText(name);
    m_txtName->setFocus(Qt::OtherFocusReason);
}

} // namespace mavrelon::query
