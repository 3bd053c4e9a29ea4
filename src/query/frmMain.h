#pragma once

#include "data/QuerySession.h"
#include "ui/Twips.h"

#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;

namespace mavrelon::data {
class NameSearch;
}
namespace mavrelon::ui {
class CompletionPopup;
class NameBox;
class NamesList;
class OptionGroup;
class PressButton;
}

namespace mavrelon::query {

// "קבוצה: ", before the family's title.
QString FamilyCaptionPrefix();
// The caption of pnlFamily after a look-up: empty without a family row; reversed when
// the system does not show Hebrew in logical order.
QString FamilyCaption(bool hasFamilyRow, const QString &description, bool hebrewDisplay);

// The filter codes of the two option groups, given the index of each group's red option.
// Book kind: 0 both "", 1 "R", otherwise "S". Community (numbered the other way round):
// 0 "A", 1 "S", otherwise "".
QString BookKindFilterFor(int chosenSfarim);
QString CommunityFilterFor(int chosenAshkenazim);

// The query window: look-up, query options and sources query. It owns the three data
// sources that the results, extract and bibliography windows and the print heading read.
// Constructing it loads it (Form_Load runs).
class frmMain final : public QWidget
{
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;
    Q_DISABLE_COPY_MOVE(frmMain)

    data::QuerySession &Session() { return m_session; }
    const data::QuerySession &Session() const { return m_session; }

    // The windows of later layers, opened through hooks the program sets: results
    // non-modally after a sources query that found rows (frmMain has already closed an
    // open "frmResults"), the two lists modally. Without a hook the button does nothing.
    using WindowHook = std::function<void(frmMain &window)>;
    void SetResultsHook(WindowHook hook) { m_openResults = std::move(hook); }
    void SetNamesListHook(WindowHook hook) { m_openNamesList = std::move(hook); }
    void SetBooksListHook(WindowHook hook) { m_openBooksList = std::move(hook); }

    // The controls, by the names the other windows know them by.
    ui::NameBox *txtName() const { return m_txtName; }
    ui::NamesList *lbNames() const { return m_lbNames; }
    ui::OptionGroup *optMale() const { return m_optMale; }
    ui::OptionGroup *optSfarim() const { return m_optSfarim; }
    ui::OptionGroup *optAshkenazim() const { return m_optAshkenazim; }
    ui::PressButton *cmdSearch() const { return m_cmdSearch; }
    ui::PressButton *cmdBooks() const { return m_cmdBooks; }
    ui::PressButton *cmdSelectAll() const { return m_cmdSelectAll; }
    ui::PressButton *cmdBooksList() const { return m_cmdBooksList; }
    ui::PressButton *cmdExit() const { return m_cmdExit; }
    ui::PressButton *cmdNamesList() const { return m_cmdNamesList; }
    QLabel *pnlFamily() const { return m_pnlFamily; }
    QGroupBox *frameSheilta() const { return m_frameSheilta; }
    // The list under the name box: completion while typing, the nearest spellings after
    // a look-up that found nothing.
    ui::CompletionPopup *lbComplete();

    // The physical left edge of lbNames in twips, from which the results window takes
    // its place.
    int lbNamesLeftTwips() const { return m_lbNamesPlace.left; }

    // The smallest client area, in twips: the whole query frame, and three rows of the
    // names list above the lower buttons.
    QSize MinimumClientTwips() const;

public slots:
    void Form_Load();
    void Form_Resize();
    void cmdExit_Click();
    void cmdNamesList_Click();
    void cmdBooksList_Click();

    void txtName_Change();
    void txtName_GotFocus();
    void txtName_KeyPress(int &key);
    void cmdSearch_Click();
    void optMale_Click(int index);
    void lbNames_SelectionChanged(int item, bool selected);
    void lbNames_KeyPress(int &key);

    void optSfarim_Click(int index);
    void optAshkenazim_Click(int index);
    void cmdSelectAll_Click();
    void cmdBooks_Click();

    void txtName_Edited();
    void lbComplete_Taken(const QString &spelling);

    // The names list window puts a chosen name into the name box and gives it the focus.
    void TakeName(const QString &name);

public:
    void ReadNameType();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void Form_Unload();
    data::NameSearch &NameSearch();
    void ShowNearest(const QString &name);

    data::QuerySession m_session;
    WindowHook m_openResults;
    WindowHook m_openNamesList;
    WindowHook m_openBooksList;

    QGroupBox *m_frameSheilta = nullptr;
    QFrame *m_SSPanel1 = nullptr;
    QFrame *m_SSPanel2 = nullptr;
    QFrame *m_SSPanel3 = nullptr;
    QLabel *m_SSPanel4 = nullptr;
    ui::OptionGroup *m_optMale = nullptr;
    ui::OptionGroup *m_optSfarim = nullptr;
    ui::OptionGroup *m_optAshkenazim = nullptr;
    ui::PressButton *m_cmdSearch = nullptr;
    ui::NameBox *m_txtName = nullptr;
    ui::PressButton *m_cmdNamesList = nullptr;
    QFrame *m_SSFrame1 = nullptr;
    QLabel *m_Image1 = nullptr;
    QLabel *m_pnlFamily = nullptr;
    ui::NamesList *m_lbNames = nullptr;
    ui::PressButton *m_cmdBooksList = nullptr;
    ui::PressButton *m_cmdExit = nullptr;
    ui::PressButton *m_cmdSelectAll = nullptr;
    ui::PressButton *m_cmdBooks = nullptr;
    ui::CompletionPopup *m_lbComplete = nullptr;   // made on first use
    std::unique_ptr<data::NameSearch> m_nameSearch;   // made on first use

    // The places of the controls that Form_Resize moves, kept in twips so that repeated
    // resizing does not add up pixel rounding.
    ui::TwipsRect m_frameSheiltaPlace{1080, 0, 6735, 2295};
    ui::TwipsRect m_pnlFamilyPlace{6600, 2400, 2415, 375};
    ui::TwipsRect m_lbNamesPlace{6600, 2880, 2415, 2655};
    ui::TwipsRect m_cmdBooksListPlace{1680, 5760, 2055, 615};
    ui::TwipsRect m_cmdExitPlace{120, 5760, 1275, 615};
    ui::TwipsRect m_cmdSelectAllPlace{7680, 5760, 1335, 615};
    ui::TwipsRect m_cmdBooksPlace{6360, 5760, 1335, 615};
};

} // namespace mavrelon::query
