#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite's C API, private to the data library.
namespace mavrelon::data::sqlite {

// A read-only connection, shared by every data source that names the same file.
using Connection = std::shared_ptr<sqlite3>;

// The connection for `path`, opened read-only on first use and kept for later calls.
// A file that has changed on disk since (size or time) is opened afresh. Null with
// `error` set when the file cannot be opened.
Connection Open(const QString &path, QString *error);

class Statement final
{
public:
    Statement(const Connection &db, const QString &sql);
    ~Statement();
    Q_DISABLE_COPY_MOVE(Statement)

    bool IsValid() const { return m_stmt != nullptr; }
    // Binds the values to the placeholders in order: text, whole numbers, doubles, blobs, Null.
    bool Bind(const QVariantList &values);
    // Advances to the next row: true with a row, false at the end or on an error
    // (then Error() is not empty).
    bool Step();
    int ColumnCount() const;
    QString ColumnName(int column) const;
    QVariant Value(int column) const;
    const QString &Error() const { return m_error; }

private:
    void SetError();

    Connection m_db;
    QByteArray m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    QString m_error;
};

} // namespace mavrelon::data::sqlite
