#include "DataSource.h"

#include "Sqlite.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace mavrelon::data {

bool Recordset::Eof() const
{
    return m_rows.isEmpty() || m_pos >= m_rows.size();
}

bool Recordset::Bof() const
{
    return m_rows.isEmpty() || m_pos < 0;
}

void Recordset::MoveFirst()
{
    m_pos = m_rows.isEmpty() ? -1 : 0;
}

void Recordset::MoveNext()
{
    Move(1);
}

// Moving beyond either end stops just past it (Bof or Eof), so a later Move back
// lands on a row again.
void Recordset::Move(qsizetype n)
{
    if (m_rows.isEmpty())
        return;
    m_pos = qBound(qsizetype(-1), m_pos + n, m_rows.size());
}

// Field names compare without regard to case, as in the original engine; the first
// column of that name wins.
static int ColumnOf(const QStringList &fields, const QString &name)
{
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Recordset::Field(const QString &name) const
{
    if (Bof() || Eof())
        return {};
    const int column = ColumnOf(m_fields, name);
    return column < 0 ? QVariant() : m_rows.at(m_pos).value(column);
}

bool Recordset::HasField(const QString &name) const
{
    return ColumnOf(m_fields, name) >= 0;
}

int Recordset::Column(const QString &name) const
{
    return ColumnOf(m_fields, name);
}

QVariant Recordset::Field(int column) const
{
    if (Bof() || Eof())
        return {};
    return m_rows.at(m_pos).value(column);
}

const QVariant &Recordset::FieldRef(int column) const
{
    static const QVariant null;
    if (Bof() || Eof())
        return null;
    const QVariantList &row = m_rows.at(m_pos);
    return column >= 0 && column < row.size() ? row.at(column) : null;
}

QVariant Recordset::Value(qsizetype row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(column);
}

qsizetype Recordset::TextLength(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return static_cast<const QString *>(value.constData())->size();
    return value.isNull() ? 0 : value.toString().size();
}

void Recordset::Reset(QStringList fields, QVector<QVariantList> rows)
{
    QList<qsizetype> sizes(fields.size(), 0);
    for (const QVariantList &row : std::as_const(rows)) {
        for (qsizetype c = 0; c < row.size() && c < sizes.size(); ++c)
            sizes[c] += TextLength(row.at(c));
    }
    Reset(std::move(fields), std::move(rows), std::move(sizes));
}

void Recordset::Reset(QStringList fields, QVector<QVariantList> rows, QList<qsizetype> textSizes)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_textSizes = std::move(textSizes);
    m_pos = m_rows.isEmpty() ? -1 : 0;
}

QString GetFieldText(const Recordset &rs, const QString &name)
{
    return GetFieldText(rs, rs.Column(name));
}

QString GetFieldText(const Recordset &rs, int column)
{
    const QVariant v = rs.Field(column);
    return v.isNull() ? QString() : v.toString();
}

QVariant RawValue::ToVariant() const
{
    switch (kind) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return QVariant(qlonglong(integer));
    case Kind::Float:
        return QVariant(real);
    case Kind::Text:
        return QVariant(DecodeUtf8(bytes));
    case Kind::Blob:
        return QVariant(bytes.toByteArray());
    }
    return {};
}

namespace {

QStringList ColumnNames(const sqlite::Statement &stmt)
{
    QStringList names;
    for (int c = 0; c < stmt.ColumnCount(); ++c)
        names.append(stmt.ColumnName(c));
    return names;
}

} // namespace

bool ForEachRow(const QString &path, const Query &query, const std::function<void(const QList<RawValue> &)> &row,
                QString *error)
{
    return ForEachRow(path, query, nullptr, row, error);
}

bool ForEachRow(const QString &path, const Query &query, const std::function<void(const QStringList &)> &columns,
                const std::function<void(const QList<RawValue> &)> &row, QString *error)
{
    error->clear();
    if (query.isEmpty()) {
        *error = u"no record source"_s;
        return false;
    }
    const sqlite::Connection db = sqlite::Open(path, error);
    if (!db)
        return false;
    sqlite::Statement stmt(db, query.sql);
    if (!stmt.IsValid() || !stmt.Bind(query.params)) {
        *error = stmt.Error();
        return false;
    }
    if (columns)
        columns(ColumnNames(stmt));
    QList<RawValue> values(stmt.ColumnCount());
    while (stmt.Step()) {
        for (int c = 0; c < int(values.size()); ++c)
            values[c] = stmt.Raw(c);
        row(values);
    }
    *error = stmt.Error();
    return error->isEmpty();
}

