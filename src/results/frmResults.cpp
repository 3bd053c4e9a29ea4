/*
 * Turns the session's sources into one document when the window is built, shows it in a text view,
 * and maps button and view signals to commands. The session's current source row is shared state:
 * the extract and bibliography windows read it, so a handler first moves the row, then sets
 * ShowFullText or BibliographyRecordset, and calls its hook last. The line buttons and the
 * whole-text toggle both drive the view's extract line count and keep each other's enabled state
 * in step. Copy, save and print work from the view and the marked-only box, and leave the source
 * row alone.
 */
#include "frmResults.h"

#include "OutputCommands.h"
#include "ResultsDocument.h"
#include "core/AppState.h"
#include "data/QuerySession.h"
#include "richtext/VoroZuve.h"
#include "ui/Fonts.h"
#include "ui/Language.h"
#include "ui/Panels.h"
#include "ui/PressButton.h"
#include "ui/Shortcuts.h"

#include <QCheckBox>
#include <QLabel>
#include <QResizeEvent>

using namespace Qt::StringLiterals;

namespace mavrelon::results {
namespace {

// Far above MaxLines, so this line count stands for a whole extract. Code that compares a count
// with MaxLines sees it as out of the normal range.
constexpr int WholeExtracts = 32000;
constexpr int MaxLines = 7;
// Used on leaving whole extracts when no count between 1 and MaxLines was saved.
constexpr int DefaultLines = 5;
// Top edge of the text view in twips, below the toolbar and both caption rows. The lowest control
// above it is lblTamlil, which ends at 1710 + 315 = 2025.
constexpr int ViewTop = 2100;

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

// Starts from the list font and changes its size alone, so the hints keep the same typeface as the
// lists.
QFont HelpFont()
{
    QFont font = ui::ListFont();
    font.setPointSizeF(9.75);
    return font;
}

// The label belongs to its parent widget, which deletes it. Both callers replace the caption font
// set here with HelpFont().
QLabel *HelpLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(ui::CaptionFont());
    ui::SetForeColor(label, Blue);
    return label;
}

} // namespace

