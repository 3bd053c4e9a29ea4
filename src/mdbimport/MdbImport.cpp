/*
 * Copies tables of an Access database into a new SQLite file. ImportAccessFile runs one Importer:
 * Run opens the source with libmdb, Choose picks the tables, and CopyTable creates each one and
 * passes its rows through BindValue into a prepared INSERT. Everything goes into a temporary file,
 * which takes the output name only after commit, close and sync. A step that fails leaves its
 * message in m_error and returns a result code, and Run hands both to the caller. libmdb keeps the
 * current page, row and bind size in its handle, so a row must be bound before the next one is
 * fetched.
 */
#include "MdbImport.h"

#include "core/Codec1255.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

// mdbtools.h wraps glib in extern "C"; glib must come first in C++.
#include <glib.h>
#include <mdbtools.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mavrelon::mdbimport {
namespace {

// A memo longer than this is taken for a damaged length field.
constexpr quint32 MaxMemoBytes = 64u << 20;
// libmdb copies a whole in-row OLE value into the bound buffer in one piece.
constexpr size_t OleBufferSize = MDB_BIND_SIZE * 64 + MDB_PGSIZE;

// These fields are the required ones, not the full list: CopyTable also copies further columns of
// the table, under their own names.
struct VelmoraTable {
    const char16_t *name;
    // Book fills all seven places and so has no null at its end; loops must go by the array's
    // size, not by a terminator.
    std::array<const char16_t *, 7> fields;   // null-terminated when shorter
};
// The tables and fields the queries read, in the spelling they use; Access matches
// names regardless of case, so the file's own spelling may differ.
constexpr std::array<VelmoraTable, 5> VelmoraTables = {{
    {u"Name", {u"Name", u"Type", u"Family_Num", u"Name_E"}},
    {u"Family", {u"Type", u"Family_Num", u"Description"}},
    {u"NameCard", {u"Name", u"Type", u"Card_Num"}},
    {u"Card", {u"Num", u"Book_Num", u"Point_To_Place", u"File_Name", u"Text"}},
    {u"Book", {u"Num", u"Name", u"Author", u"SugSefer", u"EzorSefer", u"Bibliographic", u"IndexCounter"}},
}};

// The sample database's indexes (text without regard to the case of Latin letters, as
// the queries compare it), and one on each key that is an INTEGER PRIMARY KEY there.
constexpr std::array<const char *, 13> VelmoraIndexes = {
    "CREATE INDEX Name_Type_Name ON Name (Type COLLATE NOCASE, Name COLLATE NOCASE, Name_E COLLATE NOCASE)",
    "CREATE INDEX Name_Type_Family ON Name (Type COLLATE NOCASE, Family_Num COLLATE NOCASE)",
    "CREATE INDEX Name_Type_NameE ON Name (Type COLLATE NOCASE, Name_E COLLATE NOCASE)",
    "CREATE INDEX Family_Type_Family ON Family (Type COLLATE NOCASE, Family_Num COLLATE NOCASE)",
    "CREATE INDEX Book_Num ON Book (Num)",
    "CREATE INDEX Book_IndexCounter ON Book (IndexCounter)",
    "CREATE INDEX Book_SugSefer ON Book (SugSefer COLLATE NOCASE)",
    "CREATE INDEX Book_EzorSefer ON Book (EzorSefer COLLATE NOCASE)",
    "CREATE INDEX Card_Num ON Card (Num)",
    "CREATE INDEX Card_Book ON Card (Book_Num)",
    "CREATE INDEX NameCard_Type_Name ON NameCard (Type COLLATE NOCASE, Name COLLATE NOCASE)",
    "CREATE INDEX NameCard_Card ON NameCard (Card_Num)",
    "ANALYZE",
};

// unique_ptr calls a deleter only for a non-null pointer, so a failed open or read needs no
// special case in these four.
struct MdbCloser {
    void operator()(MdbHandle *mdb) const { mdb_close(mdb); }
};
struct TableCloser {
    void operator()(MdbTableDef *table) const { mdb_free_tabledef(table); }
};
// sqlite3_close refuses while a prepared statement is still alive. CopyTable's Statement is gone
// by the time it returns, so the database can really close.
struct SqliteCloser {
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Doubles inner quotes so that a name taken from the file can stand in SQL whatever it contains:
// a"b becomes "a""b".
QString Quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(u'"', u"\"\""_s);
    return u'"' + q + u'"';
}

// The declared type sets the column's affinity in SQLite, so it has to fit what BindValue binds:
// yes/no as 0 or 1, money as REAL, dates as text. A type without a case gets BLOB, since its raw
// bytes are bound.
const char *SqlType(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL:
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
    case MDB_COMPLEX: return "INTEGER";
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return "REAL";
    case MDB_DATETIME:
    case MDB_TEXT:
    case MDB_MEMO:
    case MDB_REPID: return "TEXT";
    default: return "BLOB";
    }
}

