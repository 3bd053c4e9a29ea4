/*
 * Locates the program's data by probing two folders for the database file, the executable's own
 * folder first.
 */
#include "ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace mavrelon::core {

QString FindProgramFolder(const QString &executableDir)
{
    const QString dir = QDir::cleanPath(executableDir);
    const QString dbName = QString::fromUtf16(DatabaseFileName);
    QString folder = dir;
    if (!QFileInfo::exists(dir + u'/' + dbName)) {
        const QString installed = QDir::cleanPath(dir + u"/../share/mavrelon");
        // With the database in neither place the executable's folder stands, so a result does not
        // prove the file exists.
        if (QFileInfo::exists(installed + u'/' + dbName))
            folder = installed;
    }
    return QDir::toNativeSeparators(folder + u'/');
}

QString DatabaseMissingMessage()
{
    return QStringLiteral("File Velmora.mdb not found!");
}

} // namespace mavrelon::core
