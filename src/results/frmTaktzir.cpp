/*
 * Shows the current record of the sources in a modal dialog, either as card text or as full text.
 * ShowFullText in the application state chooses between them: it is read at construction and again
 * each time the document is built. Pressing the full-text button sets it and rebuilds the document
 * in the same dialog, so the record must stay current while the dialog is open. Closing goes
 * through accept(), which ends exec().
 */
#include "frmTaktzir.h"

#include "OutputCommands.h"
#include "SourceDocuments.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "richtext/VoroZuve.h"
#include "ui/Fonts.h"
#include "ui/Language.h"
#include "ui/Panels.h"
#include "ui/PressButton.h"
#include "ui/Shortcuts.h"
#include "ui/Twips.h"

using namespace Qt::StringLiterals;

namespace mavrelon::results {
namespace {
// In twips, shared by the four buttons at the right. PlaceControls uses it both as their width and
// as the step between them.
constexpr int ButtonWidth = 1215;
} // namespace

// The recordset is held by reference, not owned, and has to outlive the dialog. The controls are
// created before Form_Load, which fills the view and sets the full-text button, and captions are
// fitted once their language is settled.
frmTaktzir::frmTaktzir(data::Recordset &sources, QWidget *parent)
    : QDialog(parent)
    , m_sources(sources)
{
    setObjectName(u"frmTaktzir"_s);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Extract));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    resize(ui::TwipsToPixels(QSize(7815, 5805)));
    CreateControls();
    Form_Load();
    ui::FitCaptions(this);
}

frmTaktzir::~frmTaktzir() = default;

void frmTaktzir::CreateControls()
{
    m_toolbar = ui::Panel(this, u"pnlToolbar"_s);
    m_cmdClose = ui::MakePressButton(m_toolbar, u"cmdClose"_s, u"סגור"_s, ui::Picture::Exit, {});
    m_cmdFullText = ui::MakePressButton(m_toolbar, u"cmdFullText"_s, u"טקסט מלא"_s, ui::Picture::Sources,
                           u"הצגת טקסט מלא לציון הנוכחי"_s);
    m_cmdPrint = ui::MakePressButton(m_toolbar, u"cmdPrint"_s, u"הדפס"_s, ui::Picture::Print, u"הדפסה"_s);
    m_cmdFileSave = ui::MakePressButton(m_toolbar, u"cmdFileSave"_s, u"שמור"_s, ui::Picture::Save, u"שמירה לקובץ"_s);
    m_cmdCopy = ui::MakePressButton(m_toolbar, u"cmdCopy"_s, u"העתק"_s, ui::Picture::Copy, u"העתקה ללוח"_s);
    m_view = new richtext::VoroZuve(this);
    m_view->setObjectName(u"VoroZuve1"_s);

    connect(m_cmdClose, &QToolButton::clicked, this, &frmTaktzir::cmdClose_Click);
    connect(m_cmdFullText, &QToolButton::clicked, this, &frmTaktzir::cmdFullText_Click);
    connect(m_cmdCopy, &QToolButton::clicked, this, &frmTaktzir::cmdCopy_Click);
    connect(m_cmdFileSave, &QToolButton::clicked, this, &frmTaktzir::cmdFileSave_Click);
    connect(m_cmdPrint, &QToolButton::clicked, this, &frmTaktzir::cmdPrint_Click);
    connect(m_view, &richtext::VoroZuve::KeyPressed, this, &frmTaktzir::VoroZuve1_KeyPressed);
    ui::AddOutputShortcuts(this, m_cmdCopy, m_cmdFileSave, m_cmdPrint);
    // Gives the controls their first places without waiting for a resize event, which Qt delivers
    // to a hidden dialog only when it is shown.
    PlaceControls();
}