// The bytes a fixed-size value needs in the row.
int FixedSize(int mdbType)
{
    // Zero means that no minimum applies, and BindValue then skips its length check.
    switch (mdbType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_COMPLEX:
    case MDB_FLOAT: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

// Builds the value from the highest byte down, so neither the host's byte order nor alignment
// matters: the bytes 34 12 give 0x1234. At most 8 bytes fit, and the caller must have checked that
// they are there.
quint64 LittleEndian(const unsigned char *p, int size)
{
    quint64 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// memcpy carries the bit pattern over unchanged; a cast would convert the number, and a pointer
// cast would break the aliasing rules.
double DoubleAt(const unsigned char *p)
{
    const quint64 bits = LittleEndian(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// State of a single import. Run sets m_rawJet3 and m_mdb before Choose, and m_db before CopyTable;
// the helpers use these members without checking them.
class Importer
{
public:
    Importer(const ImportOptions &options) : m_options(options) {}

    ImportResult Run(const QString &in, const QString &out, QString *error);

private:
    // The entry belongs to the catalog held by m_mdb, so a Source must not outlive that handle. An
    // empty columnNames means that no field is renamed or required.
    struct Source {
        MdbCatalogEntry *entry = nullptr;
        QString name;      // as written into the SQLite file
        QStringList columnNames;
    };
    struct Column {
        MdbColumn *col = nullptr;
        int type = 0;
        std::vector<char> oleBuffer;
    };

    // Stores the message and returns the code unchanged, so that a failing step can do both in its
    // return statement.
    ImportResult Fail(ImportResult result, const QString &message)
    {
        m_error = message;
        return result;
    }
    QString Text(const char *utf8) const { return Text(utf8, qsizetype(std::strlen(utf8))); }
    QString Text(const char *utf8, qsizetype size) const;
    ImportResult Choose(QList<Source> &sources);
    ImportResult CopyTable(const Source &source);
    bool Exec(const QString &sql);
    bool BindValue(sqlite3_stmt *stmt, int index, Column &c, const std::vector<signed char> &nulls);
    std::vector<signed char> RowNulls(MdbTableDef *table);

    ImportOptions m_options;
    bool m_rawJet3 = false;   // Jet 3 text comes as bytes (each one a Latin-1 character)
    std::unique_ptr<MdbHandle, MdbCloser> m_mdb;
    std::unique_ptr<sqlite3, SqliteCloser> m_db;
    QString m_error;
    QByteArray m_scratch;
};

// For raw Jet 3 text, libmdb has turned each byte into the Latin-1 character of the same number,
// so narrowing a character gives the byte back. Byte 0xE9 arrives as U+00E9, is narrowed to 0xE9
// and is then decoded as yod.
QString Importer::Text(const char *utf8, qsizetype size) const
{
    const QString s = QString::fromUtf8(utf8, size);
    if (!m_rawJet3)
        return s;
    QByteArray bytes(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        bytes[i] = char(s.at(i).unicode());
    return core::cp1255::Decode(bytes);
}

// Runs one or more statements separated by semicolons. On failure m_error gets SQLite's message
// and the SQL, while the caller decides which result code fits. The message is SQLite's memory and
// has to go back through sqlite3_free, which accepts null.
bool Importer::Exec(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = QString::fromUtf8(message ? message : "SQLite error") + u": "_s + sql;
    sqlite3_free(message);
    return false;
}

// Which tables to copy, under which names; the Velmora set also renames the known fields.
ImportResult Importer::Choose(QList<Source> &sources)
{
    MdbHandle *mdb = m_mdb.get();
    // libmdb reads the catalog as the table on page 2 and walks its usage map unchecked;
    // a damaged file can leave it without one. Read that table first as libmdb will.
    MdbCatalogEntry catalog{};
    catalog.mdb = mdb;
    catalog.object_type = MDB_TABLE;
    catalog.table_pg = 2;
    std::strcpy(catalog.object_name, "MSysObjects");
    const std::unique_ptr<MdbTableDef, TableCloser> catalogTable(mdb_read_table(&catalog));
    if (!catalogTable || !catalogTable->usage_map || catalogTable->map_sz == 0)
        return Fail(ImportResult::Unreadable, u"cannot read the catalog"_s);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return Fail(ImportResult::Unreadable, u"cannot read the catalog"_s);
    QList<Source> user;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        // Table names go through Text like the data, so a Jet 3 name is decoded before it is
        // compared or written.
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            user.append({entry, Text(entry->object_name), {}});
    }
    if (m_options.tables == TableSet::All) {
        sources = user;
        return ImportResult::Done;
    }
    for (const VelmoraTable &t : VelmoraTables) {
        const QString name = QString::fromUtf16(t.name);
        auto it = std::find_if(user.begin(), user.end(), [&name](const Source &s) {
            return s.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (it == user.end())
            return Fail(ImportResult::NotVelmora, u"no table "_s + name);
        // The copy keeps libmdb's entry but takes the listed spelling, so a table stored as
        // namecard is created as NameCard.
        Source s = *it;
        s.name = name;
        for (const char16_t *f : t.fields) {
            if (f)
                s.columnNames.append(QString::fromUtf16(f));
        }
        sources.append(s);
    }
    return ImportResult::Done;
}

// Null or not for every column of the row just fetched. Only needed for a text of
// length zero: libmdb reports an empty text and a Null alike.
std::vector<signed char> Importer::RowNulls(MdbTableDef *table)
{
    // -1 stands for not known, 0 for a value that is present and 1 for Null. BindValue takes only
    // 0 as proof of an empty text, so a row that can't be examined falls back to Null.
    std::vector<signed char> nulls(table->num_cols, -1);
    MdbHandle *mdb = m_mdb.get();
    int start = 0;
    size_t size = 0;
    // The fetch has already moved cur_row past the row it delivered, hence the minus one; zero
    // means that no row was fetched.
    if (table->cur_row == 0 || mdb_find_row(mdb, int(table->cur_row - 1), &start, &size) != 0 || size == 0)
        return nulls;
    std::vector<MdbField> fields(table->num_cols);
    // The mask keeps the low 13 bits of start, which give the row's offset in the page. A negative
    // count skips the loop below and leaves every entry at -1.
    const int n = mdb_crack_row(table, start & 0x1fff, size, fields.data());
    for (int i = 0; i < n && i < int(table->num_cols); ++i) {
        const int c = fields[size_t(i)].colnum;
        if (c >= 0 && c < int(table->num_cols))
            nulls[size_t(c)] = fields[size_t(i)].is_null ? 1 : 0;
    }
    return nulls;
}

// Converts one value of the current row and binds it to parameter index, which counts from 1. The
// bytes are read from libmdb's page buffer at the place the last fetch noted in the column.
// Returns false with m_error set when the place or size can't be right, and the import then stops.
bool Importer::BindValue(sqlite3_stmt *stmt, int index, Column &c, const std::vector<signed char> &nulls)
{
    MdbHandle *mdb = m_mdb.get();
    MdbColumn *col = c.col;
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    // This must come before the checks below: the value has no bytes of its own, and its length
    // only serves as a flag.
    if (c.type == MDB_BOOL) {
        // A yes/no value lives in the row's null mask: a clear bit is "yes".
        sqlite3_bind_int(stmt, index, len ? 0 : 1);
        return true;
    }
    // Position and length derive from the file's contents, so they are held against the page size
    // before a pointer is formed from them.
    const bool inRow = start >= 0 && len >= 0 && start + len <= int(mdb->fmt->pg_size);
    if (!inRow) {
        m_error = u"a value lies outside its page"_s;
        return false;
    }
    if (len == 0) {
        if (c.type == MDB_TEXT && nulls.at(size_t(index - 1)) == 0)
            sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
        else
            sqlite3_bind_null(stmt, index);
        return true;
    }
    const unsigned char *p = mdb->pg_buf + start;
    // An MDB_DOUBLE of 4 bytes is refused here, since DoubleAt would read 4 bytes beyond it. A
    // value longer than needed passes.
    if (const int need = FixedSize(c.type); need > 0 && len < need) {
        m_error = u"a value is shorter than its type"_s;
        return false;
    }
    switch (c.type) {
    case MDB_BYTE: sqlite3_bind_int(stmt, index, p[0]); break;
    // The cast brings the sign back: the bytes FF FF give 65535, which becomes -1.
    case MDB_INT: sqlite3_bind_int(stmt, index, qint16(LittleEndian(p, 2))); break;
    case MDB_LONGINT:
    case MDB_COMPLEX: sqlite3_bind_int(stmt, index, qint32(LittleEndian(p, 4))); break;
    case MDB_FLOAT: {
        const quint32 bits = quint32(LittleEndian(p, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        sqlite3_bind_double(stmt, index, f);
        break;
    }
    case MDB_DOUBLE: sqlite3_bind_double(stmt, index, DoubleAt(p)); break;
    // Money is stored as a whole number of ten-thousandths: 125000 becomes 12.5. Amounts too large
    // for a double's 53 bits lose their last digits.
    case MDB_MONEY: sqlite3_bind_double(stmt, index, double(qint64(LittleEndian(p, 8))) / 10000.0); break;
    case MDB_DATETIME: {
        const QString iso = IsoDateTime(DoubleAt(p));
        // A date outside the supported years becomes NULL and doesn't stop the import.
        if (iso.isEmpty()) {
            sqlite3_bind_null(stmt, index);
        } else {
            const QByteArray utf8 = iso.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is
            // gone before the row is stepped.
            sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    case MDB_NUMERIC: {
        char *text = mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec);
        sqlite3_bind_double(stmt, index, text ? std::strtod(text, nullptr) : 0.0);
        g_free(text);
        break;
    }
    case MDB_REPID: {
        char *text = mdb_uuid_to_string(mdb->pg_buf, start);
        sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT);
        g_free(text);
        break;
    }
    case MDB_TEXT:
    case MDB_MEMO: {
        size_t bindSize = mdb->bind_size;
        if (c.type == MDB_MEMO) {
            // Too short for the memo header that is read next; it counts as an empty text, not as
            // Null.
            if (len < MDB_MEMO_OVERHEAD) {
                sqlite3_bind_text(stmt, index, "", 0, SQLITE_STATIC);
                break;
            }
            // libmdb writes the whole value into one buffer of the bind size: make it
            // big enough for the longest UTF-8 form of this memo.
            const quint32 memoBytes = quint32(LittleEndian(p, 4)) & 0x3FFFFFFF;
            // This also bounds the buffer requested below, to three times 64 MiB plus 16 bytes.
            if (memoBytes > MaxMemoBytes) {
                m_error = u"a memo value claims %1 bytes"_s.arg(memoBytes);
                return false;
            }
            // No source byte yields more than 3 bytes of UTF-8. A memo of 22000 bytes asks for
            // 66016; a short one keeps the normal size.
            mdb_set_bind_size(mdb, std::max<size_t>(bindSize, size_t(memoBytes) * 3 + 16));
        }
        char *text = mdb_col_to_string(mdb, mdb->pg_buf, start, c.type, len);
        // The usual size goes back before any exit from this case, so one long memo doesn't
        // enlarge the buffers of later texts.
        mdb_set_bind_size(mdb, bindSize);
        if (!text) {
            sqlite3_bind_null(stmt, index);
            break;
        }
        // Other text is already UTF-8, because Run set MDB_ICONV so, and can be bound as it is.
        if (m_rawJet3) {
            m_scratch = Text(text).toUtf8();
            sqlite3_bind_text(stmt, index, m_scratch.constData(), int(m_scratch.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_text(stmt, index, text, -1, SQLITE_TRANSIENT);
        }
        g_free(text);
        break;
    }
    // Reads the value through the buffer that CopyTable bound to this column. The result is from
    // malloc, so std::free releases it, not g_free. A null pointer is bound as NULL.
    case MDB_OLE: {
        size_t size = 0;
        void *data = mdb_ole_read_full(mdb, col, &size);
        sqlite3_bind_blob64(stmt, index, data, size, SQLITE_TRANSIENT);
        std::free(data);
        break;
    }
    default: sqlite3_bind_blob(stmt, index, p, len, SQLITE_TRANSIENT); break;
    }
    return true;
}

// Creates one table and copies its rows. An early return undoes nothing here; it relies on Run to
// delete the whole temporary file.
ImportResult Importer::CopyTable(const Source &source)
{
    std::unique_ptr<MdbTableDef, TableCloser> table(mdb_read_table(source.entry));
    if (!table || !mdb_read_columns(table.get()))
        return Fail(ImportResult::Unreadable, u"cannot read the table "_s + source.name);
    // libmdb walks a table's pages through its usage map and reads it unchecked: a
    // damaged file can leave the table without one.
    if (!table->usage_map || table->map_sz == 0)
        return Fail(ImportResult::Unreadable, u"the table "_s + source.name + u" has no page map"_s);
    const int columnCount = int(table->num_cols);
    if (columnCount <= 0 || columnCount > MDB_MAX_COLS)
        return Fail(ImportResult::Unreadable, u"the table "_s + source.name + u" has no columns"_s);

    std::vector<Column> columns(static_cast<size_t>(columnCount));
    QStringList names;
    QStringList definitions;
    for (int i = 0; i < columnCount; ++i) {
        Column &c = columns[size_t(i)];
        c.col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        c.type = c.col->col_type;
        QString name = Text(c.col->name);
        // A column stored as FAMILY_NUM takes the listed spelling Family_Num; one that matches no
        // listed name keeps its own.
        for (const QString &known : source.columnNames) {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                name = known;
        }
        names.append(name);
        definitions.append(Quoted(name) + u' ' + QString::fromLatin1(SqlType(c.type)));
        if (c.type == MDB_OLE) {
            // The buffer gets its final size before the bind because libmdb keeps the pointer.
            // libmdb counts bound columns from 1.
            c.oleBuffer.resize(OleBufferSize);
            mdb_bind_column(table.get(), i + 1, c.oleBuffer.data(), nullptr);
        }
    }
    // contains() compares exactly, which works because the loop above has already put matching
    // names into the listed spelling.
    for (const QString &required : source.columnNames) {
        if (!names.contains(required))
            return Fail(ImportResult::NotVelmora, u"no field "_s + source.name + u'.' + required);
    }
    // The column names come from the source, and SQLite refuses two that differ only in case, so a
    // failure counts as Unreadable.
    if (!Exec(u"CREATE TABLE "_s + Quoted(source.name) + u" ("_s + definitions.join(u", "_s) + u')'))
        return ImportResult::Unreadable;

    // Three columns give ?,?,?. The INSERT names no columns, so parameter i + 1 must belong to
    // column i of the CREATE TABLE.
    QString placeholders = u"?"_s;
    for (int i = 1; i < columnCount; ++i)
        placeholders += u",?"_s;
    sqlite3_stmt *raw = nullptr;
    const QByteArray insert = (u"INSERT INTO "_s + Quoted(source.name) + u" VALUES ("_s + placeholders + u')').toUtf8();
    if (sqlite3_prepare_v2(m_db.get(), insert.constData(), int(insert.size()), &raw, nullptr) != SQLITE_OK)
        return Fail(ImportResult::OutputFailed, QString::fromUtf8(sqlite3_errmsg(m_db.get())));
    const Statement stmt(raw);

    bool hasText = false;
    for (const Column &c : columns)
        hasText = hasText || c.type == MDB_TEXT;

    // The count from the table's header serves progress reports only; the loop runs until libmdb
    // has no more rows.
    const qint64 total = table->num_rows;
    qint64 done = 0;
    QElapsedTimer sinceReport;
    sinceReport.start();
    if (m_options.progress)
        m_options.progress(source.name, 0, total);
    mdb_rewind_table(table.get());
    // Stands in for rows without a zero-length text, which need no second look at the row by
    // RowNulls.
    const std::vector<signed char> unknown(static_cast<size_t>(columnCount), -1);
    std::vector<signed char> rowNulls;
    while (mdb_fetch_row(table.get())) {
        bool emptyText = false;
        for (const Column &c : columns)
            emptyText = emptyText || (c.type == MDB_TEXT && c.col->cur_value_len == 0);
        if (hasText && emptyText)
            rowNulls = RowNulls(table.get());
        const std::vector<signed char> &nulls = hasText && emptyText ? rowNulls : unknown;
        for (int i = 0; i < columnCount; ++i) {
            if (!BindValue(stmt.get(), i + 1, columns[size_t(i)], nulls))
                return Fail(ImportResult::Unreadable, source.name + u": "_s + m_error);
        }
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            return Fail(ImportResult::OutputFailed, QString::fromUtf8(sqlite3_errmsg(m_db.get())));
        // SQLite rejects new bindings on a stepped statement until it is reset. Old values stay
        // bound, but each parameter is bound again for the next row.
        sqlite3_reset(stmt.get());
        ++done;
        // The clock is read only at every 1024th row, and a report goes out if at least 100 ms
        // have passed since the last.
        if (m_options.progress && (done & 1023) == 0 && sinceReport.elapsed() >= 100) {
            m_options.progress(source.name, done, total);
            sinceReport.restart();
        }
    }
    if (m_options.progress)
        m_options.progress(source.name, done, total);
    return ImportResult::Done;
}

ImportResult Importer::Run(const QString &in, const QString &out, QString *error)
{
    // Every exit goes through here, so the caller's string is also overwritten on success, with an
    // empty message.
    auto finish = [&](ImportResult r) {
        if (error)
            *error = m_error;
        return r;
    };
    if (!QFileInfo(in).isFile())
        return finish(Fail(ImportResult::Unreadable, u"no such file: "_s + in));
    // The rename at the end would replace the source.
    if (QFileInfo(out).exists() && QFileInfo(out).canonicalFilePath() == QFileInfo(in).canonicalFilePath())
        return finish(Fail(ImportResult::OutputFailed, u"the output is the input file: "_s + out));

    // libmdb reads its Jet 3 code page from the environment when the file is opened.
    // Latin-1 hands the bytes through one for one, for the program's own Windows-1255 table.
    m_rawJet3 = m_options.jet3Charset.compare(u"CP1255"_s, Qt::CaseInsensitive) == 0
        || m_options.jet3Charset.compare(u"windows-1255"_s, Qt::CaseInsensitive) == 0;
    qputenv("MDB_JET3_CHARSET", m_rawJet3 ? QByteArray("ISO-8859-1") : m_options.jet3Charset.toLatin1());
    // Both variables belong to the whole process and stay set after the import.
    qputenv("MDB_ICONV", "UTF-8");

    const QByteArray inPath = QFile::encodeName(in);
    m_mdb.reset(mdb_open(inPath.constData(), MDB_NOFLAGS));
    if (!m_mdb)
        return finish(Fail(ImportResult::Unreadable, u"not an Access file libmdb can read"_s));
    // The version is known only once the file is open. Text of later formats is real Unicode, and
    // narrowing it to bytes would destroy it.
    if (m_mdb->f->jet_version != MDB_VER_JET3)
        m_rawJet3 = false;

    QList<Source> sources;
    if (const ImportResult r = Choose(sources); r != ImportResult::Done)
        return finish(r);

    // Lies in the output's own folder, so the final rename stays on one file system. The process
    // id keeps two processes apart.
    const QString temp = out + u".part-"_s + QString::number(qint64(getpid()));
    QFile::remove(temp);
    // From here on a failure must close the database before its temporary file is removed.
    auto cleanup = [&](ImportResult r) {
        m_db.reset();
        QFile::remove(temp);
        return finish(r);
    };
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr);
    // SQLite can return a handle even when opening fails, so it is stored before rc is examined
    // and cleanup closes it.
    m_db.reset(db);
    if (rc != SQLITE_OK) {
        m_error = u"cannot create "_s + temp;
        return cleanup(ImportResult::OutputFailed);
    }
    // A private file that is renamed into place only when whole: no journal is needed.
    if (!Exec(u"PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE; BEGIN"_s))
        return cleanup(ImportResult::OutputFailed);
    for (const Source &s : std::as_const(sources)) {
        if (const ImportResult r = CopyTable(s); r != ImportResult::Done)
            return cleanup(r);
    }
    // Built after the rows are in, so each index is made in one pass and ANALYZE sees the final
    // contents.
    if (m_options.tables == TableSet::Velmora) {
        for (const char *sql : VelmoraIndexes) {
            if (!Exec(QString::fromLatin1(sql)))
                return cleanup(ImportResult::OutputFailed);
        }
    }
    if (!Exec(u"COMMIT"_s))
        return cleanup(ImportResult::OutputFailed);
    // Closed by hand because the deleter would discard the result, and a failed close must not
    // lead to the rename.
    if (sqlite3_close(m_db.release()) != SQLITE_OK) {
        m_error = u"cannot close "_s + temp;
        return cleanup(ImportResult::OutputFailed);
    }
    // On disk before the name says it is complete.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    // rename replaces an older output in one step; until it succeeds, that older file stays as it
    // was.
    if (!synced || std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(out).constData()) != 0) {
        m_error = u"cannot write "_s + out;
        return cleanup(ImportResult::OutputFailed);
    }
    return finish(ImportResult::Done);
}

} // namespace

ImportResult ImportAccessFile(const QString &in, const QString &out, const ImportOptions &options, QString *error)
{
    Importer importer(options);
    return importer.Run(in, out, error);
}

QString IsoDateTime(double accessDate)
{
    // Rejects NaN and infinity too, which have no whole number of days to convert.
    if (!std::isfinite(accessDate) || accessDate < -657434.0 || accessDate >= 2958466.0)
        return {};
    // Cutting toward zero leaves the time in the size of the fraction: -1.25 gives day -1 and 0.25
    // × 86400 = 21600 seconds, so 1899-12-29T06:00:00.
    double days = std::trunc(accessDate);
    qint64 seconds = std::llround(std::fabs(accessDate - days) * 86400.0);
    // With 0.4 seconds left before midnight, 86399.6 rounds to 86400, which would print as hour 24
    // without this carry.
    if (seconds >= 86400) {
        // Rounded up to midnight: the next calendar day, whichever side of the epoch.
        seconds -= 86400;
        days += 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // Checked again because the carry can leave the range: the last half second of 9999-12-31
    // rounds into year 10000.
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return {};
    // Zero padding keeps the width fixed, so year 632 prints as 0632 and the texts sort by date.
    return u"%1-%2-%3T%4:%5:%6"_s.arg(date.year(), 4, 10, QChar(u'0'))
        .arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'))
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

} // namespace mavrelon::mdbimport
