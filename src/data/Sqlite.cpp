#include "Sqlite.h"

#include "DataSource.h"
#include "Utf8.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QMutexLocker>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace mavrelon::data::sqlite {
namespace {

struct CachedConnection {
    Connection db;
    qint64 size = -1;
    QDateTime modified;
};

// Recursive: replacing a cached connection can close the old one, which takes the lock.
QRecursiveMutex &CacheMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

QHash<QString, CachedConnection> &Cache()
{
    static QHash<QString, CachedConnection> cache;
    return cache;
}

// Prepared statements kept for their connection's next use of the same text: a look-up
// sends the same three statements every time. A statement in use is taken out, so two
// at once never share one.
QHash<sqlite3 *, QMultiHash<QByteArray, sqlite3_stmt *>> &Prepared()
{
    // Never destroyed: the connection cache closes its connections at exit, after
    // statics made later than it are gone.
    static auto *prepared = new QHash<sqlite3 *, QMultiHash<QByteArray, sqlite3_stmt *>>;
    return *prepared;
}

void CloseConnection(sqlite3 *db)
{
    {
        QMutexLocker lock(&CacheMutex());
        for (sqlite3_stmt *stmt : Prepared().take(db))
            sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
}

QString ErrorText(sqlite3 *db, int rc)
{
    if (db)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

} // namespace

namespace {

bool IsWalMode(const QByteArray &header)
{
    // Bytes 18 and 19 are the write and read versions: 1 rollback journal, 2 WAL.
    return header.size() >= 20 && (quint8(header.at(18)) == 2 || quint8(header.at(19)) == 2);
}

} // namespace

namespace {

// Before SQLite's first use: its count of the memory in use takes one lock for every
// allocation of every connection, and the keys are read on several at once. Nothing
// here asks for the count or sets a heap limit.
void Configure()
{
    static const int done = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(done);
}

Connection OpenFile(const QString &path, QString *error, OpenFailure *failure, bool keep)
{
    Configure();
    const auto fail = [&](OpenFailure why, const QString &text) {
        if (error)
            *error = text;
        if (failure)
            *failure = why;
        return Connection();
    };
    if (failure)
        *failure = OpenFailure::None;
    const QFileInfo info(path);
    const QString key = info.absoluteFilePath();
    if (!info.isFile())
        return fail(OpenFailure::Missing, u"no such file: "_s + key);
    // Only the cache compares the file's size and time (the time is read in local time,
    // which other threads would wait on).
    const qint64 size = keep ? info.size() : -1;
    const QDateTime modified = keep ? info.lastModified() : QDateTime();

    QMutexLocker lock(&CacheMutex());
    if (keep) {
        auto it = Cache().find(key);
        if (it != Cache().end() && it->size == size && it->modified == modified)
            return it->db;
    } else {
        lock.unlock();
    }

    QFile file(key);
    if (!file.open(QIODevice::ReadOnly)) {
        const bool denied = file.error() == QFileDevice::PermissionsError || errno == EACCES || errno == EPERM;
        return fail(denied ? OpenFailure::Unreadable : OpenFailure::Other, file.errorString());
    }
    const bool wal = IsWalMode(file.read(100));
    file.close();
    if (wal && QFileInfo::exists(key + u"-wal"_s))
        return fail(OpenFailure::Busy, u"the database is in WAL mode and its -wal file is in use"_s);

    // A URI of the absolute path, percent-encoded, so that no character of the path is
    // read as a parameter.
    const QByteArray uri = "file:" + QUrl::toPercentEncoding(key, "/") + (wal ? "?mode=ro&immutable=1" : "?mode=ro");
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Connection db(raw, CloseConnection);
    if (rc != SQLITE_OK)
        return fail((rc & 0xFF) == SQLITE_BUSY ? OpenFailure::Busy : OpenFailure::Other, ErrorText(raw, rc));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, BusyTimeoutMs);
    if (keep)
        Cache().insert(key, CachedConnection{db, size, modified});
    return db;
}

} // namespace

Connection Open(const QString &path, QString *error, OpenFailure *failure)
{
    return OpenFile(path, error, failure, true);
}

Connection OpenAnother(const QString &path, QString *error)
{
    return OpenFile(path, error, nullptr, false);
}

Statement::Statement(const Connection &db, const QString &sql)
    : m_db(db)
{
    if (!m_db) {
        m_error = u"no database"_s;
        return;
    }
    m_sql = sql.toUtf8();
    {
        QMutexLocker lock(&CacheMutex());
        auto &prepared = Prepared()[m_db.get()];
        const auto it = prepared.find(m_sql);
        if (it != prepared.end()) {
            m_stmt = it.value();
            prepared.erase(it);
            return;
        }
    }
    const int rc = sqlite3_prepare_v3(m_db.get(), m_sql.constData(), int(m_sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        SetError(rc);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    } else if (!m_stmt) {
        m_error = u"empty statement"_s;
    }
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    QMutexLocker lock(&CacheMutex());
    auto &prepared = Prepared()[m_db.get()];
    if (prepared.size() < 32)
        prepared.insert(m_sql, m_stmt);
    else
        sqlite3_finalize(m_stmt);
}

void Statement::SetError(int rc)
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db.get()));
    m_busy = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

bool Statement::Bind(const QVariantList &values)
{
    if (!m_stmt)
        return false;
    if (values.size() != sqlite3_bind_parameter_count(m_stmt)) {
        m_error = u"wrong number of parameters"_s;
        return false;
    }
    for (int i = 0; i < int(values.size()); ++i) {
        const QVariant &v = values.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(m_stmt, index);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, index);
                break;
            }
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            SetError(rc);
            return false;
        }
    }
    return true;
}

void Statement::Reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
    m_error.clear();
    m_busy = false;
}

bool Statement::Step()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        SetError(rc);
    return false;
}

int Statement::ColumnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::ColumnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Statement::Value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const void *data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char *>(data), size));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        const int size = sqlite3_column_bytes(m_stmt, column);
        // The decoder reserves a UTF-16 unit for every byte, twice what Hebrew text needs;
        // a result set keeps its texts, so the spare room is given back (in place).
        QString value = DecodeUtf8(QByteArrayView(text, size));
        if (value.capacity() - value.size() > 64)
            value.squeeze();
        return QVariant(std::move(value));
    }
    }
}

RawValue Statement::Raw(int column) const
{
    RawValue v;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        v.kind = RawValue::Kind::Integer;
        v.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        v.kind = RawValue::Kind::Float;
        v.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_BLOB: {
        v.kind = RawValue::Kind::Blob;
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        v.bytes = QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
        break;
    }
    case SQLITE_NULL:
        break;
    default: {
        v.kind = RawValue::Kind::Text;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        v.bytes = QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
        break;
    }
    }
    return v;
}

} // namespace mavrelon::data::sqlite