// The order matters: CreateControls makes the widgets that Form_Load fills and places, and
// FitCaptions comes after both, when the captions have their final language and the buttons their
// places. The session is held by reference and has to outlive the window.
frmResults::frmResults(data::QuerySession &session, const ResultsPlacement &placement, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
{
    setObjectName(u"frmResults"_s);
    // close() therefore ends the object's life, so the window must be created with new, and a
    // caller that keeps a pointer needs one that notices the deletion, such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Results));
    setLayoutDirection(Qt::RightToLeft);
    resize(ui::TwipsToPixels(QSize(7665, 5655)));
    CreateControls();
    Form_Load(placement);
    ui::FitCaptions(this);
    // Escape, the arrows and Space work as soon as the window opens.
    m_view->setFocus(Qt::OtherFocusReason);
}

frmResults::~frmResults() = default;

// Creates the view last among the widgets. Form_Resize relies on this: once m_view is set, every
// other control it places exists too. The output panel and its contents get fixed places here,
// while the controls that follow the window's width are placed in Form_Resize.
void frmResults::CreateControls()
{
    m_toolbar = ui::Panel(this, u"pnlToolbar"_s);
    m_cmdClose = ui::MakePressButton(m_toolbar, u"cmdClose"_s, u"סגור"_s, ui::Picture::Exit, {});
    m_cmdLinePlus = ui::MakePressButton(m_toolbar, u"cmdLinePlus"_s, u"הוסף שורה"_s, ui::Picture::Plus, u"הוספת שורה לתקציר"_s);
    m_cmdLineMinus = ui::MakePressButton(m_toolbar, u"cmdLineMinus"_s, u"הפחת שורה"_s, ui::Picture::Minus,
                            u"הפחתת שורה מהתקציר"_s);
    m_cmdFullTamlilim = ui::MakePressButton(m_toolbar, u"cmdFullTamlilim"_s, u"כל השורות"_s, ui::Picture::Names,
                               u"הצגת תמלילים מלאים לכל התוצאות"_s);
    // Makes the button stay down after a press. Its state is what the toggled signal carries to
    // cmdFullTamlilim_Click.
    m_cmdFullTamlilim->setCheckable(true);
    m_cmdBibliography = ui::MakePressButton(m_toolbar, u"cmdBibliography"_s, u"ביבליוגרפיה"_s, ui::Picture::Bibliography,
                               u"הצגת ביבליוגרפיה לספר הנוכחי"_s);
    m_cmdFullText = ui::MakePressButton(m_toolbar, u"cmdFullText"_s, u"טקסט מלא"_s, ui::Picture::Sources,
                           u"הצגת טקסט מלא לציון הנוכחי"_s);

    for (ui::PressButton *button : {m_cmdClose, m_cmdLinePlus, m_cmdLineMinus, m_cmdFullTamlilim,
                                    m_cmdBibliography, m_cmdFullText})
        button->SetCompact(true);

    m_outputPanel = ui::Panel(this, u"pnlOutput"_s);
    ui::PlaceTwips(m_outputPanel, 75, 840, 3975, 855);
    m_cmdPrint = ui::MakePressButton(m_outputPanel, u"cmdPrint"_s, u"הדפס"_s, ui::Picture::Print, u"הדפסה"_s);
    m_cmdFileSave = ui::MakePressButton(m_outputPanel, u"cmdFileSave"_s, u"שמור"_s, ui::Picture::Save, u"שמירה לקובץ"_s);
    m_cmdCopy = ui::MakePressButton(m_outputPanel, u"cmdCopy"_s, u"העתק"_s, ui::Picture::Copy, u"העתקה ללוח"_s);
    // The output panel keeps its controls at the left; inside it, right to left as the window.
    ui::PlaceTwips(m_cmdPrint, 75, 45, 1215, 435);
    ui::PlaceTwips(m_cmdFileSave, 1365, 45, 1215, 435);
    ui::PlaceTwips(m_cmdCopy, 2655, 45, 1215, 435);
    m_chkMarkedOnly = new QCheckBox(u"מסומנים בלבד"_s, m_outputPanel);
    m_chkMarkedOnly->setObjectName(u"chkMarkedOnly"_s);
    m_chkMarkedOnly->setToolTip(u"העתקה/הדפסה של מקורות מסומנים בלבד"_s);
    QFont chkFont = ui::CaptionFont();
    chkFont.setPointSizeF(9.75);
    m_chkMarkedOnly->setFont(chkFont);
    ui::SetForeColor(m_chkMarkedOnly, Black);
    ui::PlaceTwips(m_chkMarkedOnly, 2205, 510, 1665, 315);
    m_label1 = HelpLabel(m_outputPanel, u"Label1"_s, u"(לסימון, הקש על המספר)"_s);
    m_label1->setFont(HelpFont());
    ui::PlaceTwips(m_label1, 45, 510, 2145, 315);

    m_pnlFamilyTitle = ui::CaptionPanel(this, u"pnlFamilyTitle"_s, u"קבוצה"_s);
    m_pnlFamily = ui::CaptionPanel(this, u"pnlFamily"_s, QString(), QFrame::Sunken);
    m_pnlMofaim = ui::CaptionPanel(this, u"pnlMofaim"_s, QString(), QFrame::Sunken);
    m_lblTamlil = HelpLabel(this, u"lblTamlil"_s, u"לתמליל מלא, הקש פעמיים על התמליל"_s);
    m_lblTamlil->setFont(HelpFont());
    m_lblTamlil->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_view = new richtext::VoroZuve(this);
    m_view->setObjectName(u"VoroZuve1"_s);

    connect(m_cmdClose, &QToolButton::clicked, this, &frmResults::cmdClose_Click);
    connect(m_cmdLinePlus, &QToolButton::clicked, this, &frmResults::cmdLinePlus_Click);
    connect(m_cmdLineMinus, &QToolButton::clicked, this, &frmResults::cmdLineMinus_Click);
    // Connected to toggled, not clicked like the other buttons, because the handler needs to know
    // whether the button went down or up.
    connect(m_cmdFullTamlilim, &QToolButton::toggled, this, &frmResults::cmdFullTamlilim_Click);
    connect(m_cmdFullText, &QToolButton::clicked, this, &frmResults::cmdFullText_Click);
    connect(m_cmdBibliography, &QToolButton::clicked, this, &frmResults::cmdBibliography_Click);
    connect(m_cmdCopy, &QToolButton::clicked, this, &frmResults::cmdCopy_Click);
    connect(m_cmdFileSave, &QToolButton::clicked, this, &frmResults::cmdFileSave_Click);
    connect(m_cmdPrint, &QToolButton::clicked, this, &frmResults::cmdPrint_Click);
    connect(m_chkMarkedOnly, &QCheckBox::toggled, this, &frmResults::chkMarkedOnly_Click);
    connect(m_view, &richtext::VoroZuve::KeyPressed, this, &frmResults::VoroZuve1_KeyPressed);
    connect(m_view, &richtext::VoroZuve::SourceActivated, this, &frmResults::VoroZuve1_SourceActivated);
    connect(m_view, &richtext::VoroZuve::SelectionChanged, this, &frmResults::VoroZuve1_SelectionChanged);
    // Needs the three output buttons to exist already, since it is given their pointers.
    ui::AddOutputShortcuts(this, m_cmdCopy, m_cmdFileSave, m_cmdPrint);
    // A click on the check box leaves the keyboard where it was (Tab still reaches it).
    m_chkMarkedOnly->setFocusPolicy(Qt::TabFocus);
}

// Fills the panels, takes the place over the query window, applies the interface language and
// loads the document. Two separate language settings are used: HebrewInterface for captions and
// tool tips, HebrewDisplay for the document.
void frmResults::Form_Load(const ResultsPlacement &placement)
{
    const core::AppState &state = core::State();

    m_pnlFamily->setText(data::GetFieldText(m_session.datFamily.recordset(), u"Description"_s));
    // Nothing is selected yet, so both commands that need a source start disabled.
    // VoroZuve1_SelectionChanged enables them according to the fields of the chosen record.
    m_cmdFullText->setEnabled(false);
    m_cmdBibliography->setEnabled(false);

    // Over the query window up to its names list: 60 twips in from its corner, 120 twips
    // lower than it. The sizes are of the outer frame; the decorations are taken to be
    // those of the query window.
    if (!placement.mainFrame.isEmpty() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        // At 15 twips to the pixel the inset is 4 pixels. A query frame at (40, 40), 609 by 431,
        // with the names list at 6600 twips gives a top left corner of (44, 44) and an outer size
        // of 440 by 423.
        const int inset = ui::TwipsToPixels(60);
        const QSize outer(ui::TwipsToPixels(placement.lbNamesLeftTwips),
                          placement.mainFrame.height() - ui::TwipsToPixels(120));
        const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
        const QSize decoration = main ? main->frameGeometry().size() - main->size() : QSize();
        move(placement.mainFrame.topLeft() + QPoint(inset, inset));
        // resize() sets the size inside the frame, so the decoration is taken off the outer size
        // first. The lower bound of 200 by 200 keeps the window usable when the names list lies
        // far to the left or the query window is low.
        resize((outer - decoration).expandedTo(QSize(200, 200)));
    }

    ui::ApplyLanguage(this);
    // Replaces the first and last characters of the hint with plain parentheses. It follows
    // ApplyLanguage so that it works on the text that call leaves, and it expects one bracket at
    // each end of that text.
    if (!state.HebrewInterface) {
        const QString caption = m_label1->text();
        m_label1->setText(u'(' + caption.mid(1, caption.size() - 2) + u')');
    }

    // The names and the display flag are read from the application state at this moment. Later
    // changes to them don't reach a window that is already open.
    const ResultsDocument built =
        BuildResultsDocument(m_session.datNameCard.recordset(), state.SelectedNames, state.HebrewDisplay);
    m_pnlMofaim->setText(built.countLine);
    m_view->setBackColor(QColor(255, 255, 255));
    // The same flag went into BuildResultsDocument, so the view and the text it receives agree on
    // the Hebrew order. The view's settings are made before the document is handed over.
    m_view->setLogicalHebrew(state.HebrewDisplay);
    m_view->setResultsOption1(true);
    m_view->setResultsOption2(true);
    m_view->setCaption(built.document);

    // The tool tips were created in Hebrew, and the English ones replace them here. The close
    // button has none in either language.
    if (!state.HebrewInterface) {
        m_cmdLinePlus->setToolTip(u"Add a line to each source"_s);
        m_cmdLineMinus->setToolTip(u"Subtruct a line to each source"_s);
        m_cmdFullTamlilim->setToolTip(u"Display the full text for each extract"_s);
        m_cmdBibliography->setToolTip(u"Display the Bibliographics for the current selected book"_s);
        m_cmdFullText->setToolTip(u"Display the full text for the current selected book"_s);
        m_chkMarkedOnly->setToolTip(u"Print/Save marked sources only"_s);
        m_cmdPrint->setToolTip(u"Print"_s);
        m_cmdFileSave->setToolTip(u"Save to file"_s);
        m_cmdCopy->setToolTip(u"Copy to Clipboard"_s);
    }
    // Lies outside 1 to MaxLines, which is how cmdFullTamlilim_Click recognises that no count has
    // been saved.
    m_savedExtractLines = -1;
    // Qt holds back the resize event of a hidden widget until it is shown, so the controls are
    // placed by an explicit call.
    Form_Resize();
}

void frmResults::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Computes places in twips from the physical left edge; the right-to-left layout direction doesn't
// mirror them. The left group is chained from the close button: 60 + 900 = 960 for plus, then 2025
// and 3090. The right group is measured back from the client width: at 7665, full text starts at
// 6540 and bibliography at 5325.
void frmResults::Form_Resize()
{
    if (isMinimized() || !m_view)
        return;
    m_view->Relayout();
    const int width = ui::ClientSizeTwips(this).width();
    const int height = ui::ClientSizeTwips(this).height();

    ui::PlaceTwips(m_toolbar, 0, 0, width, 735);
    m_linePlusPlace.left = m_closePlace.left + m_closePlace.width;
    m_lineMinusPlace.left = m_linePlusPlace.left + m_linePlusPlace.width;
    m_fullTamlilimPlace.left = m_lineMinusPlace.left + m_lineMinusPlace.width;
    m_fullTextPlace.left = width - m_fullTextPlace.width - 60;
    m_bibliographyPlace.left = m_fullTextPlace.left - m_bibliographyPlace.width;
    ui::PlaceTwips(m_cmdClose, m_closePlace);
    ui::PlaceTwips(m_cmdLinePlus, m_linePlusPlace);
    ui::PlaceTwips(m_cmdLineMinus, m_lineMinusPlace);
    ui::PlaceTwips(m_cmdFullTamlilim, m_fullTamlilimPlace);
    ui::PlaceTwips(m_cmdFullText, m_fullTextPlace);
    ui::PlaceTwips(m_cmdBibliography, m_bibliographyPlace);

    // At a width of 7665 the title starts at 6655 and the family panel at 5280. The count panel is
    // 975 + 1335 + 40 = 2350 wide, so it also starts at 5280 and spans exactly the two panels
    // above it.
    m_familyTitlePlace.left = width - m_familyTitlePlace.width - 35;
    m_familyPlace.left = m_familyTitlePlace.left - m_familyPlace.width - 40;
    m_mofaimPlace.width = m_familyTitlePlace.width + m_familyPlace.width + 40;
    m_mofaimPlace.left = width - m_mofaimPlace.width - 35;
    m_tamlilPlace.left = width - m_tamlilPlace.width - 35;
    ui::PlaceTwips(m_pnlFamilyTitle, m_familyTitlePlace);
    ui::PlaceTwips(m_pnlFamily, m_familyPlace);
    ui::PlaceTwips(m_pnlMofaim, m_mofaimPlace);
    ui::PlaceTwips(m_lblTamlil, m_tamlilPlace);

    // A window lower than ViewTop gives the view a height of zero instead of a negative one.
    ui::PlaceTwips(m_view, 0, ViewTop, width, std::max(0, height - ViewTop));
}

// From 6 lines a press gives 7 and disables this button. Minus is enabled again because the count
// can now be lowered.
void frmResults::cmdLinePlus_Click()
{
    if (m_view->ExtractLines() < MaxLines)
        m_view->setExtractLines(m_view->ExtractLines() + 1);
    m_cmdLineMinus->setEnabled(true);
    if (m_view->ExtractLines() >= MaxLines)
        m_cmdLinePlus->setEnabled(false);
}

// Mirrors cmdLinePlus_Click at the lower end: from 2 lines a press gives 1 and disables this
// button, so an extract keeps at least one line.
void frmResults::cmdLineMinus_Click()
{
    if (m_view->ExtractLines() >= 2)
        m_view->setExtractLines(m_view->ExtractLines() - 1);
    m_cmdLinePlus->setEnabled(true);
    if (m_view->ExtractLines() < 2)
        m_cmdLineMinus->setEnabled(false);
}

// Going down saves the current count and shows whole extracts; going up restores it. Both line
// buttons are disabled meanwhile, as a step of one line has no meaning at that count.
void frmResults::cmdFullTamlilim_Click(bool down)
{
    if (down) {
        // Without this test 32000 itself would be saved as the count to return to.
        if (m_view->ExtractLines() == WholeExtracts)
            return;
        m_savedExtractLines = m_view->ExtractLines();
        m_view->setExtractLines(WholeExtracts);
        m_cmdLinePlus->setEnabled(false);
        m_cmdLineMinus->setEnabled(false);
        return;
    }
    // With 3 saved the view returns to 3; with -1 it goes to DefaultLines. The line buttons are
    // then set from the restored count, so at 7 plus stays disabled and at 1 minus does.
    const bool usable = m_savedExtractLines >= 1 && m_savedExtractLines <= MaxLines;
    m_view->setExtractLines(usable ? m_savedExtractLines : DefaultLines);
    m_cmdLinePlus->setEnabled(m_view->ExtractLines() < MaxLines);
    m_cmdLineMinus->setEnabled(m_view->ExtractLines() >= 2);
}

// The red caption reminds the user that output is limited to marked sources.
void frmResults::chkMarkedOnly_Click(bool ticked)
{
    ui::SetForeColor(m_chkMarkedOnly, ticked ? Red : Black);
}

void frmResults::cmdClose_Click()
{
    close();
}

void frmResults::VoroZuve1_KeyPressed(int keyCode)
{
    // 27 is the Escape key.
    if (keyCode == 27)
        close();
}

// Move counts from the current row, so MoveFirst turns the index into an absolute position. With
// the row at 5, an index of 2 still leads to the third source.
void frmResults::PositionSources(int index)
{
    data::Recordset &sources = m_session.datNameCard.recordset();
    sources.MoveFirst();
    sources.Move(index);
}

// The view reports the number of the block, which starts at 1, while the rows start at 0: source 3
// is row 2. ShowFullText is cleared before the hook runs, because the extract window reads it
// while it is being constructed.
void frmResults::VoroZuve1_SourceActivated(int number)
{
    PositionSources(number - 1);
    core::State().ShowFullText = false;
    if (m_openExtract)
        m_openExtract(*this);
}

void frmResults::VoroZuve1_SelectionChanged(int index)
{
    // No source is selected, so there is no row to move to.
    if (index == -1)
        return;
    PositionSources(index);
    const data::Recordset &sources = m_session.datNameCard.recordset();
    // Full text needs a file name in the record. Bibliography needs an author or a bibliographic
    // entry; either one is enough.
    m_cmdFullText->setEnabled(!data::GetFieldText(sources, u"File_Name"_s).isEmpty());
    m_cmdBibliography->setEnabled(!data::GetFieldText(sources, u"Author"_s).isEmpty()
                                  || !data::GetFieldText(sources, u"Bibliographic"_s).isEmpty());
}

void frmResults::cmdFullText_Click()
{
    const int selected = m_view->SelectedSource();
    // The slot is public and can be called without the button, so the selection is checked here as
    // well as through the enabled state.
    if (selected == -1)
        return;
    PositionSources(selected);
    core::State().ShowFullText = true;
    if (m_openExtract)
        m_openExtract(*this);
}

void frmResults::cmdBibliography_Click()
{
    const int selected = m_view->SelectedSource();
    if (selected == -1)
        return;
    PositionSources(selected);
    // Points at the session's own sources, not at a separate result, so the bibliography window
    // sees the row positioned just above. Moving that row while it reads would change the book.
    m_session.BibliographyRecordset = &m_session.datNameCard.recordset();
    if (m_openBibliography)
        m_openBibliography(*this);
}

// The family and marked-only fields are filled in after the heading source has run, so they
// replace whatever it put there. Without a heading source the remaining fields keep their
// defaults.
print::QueryHeading frmResults::HeadingInputs() const
{
    print::QueryHeading heading = m_headingSource ? m_headingSource() : print::QueryHeading{};
    const data::Recordset &family = m_session.datFamily.recordset();
    heading.FamilyType = data::GetFieldText(family, u"Type"_s);
    heading.FamilyDescription = data::GetFieldText(family, u"Description"_s);
    heading.MarkedOnly = m_chkMarkedOnly->isChecked();
    return heading;
}

void frmResults::cmdCopy_Click()
{
    CopyToClipboard(*m_view, m_chkMarkedOnly->isChecked());
}

void frmResults::cmdFileSave_Click()
{
    SaveToFile(this, *m_view, m_chkMarkedOnly->isChecked());
}

void frmResults::cmdPrint_Click()
{
    // The heading is collected at each press, so it follows changes made in the query window since
    // this one opened.
    PrintView(this, *m_view, m_chkMarkedOnly->isChecked(), true, HeadingInputs());
}

} // namespace mavrelon::results
