// mavrelon-cli: a look-up and the rows of a sources query answered with the SQLite
// library alone, so that they start as fast as a process can. Everything else, and
// anything this program cannot answer exactly as mavrelon-cli-core would (the same
// output, messages and exit code), is handed to mavrelon-cli-core with the same
// arguments, before anything is written: an unusual option or value, a database that
// is not a plain readable SQLite file, any query error, a stored value the rows or the
// look-up would convert. Each rule below stands for one thing the core program does.

#include "CliTexts.h"
#include "EscapeUtf8.h"

#include "data/QueryText.h"
#include "query/CaptionText.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace mavrelon;

namespace {

// A growing buffer of bytes on realloc, which moves a large block by remapping its pages
// instead of copying them: the rows of a common name are megabytes.
class Bytes
{
public:
    Bytes() = default;
    Bytes(const Bytes &) = delete;
    Bytes &operator=(const Bytes &) = delete;
    ~Bytes() { std::free(m_data); }

    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void resize(std::size_t n) { Reserve(n), m_size = n; }
    void append(const char *p, std::ptrdiff_t n)
    {
        Reserve(m_size + std::size_t(n));
        if (n > 0)
            std::memcpy(m_data + m_size, p, std::size_t(n));
        m_size += std::size_t(n);
    }
    void append(std::string_view s) { append(s.data(), std::ptrdiff_t(s.size())); }
    void push_back(char c)
    {
        Reserve(m_size + 1);
        m_data[m_size++] = c;
    }
    Bytes &operator+=(char c) { return push_back(c), *this; }
    Bytes &operator+=(std::string_view s) { return append(s), *this; }

private:
    void Reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        const std::size_t capacity = std::max(n, std::max<std::size_t>(m_capacity * 2, 1 << 16));
        auto *grown = static_cast<char *>(std::realloc(m_data, capacity));
        if (!grown)
            std::abort();
        m_data = grown;
        m_capacity = capacity;
    }

    char *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The answer of a command this program could give itself.
struct Answer {
    int code = 0;
    Bytes out;
    std::string err;
    bool outWrittenAtOnce = false;   // the rows: one write once the query has succeeded
};

// Counts what AppendEscaped would write, to check bytes without copying them.
struct Counter {
    std::size_t n = 0;
    std::size_t size() const { return n; }
    void append(const char *, std::ptrdiff_t k) { n += std::size_t(k); }
    void push_back(char) { ++n; }
    void resize(std::size_t k) { n = k; }
};

// Valid UTF-8 that decodes to the same characters it encodes: no leading byte order
// mark, which decoding would drop.
bool PlainUtf8(std::string_view s)
{
    Counter counter;
    return !s.starts_with("\xEF\xBB\xBF")
        && cli::utf8::AppendEscaped(counter, s.data(), std::ptrdiff_t(s.size()));
}

// The code points of valid UTF-8.
std::u32string Decode(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + std::size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(length);
    }
    return out;
}

void Encode(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

bool AsciiSpace(char32_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The blanks other than ASCII that trimming removes too: this program leaves names
// with them to the core program.
bool OtherSpace(char32_t c)
{
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The vowel points and marks, in Unicode and in the legacy layout.
bool Point(char32_t c)
{
    return (c >= 0x05B0 && c <= 0x05C3) || (c >= 0xF0C0 && c <= 0xF0D3);
}

// The typed name as the look-up uses it (the core program's CleanTypedName): blanks
// around removed, then every double quote, then the points. False when the name has a
// blank this program does not trim.
bool CleanTypedName(std::string_view typed, std::string &name)
{
    const std::u32string text = Decode(typed);
    std::size_t begin = 0;
    std::size_t end = text.size();
    for (char32_t c : text) {
        if (OtherSpace(c))
            return false;
    }
    while (begin < end && AsciiSpace(text[begin]))
        ++begin;
    while (end > begin && AsciiSpace(text[end - 1]))
        --end;
    name.clear();
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] != U'"' && !Point(text[i]))
            Encode(name, text[i]);
    }
    return true;
}

// The command's arguments with "--key=value" as "--key" "value".
std::vector<std::string> SplitAssignments(char **args, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const std::string_view a = args[i];
        const std::size_t eq = a.find('=');
        if (a.starts_with("--") && a.size() > 2 && eq != std::string_view::npos && eq > 2) {
            out.emplace_back(a.substr(0, eq));
            out.emplace_back(a.substr(eq + 1));
        } else {
            out.emplace_back(a);
        }
    }
    return out;
}

