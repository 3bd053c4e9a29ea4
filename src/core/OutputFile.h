#pragma once

#include <QByteArray>
#include <QString>

// Output files written whole or not at all.
namespace mavrelon::core {

// Writes `bytes` as the file `path`: under a temporary name beside it, renamed into place
// once every byte is written and the file is closed, so that a failure (a full disk, a
// folder without write permission) leaves no partial file and an existing one as it
// was. A path that is no regular file (a device such as /dev/full, a pipe) is written
// directly. Empty when written; otherwise the reason, as the system gives it.
QString WriteWholeFile(const QString &path, const QByteArray &bytes);

// "cannot write FILE: reason", the message of every output that fails.
QString CannotWriteMessage(const QString &path, const QString &reason);

} // namespace mavrelon::core
