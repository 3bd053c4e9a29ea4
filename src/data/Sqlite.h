#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace mavrelon::data {
struct RawValue;
}

// A thin RAII layer over SQLite's C API, private to the data library.
namespace mavrelon::data::sqlite {

// A read-only connection, shared by every data source that names the same file.
using Connection = std::shared_ptr<sqlite3>;

// Why a file could not be opened.
enum class OpenFailure { None, Missing, Unreadable, Busy, Other };

// How long a query waits for another program's lock before it fails as busy.
inline constexpr int BusyTimeoutMs = 1500;

// The connection for `path`, opened read-only on first use and kept for later calls.
// A file that has changed on disk since (size or time) is opened afresh. Null with
// `error` (and `failure`) set when the file cannot be opened.
// Nothing is ever created beside the file: a database in rollback-journal mode is read
// under SQLite's ordinary shared lock (waiting BusyTimeoutMs for a writer); one in WAL
// mode is opened immutable, since a reader of a WAL database would create its -wal and
// -shm files. That is sound only while no -wal file exists (every committed change is
// then in the file itself); with one, another program is writing the database, and it
// is refused as busy.
Connection Open(const QString &path, QString *error, OpenFailure *failure = nullptr);
// A connection of its own to `path`, opened as Open opens one but kept by no cache: for
// reading on another thread while the cached one is in use.
Connection OpenAnother(const QString &path, QString *error);

class Statement final
{
public:
    Statement(const Connection &db, const QString &sql);
    ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    bool IsValid() const { return m_stmt != nullptr; }
    // Binds the values to the placeholders in order: text, whole numbers, doubles, blobs, Null.
    bool Bind(const QVariantList &values);
    // Back to before the first row, for the values to be bound anew.
    void Reset();
    // Advances to the next row: true with a row, false at the end or on an error
    // (then Error() is not empty).
    bool Step();
    int ColumnCount() const;
    QString ColumnName(int column) const;
    QVariant Value(int column) const;
    // The value as SQLite holds it, without a copy.
    RawValue Raw(int column) const;
    const QString &Error() const { return m_error; }
    // The last failure was another program's lock (after the busy timeout).
    bool Busy() const { return m_busy; }

private:
    void SetError(int rc);

    Connection m_db;
    QByteArray m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
    bool m_busy = false;
};

} // namespace mavrelon::data::sqlite
