#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace mavrelon::ui {

// What start-up shows while an Access file is imported: the table being read, its rows
// done of its row count, and a Cancel that ends the import. In the interface language.
class ImportProgress final : public QDialog
{
    Q_OBJECT

public:
    explicit ImportProgress(QWidget *parent = nullptr);

    void SetProgress(const QString &table, qint64 done, qint64 total);

    QLabel *lblTable = nullptr;
    QLabel *lblRows = nullptr;
    QProgressBar *barRows = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    // The user pressed Cancel or closed the window.
    void Cancelled();

protected:
    void reject() override;
};

} // namespace mavrelon::ui