// A path as the core program opens it: absolute, and already in its clean form (no
// empty, "." or ".." part), which cleaning would otherwise change.
bool AbsoluteCleanPath(const std::string &path, std::string &absolute)
{
    if (path.starts_with('/')) {
        absolute = path;
    } else {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return false;
        absolute = std::string(cwd) + '/' + path;
    }
    std::size_t at = 1;
    while (at <= absolute.size()) {
        std::size_t next = absolute.find('/', at);
        if (next == std::string::npos)
            next = absolute.size();
        const std::string_view part = std::string_view(absolute).substr(at, next - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        at = next + 1;
    }
    return true;
}

std::uint32_t BigEndian(const unsigned char *b, int size)
{
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | b[i];
    return v;
}

class Database
{
public:
    ~Database() { sqlite3_close_v2(m_db); }
    sqlite3 *get() const { return m_db; }
    sqlite3 **put() { return &m_db; }

private:
    sqlite3 *m_db = nullptr;
};

class Statement
{
public:
    Statement(sqlite3 *db, const std::string &sql)
    {
        m_ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) == SQLITE_OK && m_stmt;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Binds texts to the placeholders in order; false when the counts differ.
    bool Bind(const std::vector<std::string_view> &values)
    {
        if (!m_ok || int(values.size()) != sqlite3_bind_parameter_count(m_stmt))
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (sqlite3_bind_text64(m_stmt, int(i) + 1, values[i].data(), values[i].size(), SQLITE_TRANSIENT,
                                    SQLITE_UTF8) != SQLITE_OK)
                return false;
        }
        return true;
    }
    // 1 a row, 0 done, -1 an error.
    int Step()
    {
        if (!m_ok)
            return -1;
        const int rc = sqlite3_step(m_stmt);
        return rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    // The first column of that name without regard to ASCII case; -1 when there is none
    // or a column name is not ASCII (names compare with Unicode case folding there).
    int Column(const char *name) const
    {
        int found = -1;
        for (int c = sqlite3_column_count(m_stmt) - 1; c >= 0; --c) {
            const char *column = sqlite3_column_name(m_stmt, c);
            for (const char *p = column; *p; ++p) {
                if (static_cast<unsigned char>(*p) >= 0x80)
                    return -1;
            }
            if (strcasecmp(column, name) == 0)
                found = c;
        }
        return found;
    }
    // A field as the recordset gives its text: Null empty, an integer in decimal, a text
    // as it is. False for the rest, which the core program converts.
    bool Text(int column, std::string &out) const
    {
        out.clear();
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            AppendInteger(out, sqlite3_column_int64(m_stmt, column));
            return true;
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            const std::string_view value(text, std::size_t(sqlite3_column_bytes(m_stmt, column)));
            if (!PlainUtf8(value))
                return false;
            out = value;
            return true;
        }
        default:
            return false;
        }
    }
    // A field as rows writes it: Null empty, an integer in decimal, texts and blobs as
    // their UTF-8 with the field escapes. False for a real number or bytes that are not
    // UTF-8, which the core program converts.
    bool AppendRowValue(Bytes &out, int column) const
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            AppendInteger(out, sqlite3_column_int64(m_stmt, column));
            return true;
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
            return cli::utf8::AppendEscaped(out, data, sqlite3_column_bytes(m_stmt, column));
        }
        case SQLITE_TEXT: {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            return cli::utf8::AppendEscaped(out, text, sqlite3_column_bytes(m_stmt, column));
        }
        default:
            return false;
        }
    }
    int ColumnCount() const { return sqlite3_column_count(m_stmt); }

    template <class Buffer>
    static void AppendInteger(Buffer &out, sqlite3_int64 value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, std::size_t(end - digits));
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = false;
};

