// Writes the five tables of a Velmora database (an SQLite file, such as the sample that
// mavrelon-mkdb builds) into a Jet 4 file, for the tests of the Access import:
//   mavrelon-mkmdb SOURCE TARGET
// Rows keep the source's order. Text is UCS-2, in its compressed form where that is
// shorter; memo values sit in the row, on a long-value page, or in a chain of such pages,
// by their size. The file has no indexes and no properties: a reader that needs them
// is not what this is for. The target is written under a temporary name and renamed.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPageSize = 4096;
constexpr int kRowsStart = 14; // a data page's row offsets start here
constexpr int kMaxRow = kPageSize - kRowsStart - 2;
constexpr int kMaxChunk = kMaxRow - 4; // a chained long value's part, after its link
constexpr int kMaxInlineMemo = 64;
constexpr int kMaxCompressedMemo = 1024; // characters: longer memo values are never compressed

enum ColType : std::uint8_t {
    Integer = 0x03,
    LongInt = 0x04,
    DateTime = 0x08,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C
};

struct Column {
    QString name;
    ColType type;
    int chars = 0; // Text(n)
};

struct TableSpec {
    QString name;
    QList<Column> columns;
};

struct Value {
    bool null = true;
    qint64 integer = 0;
    double real = 0;
    QString text;
};
using Row = QList<Value>;

Value Number(qint64 n)
{
    Value v;
    v.null = false;
    v.integer = n;
    return v;
}

Value Date(double days)
{
    Value v;
    v.null = false;
    v.real = days;
    return v;
}

Value Str(const QString &s)
{
    Value v;
    v.null = false;
    v.text = s;
    return v;
}

// The types a real database of this schema has.
const QList<TableSpec> &VelmoraTables()
{
    static const QList<TableSpec> tables = {
        {u"Name"_s,
            {{u"Name"_s, Text, 50}, {u"Type"_s, Text, 1}, {u"Family_Num"_s, Text, 10},
                {u"Name_E"_s, Text, 50}}},
        {u"Family"_s, {{u"Type"_s, Text, 1}, {u"Family_Num"_s, Text, 10}, {u"Description"_s, Text, 100}}},
        {u"Book"_s,
            {{u"Num"_s, LongInt}, {u"Name"_s, Text, 100}, {u"Author"_s, Text, 100}, {u"SugSefer"_s, Text, 1},
                {u"EzorSefer"_s, Text, 1}, {u"Bibliographic"_s, Memo}, {u"IndexCounter"_s, LongInt}}},
        {u"Card"_s,
            {{u"Num"_s, LongInt}, {u"Book_Num"_s, LongInt}, {u"Point_To_Place"_s, Text, 50},
                {u"File_Name"_s, Text, 100}, {u"Text"_s, Memo}}},
        {u"NameCard"_s, {{u"Name"_s, Text, 50}, {u"Type"_s, Text, 1}, {u"Card_Num"_s, LongInt}}},
    };
    return tables;
}

const TableSpec &CatalogTable()
{
    static const TableSpec catalog = {u"MSysObjects"_s,
        {{u"Id"_s, LongInt}, {u"ParentId"_s, LongInt}, {u"Name"_s, Text, 128}, {u"Type"_s, Integer},
            {u"DateCreate"_s, DateTime}, {u"DateUpdate"_s, DateTime}, {u"Flags"_s, LongInt},
            {u"LvProp"_s, Ole}}};
    return catalog;
}

int FixedSize(ColType type)
{
    switch (type) {
    case Integer:
        return 2;
    case LongInt:
        return 4;
    case DateTime:
        return 8;
    default:
        return 0;
    }
}

void Put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void Put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

void Append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Append32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray Ucs2(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s)
        Append16(out, c.unicode());
    return out;
}

// The compressed form: FF FE, then runs of one-byte characters (high byte zero) and runs of
// two-byte ones, a zero byte switching between them. A character whose low byte is zero
// cannot be written in it (its first byte would read as a switch); nor can U+0000.
std::optional<QByteArray> Compressed(const QString &s)
{
    QByteArray out("\xff\xfe", 2);
    bool oneByte = true;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u & 0xff) == 0)
            return std::nullopt;
        const bool fits = u <= 0xff;
        if (fits != oneByte) {
            out.append('\0');
            oneByte = fits;
        }
        if (fits)
            out.append(char(u));
        else
            Append16(out, u);
    }
    return out;
}

