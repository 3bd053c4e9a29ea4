/*
 * Builds the import dialog and shows how far the reading has come. The caller drives it through
 * SetProgress, while Cancel and closing both end in reject, which tells listeners through a
 * signal. The dialog does not stop the import itself.
 */
#include "ImportProgress.h"

#include "Language.h"

#include "core/AppState.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mavrelon::ui {

ImportProgress::ImportProgress(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmImport"_s);
    setWindowTitle(Text(u"קריאת מסד הנתונים"_s, u"Reading the database"_s));
    setLayoutDirection(core::State().HebrewInterface ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    lblTable = new QLabel(this);
    lblTable->setObjectName(u"lblTable"_s);
    lblRows = new QLabel(this);
    lblRows->setObjectName(u"lblRows"_s);
    barRows = new QProgressBar(this);
    barRows->setObjectName(u"barRows"_s);
    barRows->setTextVisible(false);
    cmdCancel = new QPushButton(Text(u"ביטול"_s, u"Cancel"_s), this);
    cmdCancel->setObjectName(u"cmdCancel"_s);
    layout->addWidget(lblTable);
    layout->addWidget(lblRows);
    layout->addWidget(barRows);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    connect(cmdCancel, &QPushButton::clicked, this, &ImportProgress::reject);
    // Fills the texts and the bar before the first report arrives.
    SetProgress({}, 0, 0);
}

void ImportProgress::SetProgress(const QString &table, qint64 done, qint64 total)
{
    lblTable->setText(Text(u"קורא את הטבלה %1"_s, u"Reading table %1"_s).arg(table));
    lblRows->setText(Text(u"%1 מתוך %2 שורות"_s, u"%1 of %2 rows"_s).arg(done).arg(total));
    // The bar counts in thousandths, so that row counts beyond an int still fit.
    barRows->setRange(0, 1000);
    // 2500 of 10000 rows gives 250. A count past the total stays at 1000, and a total of 0 shows
    // an empty bar instead of dividing by zero.
    barRows->setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
}

// QDialog also sends Escape and the closing of the window here, so one override covers them all.
// The signal goes out before the dialog is hidden.
void ImportProgress::reject()
{
    emit Cancelled();
    QDialog::reject();
}

} // namespace mavrelon::ui