void frmTaktzir::PlaceControls()
{
    const QSize client = ui::ClientSizeTwips(this);
    ui::PlaceTwips(m_toolbar, 0, 0, client.width(), 735);
    // Close at the left; the other four from the right edge, copy outermost.
    ui::PlaceTwips(m_cmdClose, 60, 30, 1095, 675);
    // Works leftwards from a margin of 60 twips. At a client width of 7815, copy starts at 6540,
    // save at 5325, print at 4110 and full text at 2895. Full text comes last in the list, so
    // hiding it leaves no gap between the other buttons.
    int left = client.width() - 60 - ButtonWidth;
    for (ui::PressButton *button : {m_cmdCopy, m_cmdFileSave, m_cmdPrint, m_cmdFullText}) {
        ui::PlaceTwips(button, left, 30, ButtonWidth, 675);
        left -= ButtonWidth;
    }
    // Starts 15 twips below the 735 high toolbar. The height is held at zero when the dialog is
    // lower than that.
    ui::PlaceTwips(m_view, 0, 750, client.width(), std::max(0, client.height() - 750));
}

void frmTaktzir::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The view is the last widget CreateControls makes, so once it exists the toolbar and the
    // buttons do too.
    if (m_view)
        PlaceControls();
}

void frmTaktzir::Form_Load()
{
    // No current record: the window opens empty.
    if (m_sources.Eof() || m_sources.Bof())
        return;
    const core::AppState &state = core::State();
    ui::ApplyLanguage(this);
    BuildExtractDocument();
    if (!state.HebrewInterface) {
        m_cmdFullText->setToolTip(u"Display the full text for the current selected book"_s);
        m_cmdPrint->setToolTip(u"Print"_s);
        m_cmdFileSave->setToolTip(u"Save to file"_s);
        m_cmdCopy->setToolTip(u"Copy to Clipboard"_s);
    }
    // In full-text mode the button has nothing left to switch to and is hidden. In extract mode it
    // stays visible, but is enabled only when the record names a file.
    if (state.ShowFullText)
        m_cmdFullText->hide();
    else
        m_cmdFullText->setEnabled(!data::GetFieldText(m_sources, u"File_Name"_s).isEmpty());
}

// Runs once at load and again from cmdFullText_Click, replacing the view's text. The title changes
// in full-text mode alone; otherwise it stays as the constructor and ApplyLanguage left it.
void frmTaktzir::BuildExtractDocument()
{
    const core::AppState &state = core::State();
    if (state.ShowFullText)
        setWindowTitle(ui::Text(u"טקסט מלא"_s, u"Full Text"_s));
    // The namespace is spelled out because the plain name would find this class's own method of
    // the same name, which takes no arguments.
    const auto document = results::BuildExtractDocument(m_sources, state.ShowFullText, state.ProgramFolder,
                                                        state.SelectedNames, state.HebrewDisplay);
    // Without a document the view keeps the text it had.
    if (!document)
        return;
    m_view->setBackColor(QColor(255, 255, 255));
    m_view->setLogicalHebrew(state.HebrewDisplay);
    m_view->setCaption(*document);
}

void frmTaktzir::cmdFullText_Click()
{
    m_cmdFullText->hide();
    // Must be set before the rebuild, which reads it. The flag belongs to the whole application
    // and stays set after the dialog closes; the results window sets it anew before it opens
    // another extract.
    core::State().ShowFullText = true;
    BuildExtractDocument();
}

void frmTaktzir::cmdClose_Click()
{
    accept();
}

void frmTaktzir::VoroZuve1_KeyPressed(int keyCode)
{
    if (keyCode == 27)
        accept();
}

void frmTaktzir::cmdCopy_Click()
{
    // The flag is the one the results window takes from its marked-only box. A single source has
    // no such choice, so it is false here and in the other two output commands.
    CopyToClipboard(*m_view, false);
}

void frmTaktzir::cmdFileSave_Click()
{
    SaveToFile(this, *m_view, false);
}

void frmTaktzir::cmdPrint_Click()
{
    // The results window passes its query heading here; this dialog passes an empty one.
    PrintView(this, *m_view, false, false, {});
}

} // namespace mavrelon::results
