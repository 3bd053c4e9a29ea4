/*
 * Shows one book in a modal dialog of fixed size, with panels for the short fields and a markup
 * view for the bibliographic entry. The constructor creates and places the widgets, then calls
 * Form_Load, which fills the panels from the current record and ends by giving the view its
 * document. The record set comes from the caller and is only read here, not moved.
 */
#include "frmBibliography.h"

#include "SourceDocuments.h"
#include "core/AppState.h"
#include "data/DataSource.h"
#include "richtext/VoroZuve.h"
#include "ui/Fonts.h"
#include "ui/Language.h"
#include "ui/Panels.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace mavrelon::results {

frmBibliography::frmBibliography(const data::Recordset *book, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
{
    setObjectName(u"frmBibliography"_s);
    setWindowTitle(ui::HebrewWindowTitle(ui::WindowId::Bibliography));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setFixedSize(ui::TwipsToPixels(QSize(7695, 4275)));

    struct Title {
        const char16_t *caption;
        ui::TwipsRect place;
    };
    // The titles at the right edge end at 7575 twips (6720 + 855, 6240 + 1335), 120 inside the
    // width of 7695. Each value panel ends 105 before its title, as 120 + 6495 = 6615 against
    // 6720.
    const Title titles[] = {
        {u"ספר", {6720, 240, 855, 375}},
        {u"מחבר", {6720, 720, 855, 375}},
        {u"סוג ספר", {6240, 1200, 1335, 375}},
        {u"אזור הספר", {2400, 1200, 1335, 375}},
        {u"ביבליוגרפיה", {6240, 1680, 1335, 375}},
    };
    for (const Title &t : titles)
        ui::PlaceTwips(ui::CaptionPanel(this, QString(), QString::fromUtf16(t.caption)), t.place);

    m_pnlBook = ui::CaptionPanel(this, u"pnlBook"_s, QString(), QFrame::Sunken);
    ui::PlaceTwips(m_pnlBook, 120, 240, 6495, 375);
    m_pnlAuthor = ui::CaptionPanel(this, u"pnlAuthor"_s, QString(), QFrame::Sunken);
    ui::PlaceTwips(m_pnlAuthor, 120, 720, 6495, 375);
    m_pnlSugSefer = ui::CaptionPanel(this, u"pnlSugSefer"_s, QString(), QFrame::Sunken);
    ui::PlaceTwips(m_pnlSugSefer, 3960, 1200, 2175, 375);
    m_pnlEzorSefer = ui::CaptionPanel(this, u"pnlEzorSefer"_s, QString(), QFrame::Sunken);
    ui::PlaceTwips(m_pnlEzorSefer, 120, 1200, 2175, 375);

    m_view = new richtext::VoroZuve(this);
    m_view->setObjectName(u"VoroZuve1"_s);
    m_view->setColorSection(richtext::ColorSection::Bibliography);
    ui::PlaceTwips(m_view, 120, 2160, 7455, 1335);

    m_cmdClose = new QPushButton(u"סגירה"_s, this);
    m_cmdClose->setObjectName(u"cmdClose"_s);
    m_cmdClose->setFont(ui::CaptionFont());
    ui::PlaceTwips(m_cmdClose, 120, 3600, 1275, 585);
    connect(m_cmdClose, &QPushButton::clicked, this, &frmBibliography::cmdClose_Click);

    // Has to follow the creation of the panels and the view, since it writes through their
    // pointers; the captions are fitted once the texts are in.
    Form_Load();
    ui::FitCaptions(this);
}

frmBibliography::~frmBibliography() = default;

void frmBibliography::Form_Load()
{
    // With no book or no current record, the value panels and the view get no text.
    if (!m_book || m_book->Eof() || m_book->Bof())
        return;
    m_pnlBook->setText(data::GetFieldText(*m_book, u"Name"_s));
    m_pnlAuthor->setText(data::GetFieldText(*m_book, u"Author"_s));
    const QString kind = KindWord(data::GetFieldText(*m_book, u"SugSefer"_s));
    // An unknown code leaves the panel as it was made, without text.
    if (!kind.isEmpty())
        m_pnlSugSefer->setText(kind);
    const QString community = CommunityWord(data::GetFieldText(*m_book, u"EzorSefer"_s));
    if (!community.isEmpty())
        m_pnlEzorSefer->setText(community);
    ui::ApplyLanguage(this);
    BuildBibliographyDocument();
}

void frmBibliography::BuildBibliographyDocument()
{
    m_view->setBackColor(QColor(255, 255, 255));
    m_view->setLogicalHebrew(core::State().HebrewDisplay);
    // The qualification is needed: inside the class the member of the same name hides the free
    // function.
    m_view->setCaption(results::BuildBibliographyDocument(*m_book));
}

void frmBibliography::cmdClose_Click()
{
    accept();
}

} // namespace mavrelon::results
