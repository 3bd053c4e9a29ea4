/*
 * Runs the import of an Access database to its end inside a local event loop, so that the caller
 * gets a plain result while the windows stay live. Progress goes from the import to the dialog, a
 * cancel goes back, and the end of the import quits the loop.
 */
#include "AccessStartup.h"

#include "data/AccessImport.h"
#include "data/Database.h"
#include "ui/ImportProgress.h"
#include "ui/MessageBox.h"

#include <QEventLoop>
#include <QTimer>

namespace mavrelon::app {
namespace {

// An import that ends sooner shows no dialog.
constexpr int DialogDelayMs = 1000;

} // namespace

std::optional<QString> ImportAccessDatabase(QWidget *parent, const QString &source, const QString &executableDir)
{
    data::AccessImportSettings settings;
    settings.importer = data::ImporterBeside(executableDir);
    data::AccessImport import(source, settings);
    ui::ImportProgress dialog(parent);
    QTimer showDialog;
    showDialog.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&showDialog, &QTimer::timeout, &dialog, &QWidget::show);
    QObject::connect(&import, &data::AccessImport::Progress, &dialog, &ui::ImportProgress::SetProgress);
    QObject::connect(&dialog, &ui::ImportProgress::Cancelled, &import, &data::AccessImport::Cancel);
    QObject::connect(&import, &data::AccessImport::Finished, &loop, &QEventLoop::quit);

    import.Start();
    // Start() may already have ended the import. Finished would then have come before exec(),
    // where quit() has no effect, and the loop would wait for a signal that does not come again.
    if (import.outcome() == data::AccessImport::Outcome::Running) {
        showDialog.start(DialogDelayMs);
        loop.exec();
    }
    showDialog.stop();
    dialog.hide();
    switch (import.outcome()) {
    case data::AccessImport::Outcome::Ready: return import.CachePath();
    case data::AccessImport::Outcome::Cancelled: return std::nullopt;
    default: break;
    }
    ui::ShowMessage(parent, data::DatabaseDamagedMessage());
    return std::nullopt;
}

} // namespace mavrelon::app
