#include "Database.h"

#include "QueryText.h"
#include "Sqlite.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace mavrelon::data {
namespace {

quint32 BigEndian(const QByteArray &b, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// A truncated file keeps its header, and SQLite reads the missing pages only when a
// query reaches them; the header's page count catches that at once.
bool HeaderIsSound(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100)
        return false;
    quint32 pageSize = BigEndian(h, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const quint32 pageCount = BigEndian(h, 28, 4);
    // The count is only kept when the change counter matches its "valid for" twin.
    const bool countValid = pageCount != 0 && BigEndian(h, 24, 4) == BigEndian(h, 92, 4);
    if (countValid && quint64(f.size()) < quint64(pageCount) * pageSize)
        return false;
    return f.size() >= qint64(pageSize);
}

} // namespace

DatabaseFormat DetectFormat(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return DatabaseFormat::Missing;
    QFile f(path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        return DatabaseFormat::Unknown;
    const QByteArray head = f.read(20);
    if (head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return DatabaseFormat::SQLite;
    // Jet 3/4 and ACE files carry their signature at bytes 4 to 19.
    if (head.size() >= 20) {
        const QByteArray sig = head.mid(4, 16);
        if (sig == QByteArrayView("Standard Jet DB\0", 16) || sig == QByteArrayView("Standard ACE DB\0", 16))
            return DatabaseFormat::Access;
    }
    return DatabaseFormat::Unknown;
}

QString CheckDatabase(const QString &path)
{
    const QString name = DatabaseDisplayName(path);
    const DatabaseFormat format = DetectFormat(path);
    if (format == DatabaseFormat::Missing) {
        if (name == QString::fromUtf16(core::DatabaseFileName))
            return core::DatabaseMissingMessage();
        return u"File "_s + name + u" not found!"_s;
    }
    if (format != DatabaseFormat::SQLite && QFileInfo(path).isFile()) {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly) && (errno == EACCES || errno == EPERM))
            return DatabaseUnreadableMessage(name);
    }
    switch (format) {
    // An Access file is read through its SQLite cache (AccessImport), never as it is.
    case DatabaseFormat::Access:
    case DatabaseFormat::Missing:
    case DatabaseFormat::Unknown: return DatabaseDamagedMessage(name);
    case DatabaseFormat::SQLite: break;
    }
    if (!HeaderIsSound(path))
        return DatabaseDamagedMessage(name);
    QString error;
    sqlite::OpenFailure failure = sqlite::OpenFailure::None;
    const sqlite::Connection db = sqlite::Open(path, &error, &failure);
    if (!db) {
        if (failure == sqlite::OpenFailure::Busy)
            return DatabaseBusyMessage(name);
        if (failure == sqlite::OpenFailure::Unreadable)
            return DatabaseUnreadableMessage(name);
        return DatabaseDamagedMessage(name);
    }
    for (const sql::TableFields &t : sql::RequiredTables) {
        // Preparing fails on a missing table or field; the step reads the table's first
        // page, where a damaged file usually shows. Both wait for another program's lock.
        sqlite::Statement stmt(db, u"SELECT "_s + QString::fromLatin1(t.fields) + u" FROM "_s
                                       + QString::fromLatin1(t.table) + u" LIMIT 1"_s);
        if (stmt.IsValid())
            stmt.Step();
        if (stmt.Busy())
            return DatabaseBusyMessage(name);
        if (!stmt.IsValid() || !stmt.Error().isEmpty())
            return DatabaseDamagedMessage(name);
    }
    return {};
}

QString DatabaseDisplayName(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    if (fileName == QString::fromUtf16(core::DatabaseFileName))
        return fileName;
    return QDir::toNativeSeparators(path);
}

QString DatabaseDamagedMessage(const QString &name)
{
    return u"File "_s + name + u" is damaged or is not a Velmora database!"_s;
}

QString DatabaseBusyMessage(const QString &name, bool hebrewInterface)
{
    if (hebrewInterface)
        return u"הקובץ "_s + name + u" נמצא בשימוש של תוכנה אחרת"_s;
    return name + u" is in use by another program"_s;
}

QString DatabaseUnreadableMessage(const QString &name, bool hebrewInterface)
{
    if (hebrewInterface)
        return u"אין הרשאה לקרוא את הקובץ "_s + name;
    return name + u" cannot be read (permission denied)"_s;
}

} // namespace mavrelon::data