// The database check of the core program when it passes: a regular SQLite file whose
// header is sound, not held by a writer in WAL mode, opened read-only as the core
// program opens it, with every table and field the queries read. False for anything
// else, whose message the core program writes.
bool OpenDatabase(const std::string &path, Database &db)
{
    std::string absolute;
    if (!AbsoluteCleanPath(path, absolute))
        return false;
    struct stat info {};
    if (stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    unsigned char h[100];
    {
        const int fd = open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        std::size_t got = 0;
        while (got < sizeof h) {
            const ssize_t n = read(fd, h + got, sizeof h - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        const bool fstatOk = fstat(fd, &info) == 0;
        close(fd);
        if (got < sizeof h || !fstatOk || std::memcmp(h, "SQLite format 3\0", 16) != 0)
            return false;
    }
    std::uint32_t pageSize = BigEndian(h + 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const std::uint32_t pageCount = BigEndian(h + 28, 4);
    const bool countValid = pageCount != 0 && BigEndian(h + 24, 4) == BigEndian(h + 92, 4);
    const auto size = std::uint64_t(info.st_size);
    if ((countValid && size < std::uint64_t(pageCount) * pageSize) || size < pageSize)
        return false;
    const bool wal = h[18] == 2 || h[19] == 2;
    struct stat walInfo {};
    if (wal && stat((absolute + "-wal").c_str(), &walInfo) == 0)
        return false;

    // A URI of the absolute path, percent-encoded but for the unreserved characters and
    // the slashes, so that no character of the path is read as a parameter.
    std::string uri = "file:";
    for (const char ch : absolute) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
            || c == '_' || c == '~' || c == '/') {
            uri.push_back(ch);
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            uri.push_back('%');
            uri.push_back(Hex[c >> 4]);
            uri.push_back(Hex[c & 15]);
        }
    }
    uri += wal ? "?mode=ro&immutable=1" : "?mode=ro";
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(uri.c_str(), db.put(), flags, nullptr) != SQLITE_OK)
        return false;
    sqlite3_extended_result_codes(db.get(), 1);
    for (const data::sql::TableFields &t : data::sql::RequiredTables) {
        Statement probe(db.get(), std::string("SELECT ") + t.fields + " FROM " + t.table + " LIMIT 1");
        if (probe.Step() < 0)
            return false;
    }
    return true;
}

bool ValidType(std::string_view type)
{
    return type == "M" || type == "F";
}

// lookup --type M|F [--suggest] NAME. False: the core program answers.
bool Lookup(const std::string &dbPath, std::vector<std::string> args, Answer &answer)
{
    const std::size_t given = args.size();
    std::erase(args, std::string("--suggest"));
    const bool suggest = args.size() != given;
    std::string_view type;
    bool haveType = false;
    std::vector<std::string_view> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].starts_with("--")) {
            positional.push_back(args[i]);
            continue;
        }
        if (args[i] != "--type" || haveType || i + 1 >= args.size())
            return false;
        type = args[++i];
        haveType = true;
    }
    std::string name;
    if (!ValidType(type) || positional.size() != 1 || !CleanTypedName(positional.front(), name)
        || name.empty())
        return false;
    Database db;
    if (!OpenDatabase(dbPath, db))
        return false;

    // Of several rows with this spelling, the first one's family is the one listed.
    std::string familyNum;
    bool found = false;
    {
        Statement q(db.get(), data::sql::NameLookup);
        if (!q.Bind({type, name}))
            return false;
        const int column = q.Column("Family_Num");
        int rc;
        while ((rc = q.Step()) == 1) {
            if (!found && (column < 0 || !q.Text(column, familyNum)))
                return false;
            found = true;
        }
        if (rc < 0)
            return false;
    }
    if (!found) {
        if (suggest)
            return false;
        answer.code = cli::ExitNotFound;
        answer.err = std::string(cli::NameNotFoundMessage) + '\n';
        return true;
    }
    std::string names;
    {
        Statement q(db.get(), data::sql::FamilyMembers);
        if (!q.Bind({type, familyNum}))
            return false;
        const int column = q.Column("Name");
        std::string spelling;
        int rc;
        while ((rc = q.Step()) == 1) {
            if (column < 0 || !q.Text(column, spelling))
                return false;
            names += spelling;
            names += '\n';
        }
        if (rc < 0)
            return false;
    }
    std::string caption;
    {
        Statement q(db.get(), data::sql::FamilyTitle);
        if (!q.Bind({type, familyNum}))
            return false;
        const int column = q.Column("Description");
        bool first = true;
        int rc;
        while ((rc = q.Step()) == 1) {
            if (first && (column < 0 || !q.Text(column, caption)))
                return false;
            if (first)
                caption.insert(0, query::text::FamilyCaptionPrefix);
            first = false;
        }
        if (rc < 0)
            return false;
    }
    answer.out += caption;
    answer.out += '\n';
    answer.out += names;
    return true;
}

