#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Output files written whole or not at all.
namespace mavrelon::core {

// Writes `bytes` as the file `path`: under a temporary name beside it, renamed into place
// once every byte is written and the file is closed, so that a failure (a full disk, a
// folder without write permission) leaves no partial file and an existing one as it
// was. A path that is no regular file (a device such as /dev/full, a pipe) is written
// directly. Empty when written; otherwise the reason, as the system gives it.
QString WriteWholeFile(const QString &path, const QByteArray &bytes);

// The same with the bytes of `source` from where it stands to its end, copied a slice at
// a time, so that a large file is never held whole.
QString CopyWholeFile(const QString &path, QIODevice &source);

// "cannot write FILE: reason", the message of every output that fails.
QString CannotWriteMessage(const QString &path, const QString &reason);

} // namespace mavrelon::core
