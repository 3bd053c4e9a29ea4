#pragma once

#include <QDialog>

namespace mavrelon::data {
class Recordset;
}
namespace mavrelon::richtext {
class VoroZuve;
}
namespace mavrelon::ui {
class PressButton;
}

namespace mavrelon::results {

// The extract window: one source on its own, its card text (extract mode) or its
// full-text file (full-text mode, ShowFullText of the application state), with copy,
// save and print. The source is the current record of `sources`.
class frmTaktzir final : public QDialog
{
    Q_OBJECT
public:
    // Constructing it loads it; open it with exec() over the results window.
    frmTaktzir(data::Recordset &sources, QWidget *parent = nullptr);
    ~frmTaktzir() override;
    Q_DISABLE_COPY_MOVE(frmTaktzir)

    richtext::VoroZuve *VoroZuve1() const { return m_view; }
    ui::PressButton *cmdClose() const { return m_cmdClose; }
    ui::PressButton *cmdFullText() const { return m_cmdFullText; }
    ui::PressButton *cmdPrint() const { return m_cmdPrint; }
    ui::PressButton *cmdFileSave() const { return m_cmdFileSave; }
    ui::PressButton *cmdCopy() const { return m_cmdCopy; }

public slots:
    void cmdFullText_Click();
    void cmdClose_Click();
    void cmdCopy_Click();
    void cmdFileSave_Click();
    void cmdPrint_Click();
    void VoroZuve1_KeyPressed(int keyCode);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls();
    void Form_Load();
    void BuildExtractDocument();
    void PlaceControls();

    data::Recordset &m_sources;
    ui::PressButton *m_cmdClose = nullptr;
    ui::PressButton *m_cmdFullText = nullptr;
    ui::PressButton *m_cmdPrint = nullptr;
    ui::PressButton *m_cmdFileSave = nullptr;
    ui::PressButton *m_cmdCopy = nullptr;
    QWidget *m_toolbar = nullptr;
    richtext::VoroZuve *m_view = nullptr;
};

} // namespace mavrelon::results