namespace {

// A row of the keys: its card's and book's rowids and its place in the order.
struct Key final {
    qint64 card = 0;
    qint64 book = 0;
    bool ordered = false;  // the order's value is a number, not Null
    qint64 order = 0;
    qint64 num = 0;
};

// The order of the query: Null first, then the number, then the card's.
bool Before(const Key &a, const Key &b)
{
    if (a.ordered != b.ordered)
        return b.ordered;
    if (a.order != b.order)
        return a.order < b.order;
    return a.num < b.num;
}

// The keys `stmt` gives, in its order, or false where they cannot show it: a value of the
// order that is not a whole number (whose comparison may depend on a collation).
bool ReadKeys(sqlite::Statement &stmt, const QVariantList &params, std::vector<Key> &out)
{
    if (!stmt.IsValid() || !stmt.Bind(params))
        return false;
    while (stmt.Step()) {
        const RawValue card = stmt.Raw(0), book = stmt.Raw(1), order = stmt.Raw(2), num = stmt.Raw(3);
        using Kind = RawValue::Kind;
        if (card.kind != Kind::Integer || book.kind != Kind::Integer || num.kind != Kind::Integer
            || (order.kind != Kind::Integer && order.kind != Kind::Null))
            return false;
        out.push_back(Key{card.integer, book.integer, order.kind == Kind::Integer, order.integer, num.integer});
    }
    return stmt.Error().isEmpty();
}

// Slices the keys are read in at once: the cards' pages are read one at a time, and each
// slice reads the names' rows again.
constexpr int KeySlices = 4;

// The keys of the query read in slices, each on a connection and thread of its own, and
// merged in its order; false where a slice could not be read. `db` holds the file's read
// lock meanwhile, so every connection reads the same file.
bool ReadKeySlices(const QString &path, const sqlite::Connection &db, const SourcesByKeys &plan,
                   std::vector<Key> &out)
{
    const auto params = [&plan](int slice) {
        QVariantList values = plan.sliceKeys.params;
        values.insert(plan.sliceAt, KeySlices);
        values.insert(plan.sliceAt + 1, slice);
        return values;
    };
    std::array<std::vector<Key>, KeySlices> slices;
    std::array<bool, KeySlices> read{};
    std::vector<std::thread> threads;
    for (int k = 1; k < KeySlices; ++k) {
        threads.emplace_back([&, k] {
            QString error;
            const sqlite::Connection own = sqlite::OpenAnother(path, &error);
            if (!own)
                return;
            sqlite::Statement stmt(own, plan.sliceKeys.sql);
            read[k] = ReadKeys(stmt, params(k), slices[k]);
        });
    }
    {
        sqlite::Statement stmt(db, plan.sliceKeys.sql);
        read[0] = ReadKeys(stmt, params(0), slices[0]);
    }
    for (std::thread &t : threads)
        t.join();
    if (std::find(read.cbegin(), read.cend(), false) != read.cend())
        return false;
    for (const std::vector<Key> &slice : slices) {
        const auto middle = out.insert(out.end(), slice.cbegin(), slice.cend());
        std::inplace_merge(out.begin(), middle, out.end(), Before);
    }
    return true;
}

// The rowids of each row's card and book, in the order of the query, or false where they
// cannot show it: see ReadKeys, or two rows the order does not tell apart.
bool SortedKeys(const QString &path, const sqlite::Connection &db, const SourcesByKeys &plan,
                std::vector<std::pair<qint64, qint64>> &out)
{
    std::vector<Key> keys;
    if (plan.sliceKeys.isEmpty() || !ReadKeySlices(path, db, plan, keys)) {
        keys.clear();
        sqlite::Statement stmt(db, plan.keys.sql);
        if (!ReadKeys(stmt, plan.keys.params, keys))
            return false;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!Before(keys[i - 1], keys[i]))
            return false;
    }
    out.reserve(keys.size());
    for (const Key &key : keys)
        out.emplace_back(key.card, key.book);
    return true;
}

} // namespace

bool ForEachSourceRow(const QString &path, const Query &query, const SourcesByKeys &plan,
                      const std::function<void(const QStringList &)> &columns,
                      const std::function<void(const QList<RawValue> &)> &row, QString *error)
{
    error->clear();
    if (query.isEmpty() || plan.keys.isEmpty())
        return ForEachRow(path, query, columns, row, error);
    const sqlite::Connection db = sqlite::Open(path, error);
    if (!db)
        return false;
    // One read transaction for the keys and every row, held by a statement left part-way:
    // each statement on its own would take the file's lock and check the file anew.
    sqlite::Statement hold(db, u"SELECT 1 FROM sqlite_master"_s);
    hold.Step();
    std::vector<std::pair<qint64, qint64>> keys;
    if (!SortedKeys(path, db, plan, keys))
        return ForEachRow(path, query, columns, row, error);
    sqlite::Statement stmt(db, plan.row);
    if (!stmt.IsValid())
        return ForEachRow(path, query, columns, row, error);
    if (columns)
        columns(ColumnNames(stmt));
    QList<RawValue> values(stmt.ColumnCount());
    for (const auto &[card, book] : keys) {
        stmt.Reset();
        if (!stmt.Bind({card, book})) {
            *error = stmt.Error();
            return false;
        }
        if (!stmt.Step()) {
            // Read-only here, but another program may change the file meanwhile.
            *error = stmt.Error().isEmpty() ? u"the database changed while the sources were read"_s : stmt.Error();
            return false;
        }
        for (int c = 0; c < int(values.size()); ++c)
            values[c] = stmt.Raw(c);
        row(values);
    }
    return true;
}

bool DataSource::Refresh()
{
    m_recordset.Reset({}, {}, {});
    m_lastError.clear();
    if (m_recordSource.isEmpty()) {
        m_lastError = u"no record source"_s;
        return false;
    }
    const sqlite::Connection db = sqlite::Open(m_databaseName, &m_lastError);
    if (!db)
        return false;

    sqlite::Statement stmt(db, m_recordSource.sql);
    if (!stmt.IsValid() || !stmt.Bind(m_recordSource.params)) {
        m_lastError = stmt.Error();
        return false;
    }
    QStringList fields;
    for (int c = 0; c < stmt.ColumnCount(); ++c)
        fields.append(stmt.ColumnName(c));
    QVector<QVariantList> rows;
    QList<qsizetype> sizes(fields.size(), 0);
    while (stmt.Step()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int c = 0; c < int(fields.size()); ++c) {
            row.append(stmt.Value(c));
            sizes[c] += Recordset::TextLength(row.constLast());
        }
        rows.append(std::move(row));
    }
    if (!stmt.Error().isEmpty()) {
        // A query that fails part way (a damaged page) leaves no half result behind.
        m_lastError = stmt.Error();
        return false;
    }
    m_recordset.Reset(std::move(fields), std::move(rows), std::move(sizes));
    return true;
}

} // namespace mavrelon::data
