#include "Startup.h"

#include "AccessStartup.h"
#include "frmSplash.h"

#include "core/AppState.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "query/frmMain.h"
#include "richtext/FontResolver.h"
#include "settings/DatabaseFolder.h"
#include "settings/DefaultSettings.h"
#include "settings/RegKeys.h"
#include "ui/Hourglass.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace mavrelon::app {
namespace {

// Watches every object until the icon is set, then goes.
class IconWhenShown final : public QObject
{
public:
    explicit IconWhenShown(std::function<QIcon()> icon)
        : QObject(qApp)
        , m_icon(std::move(icon))
    {
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || !watched->isWidgetType())
            return false;
        const auto *widget = static_cast<QWidget *>(watched);
        if (!widget->isWindow())
            return false;
        if (event->type() == QEvent::Paint && widget->objectName() == u"frmMain") {
            // After this paint has reached the screen.
            m_done = true;
            QMetaObject::invokeMethod(this, [this] { Apply(); }, Qt::QueuedConnection);
        } else if (event->type() == QEvent::Show && widget->objectName() != u"frmMain"
                   && widget->objectName() != u"frmSplash") {
            // A window shown before the query window (a start-up message) has it as it appears.
            m_done = true;
            Apply();
        }
        return false;
    }

private:
    void Apply()
    {
        qApp->removeEventFilter(this);
        QApplication::setWindowIcon(m_icon());
        deleteLater();
    }

    std::function<QIcon()> m_icon;
    bool m_done = false;
};

} // namespace

void SetWindowIconWhenShown(std::function<QIcon()> icon)
{
    new IconWhenShown(std::move(icon));
}

std::unique_ptr<query::frmMain> RunStartup(const QString &executableDir,
                                           const std::function<void(query::frmMain &)> &wire)
{
    richtext::InstallFontSubstitutions();

    auto splash = std::make_unique<frmSplash>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // A missing, damaged or foreign file stops here, before anything reads it. An Access
    // file is read through its SQLite cache, imported now if need be.
    const QString programFolder = settings::DatabaseFolder(executableDir);
    QString databasePath = programFolder + QString::fromUtf16(core::DatabaseFileName);
    if (data::DetectFormat(databasePath) == data::DatabaseFormat::Access) {
        const std::optional<QString> cache = ImportAccessDatabase(splash.get(), databasePath, executableDir);
        if (!cache) {
            splash->close();
            return nullptr;
        }
        databasePath = *cache;
    }
    const QString problem = data::CheckDatabase(databasePath);
    if (!problem.isEmpty()) {
        ui::ShowMessage(splash.get(), problem);
        splash->close();
        return nullptr;
    }

    std::optional<ui::Hourglass> hourglass(std::in_place);

    // The probe for right-to-left support; the interface is Hebrew whatever it reads back.
    splash->setLayoutDirection(Qt::RightToLeft);
    core::InitialiseAfterStartup(core::State(), programFolder, core::SystemLocaleId());
    core::State().DatabasePath = databasePath;

    settings::WriteDefaultSettings(settings::UserRoot(), core::State());

    auto window = std::make_unique<query::frmMain>();
    if (wire)
        wire(*window);

    splash->close();
    splash.reset();
    hourglass.reset();
    window->show();
    return window;
}

} // namespace mavrelon::app
