#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace mavrelon::data {
class Recordset;
}
namespace mavrelon::richtext {
class VoroZuve;
}

namespace mavrelon::results {

// One book: its name, author, kind, community and bibliographic entry, from the current
// record of `book` (the sources of the results window, or the books list's records).
class frmBibliography final : public QDialog
{
    Q_OBJECT
public:
    // Constructing it loads it; open it with exec(). `book` may be null: the window
    // then opens with empty panels.
    explicit frmBibliography(const data::Recordset *book, QWidget *parent = nullptr);
    ~frmBibliography() override;
    Q_DISABLE_COPY_MOVE(frmBibliography)

    QLabel *pnlBook() const { return m_pnlBook; }
    QLabel *pnlAuthor() const { return m_pnlAuthor; }
    QLabel *pnlSugSefer() const { return m_pnlSugSefer; }
    QLabel *pnlEzorSefer() const { return m_pnlEzorSefer; }
    richtext::VoroZuve *VoroZuve1() const { return m_view; }
    QPushButton *cmdClose() const { return m_cmdClose; }

public slots:
    void cmdClose_Click();

private:
    void Form_Load();
    void BuildBibliographyDocument();

    const data::Recordset *m_book = nullptr;
    QLabel *m_pnlBook = nullptr;
    QLabel *m_pnlAuthor = nullptr;
    QLabel *m_pnlSugSefer = nullptr;
    QLabel *m_pnlEzorSefer = nullptr;
    richtext::VoroZuve *m_view = nullptr;
    QPushButton *m_cmdClose = nullptr;
};

} // namespace mavrelon::results
