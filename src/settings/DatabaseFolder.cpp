/*
 * Settles which folder holds the databases: the setting roots are tried in order, the first that
 * names a folder wins, and if none does, core::FindProgramFolder searches from the executable's
 * directory.
 */
#include "DatabaseFolder.h"

#include "RegKeys.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace mavrelon::settings {

QStringList DatabaseSettingRoots()
{
    QStringList roots{UserRoot()};
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // The user's location is left out here, as UserRoot already heads the list.
        if (dir != user)
            roots.append(dir + u"/Mavrelon/settings.ini"_s);
    }
    return roots;
}

QString ConfiguredDatabaseFolder(const QStringList &roots)
{
    const QString key = QString::fromUtf16(DatabaseKey);
    const QString value = QString::fromUtf16(DatabaseFolderValue);
    for (const QString &root : roots) {
        // An empty text is stored as one blank: that names no folder either.
        const QString folder = RegKeys::GetValue(root, key, value, {}).trimmed();
        if (folder.isEmpty())
            continue;
        // A relative folder counts from the root's own directory, not the working directory:
        // "data" in /etc/xdg/Mavrelon/settings.ini gives /etc/xdg/Mavrelon/data/.
        const QString absolute = QDir(QFileInfo(root).absolutePath()).absoluteFilePath(folder);
        return QDir::toNativeSeparators(QDir::cleanPath(absolute) + u'/');
    }
    return {};
}

QString DatabaseFolder(const QString &executableDir, const QStringList &roots)
{
    const QString configured = ConfiguredDatabaseFolder(roots);
    return configured.isEmpty() ? core::FindProgramFolder(executableDir) : configured;
}

} // namespace mavrelon::settings