QByteArray EncodeText(const QString &s, bool mayCompress)
{
    QByteArray plain = Ucs2(s);
    if (mayCompress) {
        if (std::optional<QByteArray> c = Compressed(s); c && c->size() < plain.size())
            return *c;
    }
    return plain;
}

// The header's masked region is RC4 with a fixed key: applying the stream again unmasks it.
void Rc4(const QByteArray &key, char *data, int size)
{
    std::uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = std::uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + std::uint8_t(key[i % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < size; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        data[n] = char(std::uint8_t(data[n]) ^ s[(s[i] + s[j]) & 0xff]);
    }
}

// A page of rows (data or long values): offsets grow from the header, rows from the end.
struct RowPage {
    int page = -1;
    int rows = 0;
    int top = kPageSize;
    int Free() const { return top - (kRowsStart + 2 * rows) - 2; }
};

class JetFile
{
public:
    int NewPage()
    {
        m_pages.emplace_back(kPageSize, '\0');
        return int(m_pages.size()) - 1;
    }
    QByteArray &Page(int n) { return m_pages[std::size_t(n)]; }
    int PageCount() const { return int(m_pages.size()); }

    // A new page of rows; owner is the table definition's page, or "LVAL" for long values.
    RowPage NewRowPage(quint32 owner)
    {
        RowPage rp;
        rp.page = NewPage();
        QByteArray &p = Page(rp.page);
        p[0] = 0x01;
        p[1] = 0x01;
        Put32(p, 4, owner);
        Put16(p, 2, quint32(rp.Free()));
        return rp;
    }

    // The row's number on its page; rows end where the previous one starts.
    int PutRow(RowPage &rp, const QByteArray &row)
    {
        QByteArray &p = Page(rp.page);
        rp.top -= int(row.size());
        std::memcpy(p.data() + rp.top, row.constData(), std::size_t(row.size()));
        Put16(p, kRowsStart + 2 * rp.rows, quint32(rp.top));
        ++rp.rows;
        Put16(p, 12, quint32(rp.rows));
        Put16(p, 2, quint32(std::max(0, rp.Free())));
        return rp.rows - 1;
    }

    bool Write(const QString &path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (const QByteArray &p : m_pages) {
            if (f.write(p) != p.size())
                return false;
        }
        return f.flush();
    }

private:
    std::vector<QByteArray> m_pages;
};

quint32 PgRow(int page, int row)
{
    return (quint32(page) << 8) | quint32(row);
}

// Long values (memo) on pages of their own, packed in the order they come.
class LongValues
{
public:
    explicit LongValues(JetFile &file)
        : m_file(file)
    {
    }

    quint32 Put(const QByteArray &row)
    {
        if (!m_current || m_current->Free() < row.size())
            m_current = m_file.NewRowPage(0x4c41564c); // "LVAL"
        const int n = m_file.PutRow(*m_current, row);
        return PgRow(m_current->page, n);
    }

    // The parts of a value longer than a page, each with the address of the next.
    quint32 PutChain(const QByteArray &data)
    {
        quint32 first = 0;
        int linkPage = -1;
        int linkAt = 0;
        for (qsizetype at = 0; at < data.size(); at += kMaxChunk) {
            QByteArray part(4, '\0');
            part += data.mid(at, kMaxChunk);
            const quint32 address = Put(part);
            if (linkPage < 0)
                first = address;
            else
                Put32(m_file.Page(linkPage), linkAt, address);
            linkPage = int(address >> 8);
            linkAt = m_current->top;
        }
        return first;
    }

private:
    JetFile &m_file;
    std::optional<RowPage> m_current;
};

// The 12 bytes that stand for a memo value in its row, and the value itself when it is short.
QByteArray MemoField(const QString &s, LongValues &longValues)
{
    const QByteArray data = EncodeText(s, s.size() <= kMaxCompressedMemo);
    const auto size = quint32(data.size());
    QByteArray field;
    if (data.size() <= kMaxInlineMemo) {
        Append32(field, size | 0x80000000u);
        Append32(field, 0);
        Append32(field, 0);
        field += data;
    } else if (data.size() <= kMaxRow) {
        Append32(field, size | 0x40000000u);
        Append32(field, longValues.Put(data));
        Append32(field, 0);
    } else {
        Append32(field, size);
        Append32(field, longValues.PutChain(data));
        Append32(field, 0);
    }
    return field;
}

struct Layout {
    QList<int> fixedOffset; // per column; -1 for a variable one
    QList<int> varIndex; // per column; -1 for a fixed one
    int fixedSize = 0;
    int varCount = 0;
};

Layout LayoutOf(const TableSpec &t)
{
    Layout l;
    for (const Column &c : t.columns) {
        if (const int size = FixedSize(c.type); size > 0) {
            l.fixedOffset.append(l.fixedSize);
            l.varIndex.append(-1);
            l.fixedSize += size;
        } else {
            l.fixedOffset.append(-1);
            l.varIndex.append(l.varCount++);
        }
    }
    return l;
}

// A row: column count, fixed columns, variable columns, their end, their offsets last to
// first, their count, and the mask of columns that are not Null.
std::optional<QByteArray> EncodeRow(
    const TableSpec &t, const Layout &l, const Row &values, LongValues &longValues, QString *error)
{
    const auto columns = int(t.columns.size());
    QByteArray row;
    Append16(row, quint32(columns));
    row += QByteArray(l.fixedSize, '\0');
    QByteArray mask((columns + 7) / 8, '\0');
    QList<int> varOffsets;
    for (int i = 0; i < columns; ++i) {
        const Column &c = t.columns.at(i);
        const Value &v = values.at(i);
        if (!v.null)
            mask[i / 8] = char(mask[i / 8] | (1 << (i % 8)));
        if (l.fixedOffset.at(i) >= 0) {
            const int at = 2 + l.fixedOffset.at(i);
            if (v.null)
                continue;
            if (c.type == LongInt) {
                if (v.integer < INT32_MIN || v.integer > INT32_MAX) {
                    *error = t.name + u'.' + c.name + u": value out of range"_s;
                    return std::nullopt;
                }
                Put32(row, at, quint32(std::int32_t(v.integer)));
            } else if (c.type == Integer) {
                Put16(row, at, quint32(std::int16_t(v.integer)));
            } else if (c.type == DateTime) {
                std::uint64_t bits;
                std::memcpy(&bits, &v.real, sizeof bits);
                Put32(row, at, quint32(bits & 0xffffffffu));
                Put32(row, at + 4, quint32(bits >> 32));
            }
            continue;
        }
        varOffsets.append(int(row.size()));
        if (v.null)
            continue;
        if (c.type == Text) {
            if (v.text.size() > c.chars) {
                *error = t.name + u'.' + c.name + u": longer than the column"_s;
                return std::nullopt;
            }
            row += EncodeText(v.text, true);
        } else if (c.type == Memo) {
            row += MemoField(v.text, longValues);
        }
    }
    if (l.varCount > 0) {
        Append16(row, quint32(row.size()));
        for (qsizetype i = varOffsets.size(); i > 0; --i)
            Append16(row, quint32(varOffsets.at(i - 1)));
        Append16(row, quint32(l.varCount));
    }
    row += mask;
    if (row.size() > kMaxRow) {
        *error = t.name + u": row too long"_s;
        return std::nullopt;
    }
    return row;
}

struct Table {
    TableSpec spec;
    QList<Row> rows;
    bool system = false;
    int tdefPage = -1;
    QList<int> dataPages;
    quint32 usedMap = 0;
    quint32 freeMap = 0;
};

bool WriteRows(JetFile &file, Table &t, LongValues &longValues, QString *error)
{
    const Layout l = LayoutOf(t.spec);
    std::optional<RowPage> page;
    for (const Row &values : std::as_const(t.rows)) {
        const std::optional<QByteArray> row = EncodeRow(t.spec, l, values, longValues, error);
        if (!row)
            return false;
        if (!page || page->Free() < row->size()) {
            page = file.NewRowPage(quint32(t.tdefPage));
            t.dataPages.append(page->page);
        }
        file.PutRow(*page, *row);
    }
    return true;
}

constexpr int kMapBytes = 64; // a usage map of type 0 covers 512 pages
constexpr int kMapPageBits = (kPageSize - 4) * 8; // each page of a type 1 map covers this many

// Usage map of type 0: the first page it covers (0), then one bit per page.
QByteArray UsageMap(const QList<int> &pages)
{
    QByteArray map(5 + kMapBytes, '\0');
    for (int p : pages)
        map[5 + p / 8] = char(map[5 + p / 8] | (1 << (p % 8)));
    return map;
}

// Usage map of type 1, for a larger file: the numbers of bitmap pages (type 0x05), the
// k-th for pages from k * kMapPageBits.
QByteArray UsageMapPages(JetFile &file, const QList<int> &pages, int mapPages)
{
    QByteArray map(1, '\x01');
    for (int k = 0; k < mapPages; ++k) {
        const int n = file.NewPage();
        QByteArray &bitmap = file.Page(n);
        bitmap[0] = 0x05;
        bitmap[1] = 0x01;
        for (int p : pages) {
            if (p / kMapPageBits == k) {
                const int bit = p % kMapPageBits;
                bitmap[4 + bit / 8] = char(bitmap[4 + bit / 8] | (1 << (bit % 8)));
            }
        }
        Append32(map, quint32(n));
    }
    return map;
}

void WriteDefinition(JetFile &file, const Table &t)
{
    const Layout l = LayoutOf(t.spec);
    QByteArray &p = file.Page(t.tdefPage);
    p[0] = 0x02;
    p[1] = 0x01;
    const auto columns = quint32(t.spec.columns.size());
    Put32(p, 16, quint32(t.rows.size()));
    p[40] = t.system ? 0x53 : 0x4e;
    Put16(p, 41, columns);
    Put16(p, 43, quint32(l.varCount));
    Put16(p, 45, columns);
    Put32(p, 55, t.usedMap);
    Put32(p, 59, t.freeMap);
    QByteArray defs;
    for (int i = 0; i < int(columns); ++i) {
        const Column &c = t.spec.columns.at(i);
        const bool text = c.type == Text || c.type == Memo;
        QByteArray e(25, '\0');
        e[0] = char(c.type);
        Put16(e, 5, quint32(i));
        Put16(e, 7, quint32(std::max(0, l.varIndex.at(i))));
        Put16(e, 9, quint32(i));
        if (text)
            Put16(e, 11, 0x0409); // general sort order
        e[15] = char((l.fixedOffset.at(i) >= 0 ? 0x01 : 0x00) | 0x02);
        e[16] = char(text ? 0x01 : 0x00); // compressed unicode
        Put16(e, 21, quint32(std::max(0, l.fixedOffset.at(i))));
        Put16(e, 23, quint32(c.type == Text ? c.chars * 2 : FixedSize(c.type)));
        defs += e;
    }
    for (const Column &c : t.spec.columns) {
        const QByteArray name = Ucs2(c.name);
        Append16(defs, quint32(name.size()));
        defs += name;
    }
    Append16(defs, 0xffff); // no column usage maps follow
    const int end = 63 + int(defs.size());
    std::memcpy(p.data() + 63, defs.constData(), std::size_t(defs.size()));
    Put32(p, 8, quint32(end - 8));
    Put16(p, 2, quint32(kPageSize - end - 8));
}

void WriteHeader(QByteArray &p)
{
    p[1] = 0x01;
    std::memcpy(p.data() + 4, "Standard Jet DB", 16);
    Put32(p, 0x14, 1); // Jet 4
    QByteArray plain(128, '\0');
    Put16(plain, 0x3c - 0x18, 1255); // code page of the machine that wrote it
    Put32(plain, 0x3e - 0x18, 0); // no encryption key
    Put16(plain, 0x6e - 0x18, 0x0409);
    const double created = 37622.0; // 2003-01-01, so that every build writes the same bytes
    std::memcpy(plain.data() + (0x72 - 0x18), &created, sizeof created);
    Rc4(QByteArray("\xc7\xda\x39\x6b", 4), plain.data(), int(plain.size()));
    std::memcpy(p.data() + 0x18, plain.constData(), std::size_t(plain.size()));
}

QString Build(QList<Table> tables, const QString &target)
{
    JetFile file;
    file.NewPage(); // 0: header
    const int mapPage = file.NewPage(); // 1: usage maps
    Table catalog;
    catalog.spec = CatalogTable();
    catalog.system = true;
    catalog.tdefPage = file.NewPage(); // 2: the catalog's definition
    for (Table &t : tables)
        t.tdefPage = file.NewPage();

    LongValues longValues(file);
    QString error;
    for (Table &t : tables) {
        if (!WriteRows(file, t, longValues, &error))
            return error;
    }

    const double stamp = 37622.5;
    const auto catalogRow = [&](int id, const QString &name, qint64 flags) {
        Row r(catalog.spec.columns.size());
        r[0] = Number(id);
        r[1] = Number(0x0F000001); // the container of tables
        r[2] = Str(name);
        r[3] = Number(1); // a table
        r[4] = Date(stamp);
        r[5] = Date(stamp);
        r[6] = Number(flags);
        return r;
    };
    catalog.rows.append(catalogRow(catalog.tdefPage, catalog.spec.name, qint64(std::int32_t(0x80000002u))));
    for (const Table &t : std::as_const(tables))
        catalog.rows.append(catalogRow(t.tdefPage, t.spec.name, 0));
    if (!WriteRows(file, catalog, longValues, &error))
        return error;
    tables.prepend(catalog);

    // Bitmap pages come after every other page, so they count in what they cover.
    int mapPages = 0;
    if (file.PageCount() > kMapBytes * 8) {
        mapPages = 1;
        while (mapPages * kMapPageBits < file.PageCount() + mapPages * int(tables.size()))
            ++mapPages;
    }
    RowPage maps;
    maps.page = mapPage;
    QByteArray &mp = file.Page(mapPage);
    mp[0] = 0x01;
    mp[1] = 0x01;
    for (Table &t : tables) {
        const QByteArray used = mapPages ? UsageMapPages(file, t.dataPages, mapPages) : UsageMap(t.dataPages);
        const QByteArray none = UsageMap({});
        if (maps.Free() < used.size() + none.size() + 2)
            return u"too many pages for the usage maps"_s;
        t.usedMap = PgRow(mapPage, file.PutRow(maps, used));
        t.freeMap = PgRow(mapPage, file.PutRow(maps, none));
        WriteDefinition(file, t);
    }
    WriteHeader(file.Page(0));

    const QString temporary = target + u".tmp"_s;
    if (!file.Write(temporary)) {
        QFile::remove(temporary);
        return u"cannot write "_s + temporary;
    }
    std::error_code ec;
    std::filesystem::rename(
        QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(temporary);
        return u"cannot rename "_s + temporary;
    }
    return {};
}

QString ReadTables(const QString &source, QList<Table> *tables)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return u"cannot open "_s + source;
    }
    QString error;
    for (const TableSpec &spec : VelmoraTables()) {
        QStringList names;
        for (const Column &c : spec.columns)
            names.append(c.name);
        const QByteArray sql
            = (u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + spec.name + u" ORDER BY rowid"_s).toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            error = spec.name + u": "_s + QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        Table t;
        t.spec = spec;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r(spec.columns.size());
            for (int i = 0; i < int(spec.columns.size()); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_NULL)
                    continue;
                r[i].null = false;
                if (spec.columns.at(i).type == LongInt)
                    r[i].integer = sqlite3_column_int64(st, i);
                else
                    r[i].text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                        sqlite3_column_bytes(st, i));
            }
            t.rows.append(r);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            error = spec.name + u": "_s + QString::fromUtf8(sqlite3_errmsg(db));
            break;
        }
        tables->append(t);
    }
    sqlite3_close(db);
    return error;
}

int Fail(const QString &message)
{
    std::fprintf(stderr, "mavrelon-mkmdb: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return Fail(u"usage: mavrelon-mkmdb SOURCE TARGET"_s);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QList<Table> tables;
    if (const QString error = ReadTables(source, &tables); !error.isEmpty())
        return Fail(error);
    if (const QString error = Build(tables, target); !error.isEmpty())
        return Fail(error);
    return 0;
}
