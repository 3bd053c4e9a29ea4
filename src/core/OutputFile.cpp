/*
 * Gives both public writers one path to the disk. Each hands WriteWhole a callback that puts its
 * bytes into whichever device was opened, and WriteAll does the actual writing for both. An empty
 * string means success at every level, so the first reason found travels up unchanged, and
 * commit() is reached only after the callback has succeeded.
 */
#include "OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mavrelon::core {
namespace {

// Unbuffered, so that a short write shows in what write() returns: a buffered flush
// drops it silently, and closing would then succeed.
QString WriteAll(QFileDevice &file, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += n;
    }
    if (written == bytes.size())
        return {};
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // The device stopped taking bytes but reported no error, so the short write is put down to a
    // full disk.
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

// `write` writes the contents into the file it is given; empty when it succeeded.
template<typename Write>
QString WriteWhole(const QString &path, const Write &write)
{
    const QFileInfo info(path);
    // Renaming a temporary file over a device or pipe would replace it, so these are opened in
    // place. A directory also comes here and fails at open().
    if (info.exists() && !info.isFile()) {
        QFile device(path);
        if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return device.errorString();
        const QString error = write(device);
        if (!error.isEmpty())
            return error;
        device.close();
        // close() returns nothing, so its failure shows only in error().
        return device.error() == QFileDevice::NoError ? QString() : device.errorString();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const QString error = write(file);
    if (!error.isEmpty()) {
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

QString WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    return WriteWhole(path, [&bytes](QFileDevice &file) { return WriteAll(file, bytes); });
}

QString CopyWholeFile(const QString &path, QIODevice &source)
{
    return WriteWhole(path, [&source](QFileDevice &file) {
        constexpr qint64 Slice = 1 << 20;
        while (!source.atEnd()) {
            const QByteArray bytes = source.read(Slice);
            // Nothing read before the end counts as a failure; going on could loop forever.
            if (bytes.isEmpty())
                return source.errorString();
            if (const QString error = WriteAll(file, bytes); !error.isEmpty())
                return error;
        }
        return QString();
    });
}

QString CannotWriteMessage(const QString &path, const QString &reason)
{
    return u"cannot write "_s + path + u": "_s + reason;
}

} // namespace mavrelon::core