// sources --type M|F --name SPELLING [--name ...] [--kind R|S] [--community A|S]
// [--format rows]. False: the core program answers.
bool SourcesRows(const std::string &dbPath, const std::vector<std::string> &args, Answer &answer)
{
    std::string_view type, kind, community, format = "rows";
    bool haveType = false, haveKind = false, haveCommunity = false, haveFormat = false;
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (i + 1 >= args.size())
            return false;
        const std::string_view value = args[i + 1];
        ++i;
        const auto once = [&](bool &have, std::string_view &to) {
            if (have)
                return false;
            have = true;
            to = value;
            return true;
        };
        if (a == "--name")
            names.push_back(value);
        else if (!(a == "--type" ? once(haveType, type)
                   : a == "--kind" ? once(haveKind, kind)
                   : a == "--community" ? once(haveCommunity, community)
                   : a == "--format" ? once(haveFormat, format)
                                     : false))
            return false;
    }
    if (format != "rows" || !ValidType(type) || names.empty())
        return false;
    if (!(kind.empty() || kind == "R" || kind == "S")
        || !(community.empty() || community == "A" || community == "S"))
        return false;
    for (std::string_view n : names) {
        if (n.empty())
            return false;
    }
    Database db;
    if (!OpenDatabase(dbPath, db))
        return false;

    std::string sql = data::sql::SourcesHead;
    std::vector<std::string_view> params{type};
    for (std::string_view n : names) {
        sql += params.size() == 1 ? "?" : ", ?";
        params.push_back(n);
    }
    sql += data::sql::SourcesClose;
    if (!kind.empty()) {
        sql += data::sql::SourcesKindFilter;
        params.push_back(kind);
    }
    if (!community.empty()) {
        sql += data::sql::SourcesCommunityFilter;
        params.push_back(community);
    }
    sql += data::sql::SourcesOrder;
    Statement q(db.get(), sql);
    if (!q.Bind(params))
        return false;
    const int columns = q.ColumnCount();
    std::size_t rows = 0;
    int rc;
    while ((rc = q.Step()) == 1) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                answer.out += '\t';
            if (!q.AppendRowValue(answer.out, c))
                return false;
        }
        answer.out += '\n';
    }
    if (rc < 0)
        return false;
    if (rows == 0) {
        answer.out.clear();
        answer.code = cli::ExitNotFound;
        answer.err = std::string(cli::NoSourcesMessage) + '\n';
    }
    answer.outWrittenAtOnce = true;
    return true;
}

// The folder of this program as the kernel gives it, without symbolic links or "..";
// empty when it cannot be read.
std::string ProgramFolder()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string dir(self, std::size_t(n));
    const std::size_t slash = dir.rfind('/');
    dir.erase(slash == std::string::npos ? 0 : slash);
    return dir;
}

