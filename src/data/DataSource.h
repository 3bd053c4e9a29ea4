#pragma once

#include "data/Query.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace mavrelon::data {

// The materialized result of one query with one current row. Fields are addressed by
// name (the plain column name, "Name", "Point_To_Place", ...); a Null reads as a null
// QVariant.
class Recordset final
{
public:
    bool Eof() const;                        // no current row: empty, or moved past the last
    bool Bof() const;                        // empty, or moved before the first
    void MoveFirst();
    void MoveNext();
    void Move(qsizetype n);                  // n rows on from the current row
    QVariant Field(const QString &name) const;   // null QVariant without a current row
    bool HasField(const QString &name) const;
    // The column a field name addresses, for reading many rows without looking the name
    // up in each; -1 when there is none (Field(-1) is then null, as for an unknown name).
    int Column(const QString &name) const;
    QVariant Field(int column) const;
    // The same, lent rather than copied: valid until the record set is reset.
    const QVariant &FieldRef(int column) const;

    qsizetype RecordCount() const { return m_rows.size(); }
    qsizetype AbsolutePosition() const { return m_pos; }   // -1 before the first, RecordCount() past the last
    QVariant Value(qsizetype row, int column) const;
    const QStringList &FieldNames() const { return m_fields; }

    // The characters of the values of `column` as text, over every row: what a document
    // of them reserves, known without reading each row again. 0 for no such column.
    qsizetype TextSize(int column) const { return m_textSizes.value(column); }

    void Reset(QStringList fields, QVector<QVariantList> rows);
    // The same with TextSize of each column counted by the caller as it filled the rows.
    void Reset(QStringList fields, QVector<QVariantList> rows, QList<qsizetype> textSizes);

    // A value's length as text, as TextSize counts it.
    static qsizetype TextLength(const QVariant &value);

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    QList<qsizetype> m_textSizes;
    qsizetype m_pos = -1;
};

// The value of the named field of the current row as text; empty for Null or when
// there is no current row.
QString GetFieldText(const Recordset &rs, const QString &name);
QString GetFieldText(const Recordset &rs, int column);

// One value of a row as the database holds it, for a reader that passes rows on as they
// come instead of keeping them. `bytes` (Text as stored, Blob) lasts until the next row.
struct RawValue {
    enum class Kind { Null, Integer, Float, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView bytes;

    // The value as a data source's recordset holds it.
    QVariant ToVariant() const;
};

// Runs `query` on the database at `path` and calls `row` with the values of each row in
// column order. False with `error` set when the database or the query fails (as
// DataSource::Refresh words it); rows passed on before a failure are then a part only.
bool ForEachRow(const QString &path, const Query &query, const std::function<void(const QList<RawValue> &)> &row,
                QString *error);
// The same, with `columns` called with the column names before the first row.
bool ForEachRow(const QString &path, const Query &query, const std::function<void(const QStringList &)> &columns,
                const std::function<void(const QList<RawValue> &)> &row, QString *error);

// The rows of the sources query `query` as ForEachRow gives them, with its order found
// from the keys of `plan` (SourcesKeysQuery) and each row then read on its own, so that
// no passage is held by the sort. Where the keys cannot show that order to be the
// query's own (a tie in the order, a value that is not a whole number), the query itself.
bool ForEachSourceRow(const QString &path, const Query &query, const SourcesByKeys &plan,
                      const std::function<void(const QStringList &)> &columns,
                      const std::function<void(const QList<RawValue> &)> &row, QString *error);

// A data control: database path, record source, Refresh. Keeps its result and current
// row until the next Refresh.
class DataSource final
{
public:
    void SetDatabaseName(const QString &path) { m_databaseName = path; }
    const QString &DatabaseName() const { return m_databaseName; }
    void SetRecordSource(const Query &query) { m_recordSource = query; }
    const Query &RecordSource() const { return m_recordSource; }

    // Runs the record source; afterwards the first row is current, or there is none.
    // False (with an empty result and LastError()) when the database or the query fails.
    bool Refresh();
    const QString &LastError() const { return m_lastError; }

    Recordset &recordset() { return m_recordset; }
    const Recordset &recordset() const { return m_recordset; }

private:
    QString m_databaseName;
    Query m_recordSource;
    Recordset m_recordset;
    QString m_lastError;
};

} // namespace mavrelon::data
