#pragma once

#include "print/PrintJob.h"
#include "ui/Twips.h"

#include <QRect>
#include <QWidget>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;

namespace mavrelon::data {
class QuerySession;
}
namespace mavrelon::richtext {
class VoroZuve;
}
namespace mavrelon::ui {
class PressButton;
}

namespace mavrelon::results {

// Where the results window takes its place from: the query window's outer frame (in
// pixels, screen coordinates) and the physical left edge of its names list in twips.
struct ResultsPlacement final {
    QRect mainFrame;
    int lbNamesLeftTwips = 0;
};

// The results window: the sources of the last sources query, one numbered block per
// source, with the commands that act on them. It reads the query session's sources and
// family data sources; it only moves the current row of the sources.
class frmResults final : public QWidget
{
    Q_OBJECT
public:
    // Constructing it loads it. It deletes itself when closed.
    frmResults(data::QuerySession &session, const ResultsPlacement &placement, QWidget *parent = nullptr);
    ~frmResults() override;
    Q_DISABLE_COPY_MOVE(frmResults)

    // The windows of the output commands, opened through hooks: the extract window
    // modally on the current source of the sources (ShowFullText already set), the
    // bibliography window modally on BibliographyRecordset. Without a hook nothing opens.
    using WindowHook = std::function<void(frmResults &window)>;
    void SetExtractHook(WindowHook hook) { m_openExtract = std::move(hook); }
    void SetBibliographyHook(WindowHook hook) { m_openBibliography = std::move(hook); }

    // What the query window shows at the moment of printing: the typed name and the
    // names of its list. The family and the marked-only box this window reads itself.
    using HeadingSource = std::function<print::QueryHeading()>;
    void SetHeadingSource(HeadingSource source) { m_headingSource = std::move(source); }
    // The heading's inputs, read now.
    print::QueryHeading HeadingInputs() const;

    data::QuerySession &Session() { return m_session; }

    // The lines per extract before "כל השורות" was pressed; -1 until then.
    int SavedExtractLines() const { return m_savedExtractLines; }

    richtext::VoroZuve *VoroZuve1() const { return m_view; }
    ui::PressButton *cmdClose() const { return m_cmdClose; }
    ui::PressButton *cmdLinePlus() const { return m_cmdLinePlus; }
    ui::PressButton *cmdLineMinus() const { return m_cmdLineMinus; }
    ui::PressButton *cmdFullTamlilim() const { return m_cmdFullTamlilim; }
    ui::PressButton *cmdBibliography() const { return m_cmdBibliography; }
    ui::PressButton *cmdFullText() const { return m_cmdFullText; }
    ui::PressButton *cmdPrint() const { return m_cmdPrint; }
    ui::PressButton *cmdFileSave() const { return m_cmdFileSave; }
    ui::PressButton *cmdCopy() const { return m_cmdCopy; }
    QCheckBox *chkMarkedOnly() const { return m_chkMarkedOnly; }
    QLabel *Label1() const { return m_label1; }
    QLabel *lblTamlil() const { return m_lblTamlil; }
    QLabel *pnlFamilyTitle() const { return m_pnlFamilyTitle; }
    QLabel *pnlFamily() const { return m_pnlFamily; }
    QLabel *pnlMofaim() const { return m_pnlMofaim; }

    // Positions the sources on source `index` (0-based): first record, then forward.
    void PositionSources(int index);

public slots:
    void cmdLinePlus_Click();
    void cmdLineMinus_Click();
    void cmdFullTamlilim_Click(bool down);
    void chkMarkedOnly_Click(bool ticked);
    void cmdClose_Click();
    void cmdFullText_Click();
    void cmdBibliography_Click();
    void cmdCopy_Click();
    void cmdFileSave_Click();
    void cmdPrint_Click();
    void VoroZuve1_KeyPressed(int keyCode);
    void VoroZuve1_SourceActivated(int number);
    void VoroZuve1_SelectionChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls();
    void Form_Load(const ResultsPlacement &placement);
    void Form_Resize();

    data::QuerySession &m_session;
    WindowHook m_openExtract;
    WindowHook m_openBibliography;
    HeadingSource m_headingSource;
    int m_savedExtractLines = -1;

    QFrame *m_toolbar = nullptr;
    QFrame *m_outputPanel = nullptr;
    ui::PressButton *m_cmdClose = nullptr;
    ui::PressButton *m_cmdLinePlus = nullptr;
    ui::PressButton *m_cmdLineMinus = nullptr;
    ui::PressButton *m_cmdFullTamlilim = nullptr;
    ui::PressButton *m_cmdBibliography = nullptr;
    ui::PressButton *m_cmdFullText = nullptr;
    ui::PressButton *m_cmdPrint = nullptr;
    ui::PressButton *m_cmdFileSave = nullptr;
    ui::PressButton *m_cmdCopy = nullptr;
    QCheckBox *m_chkMarkedOnly = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_lblTamlil = nullptr;
    QLabel *m_pnlFamilyTitle = nullptr;
    QLabel *m_pnlFamily = nullptr;
    QLabel *m_pnlMofaim = nullptr;
    richtext::VoroZuve *m_view = nullptr;

    // Design places in twips; the resize handler moves them by these.
    ui::TwipsRect m_closePlace{60, 30, 900, 675};
    ui::TwipsRect m_linePlusPlace{0, 30, 1065, 675};
    ui::TwipsRect m_lineMinusPlace{0, 30, 1065, 675};
    ui::TwipsRect m_fullTamlilimPlace{0, 30, 1065, 675};
    ui::TwipsRect m_bibliographyPlace{5115, 30, 1215, 675};
    ui::TwipsRect m_fullTextPlace{6270, 30, 1065, 675};
    ui::TwipsRect m_familyTitlePlace{6655, 840, 975, 375};
    ui::TwipsRect m_familyPlace{5280, 840, 1335, 375};
    ui::TwipsRect m_mofaimPlace{5335, 1260, 2295, 375};
    ui::TwipsRect m_tamlilPlace{4015, 1710, 3615, 315};
};

} // namespace mavrelon::results