bool Exists(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The database without --db when the settings name no folder: Velmora.mdb in the folder
// of this program, else in ../share/mavrelon beside it, as the core program finds it.
// False when a settings file that could name a folder is there (any of the files the
// settings layer might read, even a broken link), which the core program reads.
bool DefaultDatabase(std::string &path)
{
    std::vector<std::string> folders = {"/.config", "/etc/xdg"};
    for (const char *variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
        const char *value = std::getenv(variable);
        if (!value || !*value)
            continue;
        if (!PlainUtf8(value))
            return false;
        if (std::string_view(variable) == "HOME") {
            folders.push_back(std::string(value) + "/.config");
            continue;
        }
        for (std::string_view rest = value; !rest.empty();) {
            const std::size_t colon = std::min(rest.find(':'), rest.size());
            folders.emplace_back(rest.substr(0, colon));
            rest.remove_prefix(std::min(colon + 1, rest.size()));
        }
    }
    for (const std::string &folder : folders) {
        struct stat info {};
        if (lstat((folder + "/Mavrelon/settings.ini").c_str(), &info) == 0)
            return false;
    }
    const std::string dir = ProgramFolder();
    if (dir.empty())
        return false;
    constexpr std::string_view Name = "/Velmora.mdb";
    path = dir + std::string(Name);
    if (!Exists(path)) {
        const std::string installed = dir.substr(0, dir.rfind('/')) + "/share/mavrelon" + std::string(Name);
        if (Exists(installed))
            path = installed;
    }
    return true;
}

// The front's answer, or false. Only "--db FILE", "--db=FILE" or nothing before the
// command is read here; the core program parses any other form.
bool Answered(int argc, char **argv, Answer &answer)
{
    for (int i = 1; i < argc; ++i) {
        if (!PlainUtf8(argv[i]))
            return false;
    }
    int at = 1;
    std::string db;
    if (argc > 2 && std::string_view(argv[1]) == "--db") {
        db = argv[2];
        at = 3;
        if (db.empty() || db.starts_with('-'))
            return false;
    } else if (argc > 1 && std::string_view(argv[1]).starts_with("--db=")) {
        db = argv[1] + 5;
        at = 2;
        if (db.empty() || db.starts_with('-'))
            return false;
    } else if (argc > 1 && argv[1][0] == '-') {
        return false;
    }
    if (at >= argc)
        return false;
    const std::string_view command = argv[at];
    const std::vector<std::string> args = SplitAssignments(argv + at + 1, argc - at - 1);
    for (const std::string &a : args) {
        if (a == "--help" || a == "--version")
            return false;
    }
    if (db.empty() && !DefaultDatabase(db))
        return false;
    if (command == "lookup")
        return Lookup(db, args, answer);
    if (command == "sources")
        return SourcesRows(db, args, answer);
    return false;
}

// The core program's end of a command: standard output written and flushed, a failed
// write reported as "cannot write standard output: reason" and exit code 3.
int Finish(const Answer &answer)
{
    const auto write = [&answer] {
        if (!answer.out.empty())
            std::fwrite(answer.out.data(), 1, answer.out.size(), stdout);
    };
    if (answer.outWrittenAtOnce)
        write();
    errno = 0;
    if (!answer.outWrittenAtOnce)
        write();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    const int code = errno != 0 ? errno : EIO;
    std::fputs(answer.err.c_str(), stderr);
    if (!failed)
        return answer.code;
    // The reason in the language of the user's locale, as the core program gives it.
    std::setlocale(LC_ALL, "");
    std::fprintf(stderr, "cannot write standard output: %s\n", std::strerror(code));
    return cli::ExitNotWritten;
}

// Replaces this process by mavrelon-cli-core, beside it in a build tree and in
// libexec/mavrelon when installed, with the same arguments. Returns only when that fails.
int HandOver(char **argv)
{
    const std::string dir = ProgramFolder();
    for (const char *candidate : {"/mavrelon-cli-core", "/../libexec/mavrelon/mavrelon-cli-core"}) {
        const std::string program = dir + candidate;
        if (access(program.c_str(), X_OK) != 0)
            continue;
        execv(program.c_str(), argv);
        std::fprintf(stderr, "mavrelon-cli: cannot run %s\n", program.c_str());
        return cli::ExitError;
    }
    std::fputs("mavrelon-cli: mavrelon-cli-core, which runs the commands, is not installed\n", stderr);
    return cli::ExitError;
}

// A sources command that lays text out or draws, on a named database ("--db FILE
// sources ... --format F", F neither rows nor markup): mavrelon-cli-core would hand it to
// mavrelon-cli-gui with these very arguments, so it goes there at once. Returns only when
// it does not (any other form, no such program).
void DrawDirectly(int argc, char **argv)
{
    if (argc < 4 || std::string_view(argv[1]) != "--db" || std::string_view(argv[3]) != "sources")
        return;
    const std::string_view db = argv[2];
    if (db.empty() || db.starts_with('-'))
        return;
    for (int i = 1; i < argc; ++i) {
        if (!PlainUtf8(argv[i]))
            return;
    }
    const std::vector<std::string> args = SplitAssignments(argv + 4, argc - 4);
    std::string_view format;
    bool haveFormat = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "--version")
            return;
        if (!haveFormat && args[i] == "--format") {
            haveFormat = true;
            format = i + 1 < args.size() ? std::string_view(args[i + 1]) : std::string_view();
        }
    }
    if (format.empty() || format == "rows" || format == "markup")
        return;
    // Where the core program looks for it, from its own folder: beside it in a build
    // tree, in libexec/mavrelon when installed.
    const std::string dir = ProgramFolder();
    if (dir.empty())
        return;
    std::string program = dir + "/mavrelon-cli-gui";
    if (access(program.c_str(), X_OK) != 0) {
        program = dir.substr(0, dir.rfind('/')) + "/libexec/mavrelon/mavrelon-cli-gui";
        if (access(program.c_str(), X_OK) != 0)
            return;
    }
    std::vector<char *> gui(argv, argv + argc);
    gui[0] = program.data();
    gui.push_back(nullptr);
    execv(program.c_str(), gui.data());
}

} // namespace

int main(int argc, char **argv)
{
    DrawDirectly(argc, argv);
    Answer answer;
    if (!Answered(argc, argv, answer))
        return HandOver(argv);
    return Finish(answer);
}
