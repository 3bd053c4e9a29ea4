#include "NameSearch.h"

#include "data/QuerySession.h"
#include "data/Sqlite.h"

#include <algorithm>
#include <bit>

using namespace Qt::StringLiterals;

namespace mavrelon::data {
namespace {

using Kind = SpellingRuleKind;

// Spellings of one name differ in the letters that stand for vowels (yod and vav, in
// Yiddish and Sephardi spellings also alef and ayin), in doubling yod and vav, and in
// ending with alef or he.
const std::vector<SpellingRule> Rules = {
    {Kind::Fold, u'ך', u'כ', 0},
    {Kind::Fold, u'ם', u'מ', 0},
    {Kind::Fold, u'ן', u'נ', 0},
    {Kind::Fold, u'ף', u'פ', 0},
    {Kind::Fold, u'ץ', u'צ', 0},
    {Kind::Single, u'י', 0, 0},
    {Kind::Single, u'ו', 0, 0},
    {Kind::AddOrRemove, u'י', 0, 2},
    {Kind::AddOrRemove, u'ו', 0, 2},
    {Kind::AddOrRemove, u'א', 0, 3},
    {Kind::AddOrRemove, u'ע', 0, 3},
    {Kind::Swap, u'א', u'ע', 2},
    {Kind::SwapAtEnd, u'א', u'ה', 2},
};

constexpr char16_t HebrewFirst = u'א';   // U+05D0
constexpr char16_t HebrewLast = u'ת';    // U+05EA

// The costs of the rules, looked up per character on every cell of the distance.
struct CostTable {
    struct Pair {
        char16_t a;
        char16_t b;
        int cost;
    };
    int indel[HebrewLast - HebrewFirst + 1];
    QList<Pair> swaps;
    QList<Pair> endSwaps;
    char16_t fold[HebrewLast - HebrewFirst + 1];
    bool single[HebrewLast - HebrewFirst + 1] = {};
    int cheapest = OrdinaryEditCost;
    quint32 cheapBits = 0;    // letters that some rule makes cheaper than an ordinary edit

    CostTable()
    {
        std::fill(std::begin(indel), std::end(indel), OrdinaryEditCost);
        for (char16_t c = HebrewFirst; c <= HebrewLast; ++c)
            fold[c - HebrewFirst] = c;
        for (const SpellingRule &r : Rules) {
            switch (r.kind) {
            case Kind::Fold: fold[r.letter - HebrewFirst] = r.other; break;
            case Kind::Single: single[r.letter - HebrewFirst] = true; break;
            case Kind::AddOrRemove: indel[r.letter - HebrewFirst] = r.cost; break;
            case Kind::Swap: swaps.append({r.letter, r.other, r.cost}); break;
            case Kind::SwapAtEnd: endSwaps.append({r.letter, r.other, r.cost}); break;
            }
            if (r.kind != Kind::Fold && r.kind != Kind::Single) {
                cheapest = std::min(cheapest, r.cost);
                cheapBits |= 1u << (r.letter - HebrewFirst);
                if (r.other)
                    cheapBits |= 1u << (r.other - HebrewFirst);
            }
        }
    }

    int Indel(char16_t c) const
    {
        return c >= HebrewFirst && c <= HebrewLast ? indel[c - HebrewFirst] : OrdinaryEditCost;
    }
    static int PairCost(const QList<Pair> &pairs, char16_t a, char16_t b)
    {
        for (const Pair &p : pairs) {
            if ((a == p.a && b == p.b) || (a == p.b && b == p.a))
                return p.cost;
        }
        return OrdinaryEditCost;
    }
    int Substitute(char16_t a, char16_t b, bool atEnd) const
    {
        if (a == b)
            return 0;
        int cost = PairCost(swaps, a, b);
        if (atEnd)
            cost = std::min(cost, PairCost(endSwaps, a, b));
        return cost;
    }
};

const CostTable &Costs()
{
    static const CostTable table;
    return table;
}

// One bit per Hebrew letter (the 27 code points alef to tav); anything else shares the
// five bits above them. Used only as a lower bound, so a shared bit is safe.
quint32 LetterMask(QStringView form)
{
    quint32 mask = 0;
    for (const QChar c : form) {
        const char16_t u = c.unicode();
        mask |= u >= HebrewFirst && u <= HebrewLast ? 1u << (u - HebrewFirst) : 1u << (27 + u % 5);
    }
    return mask;
}

// A cost that no sequence of edits between forms with these letter sets can go below:
// every letter that one form has and the other lacks needs its own edit, and one edit
// serves at most one such letter of each form.
int LetterBound(quint32 a, quint32 b)
{
    const CostTable &costs = Costs();
    auto side = [&costs](quint32 missing) {
        return costs.cheapest * std::popcount(missing & costs.cheapBits)
               + OrdinaryEditCost * std::popcount(missing & ~costs.cheapBits);
    };
    return std::max(side(a & ~b), side(b & ~a));
}

// A to Z as a to z, as SQLite's NOCASE reads them; every other character as it is.
QString AsciiLower(QString text)
{
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

bool Fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The whole table in its own order (the unary plus keeps the type's index out): read in
// the names list's order through an index, a large table costs ten times as much. Only
// the few spellings found near are put in that order.
Query SpellingsQuery(const QString &nameType)
{
    return {u"SELECT Name, Family_Num, rowid AS Row, Name_E FROM Name WHERE +Type = ?"_s, {nameType}};
}

Query FamilyTitlesQuery(const QString &nameType)
{
    return {u"SELECT Family_Num, Description FROM Family WHERE Type = ? ORDER BY rowid"_s, {nameType}};
}

} // namespace

bool ReadNameCollation(DataSource &source, NameCollation &collation)
{
    collation = NameCollation::Binary;
    source.SetRecordSource(
        {u"SELECT x.coll AS coll FROM pragma_index_list('Name') AS l, pragma_index_xinfo(l.name) AS x "
         "WHERE x.seqno = 1 AND x.name = 'Name' AND x.key = 1 AND EXISTS "
         "(SELECT 1 FROM pragma_index_xinfo(l.name) AS t WHERE t.seqno = 0 AND t.name = 'Type')"_s,
         {}});
    if (!source.Refresh())
        return false;
    if (!source.recordset().Eof()
        && GetFieldText(source.recordset(), u"coll"_s).compare(u"NOCASE", Qt::CaseInsensitive) == 0)
        collation = NameCollation::NoCase;
    return true;
}

QString PrefixSuccessor(const QString &prefix, NameCollation collation)
{
    const bool noCase = collation == NameCollation::NoCase;
    QList<uint> points = (noCase ? AsciiLower(prefix) : prefix).toUcs4();
    while (!points.isEmpty()) {
        uint last = points.takeLast() + 1;
        if (last == 0xD800)
            last = 0xE000;   // no text holds a lone surrogate
        if (noCase && last == u'A')
            last = u'[';     // no text compares between "@" and "[" when A to Z read as a to z
        if (last <= 0x10FFFF) {
            points.append(last);
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), points.size());
        }
    }
    return QString();
}

Query CompletionQuery(const QString &nameType, const QString &prefix, int limit, NameCollation collation)
{
    const QString as = collation == NameCollation::NoCase ? u" COLLATE NOCASE"_s : QString();
    const QString successor = PrefixSuccessor(prefix, collation);
    Query q;
    q.sql = u"SELECT Name FROM Name WHERE Type = ?"_s + as + u" AND Name >= ?"_s + as;
    q.params = {nameType, prefix};
    if (!successor.isEmpty()) {
        q.sql += u" AND Name < ?"_s + as;
        q.params.append(successor);
    }
    q.sql += u" ORDER BY Name_E"_s + as + u", rowid LIMIT ?"_s;
    q.params.append(limit);
    return q;
}

const std::vector<SpellingRule> &SpellingRules()
{
    return Rules;
}

QString SpellingForm(const QString &spelling)
{
    const CostTable &costs = Costs();
    QString form(spelling.size(), Qt::Uninitialized);
    QChar *out = form.data();
    qsizetype n = 0;
    for (const QChar c : spelling) {
        char16_t u = c.unicode();
        const bool hebrew = u >= HebrewFirst && u <= HebrewLast;
        if (hebrew)
            u = costs.fold[u - HebrewFirst];
        if (hebrew && n > 0 && out[n - 1] == QChar(u) && costs.single[u - HebrewFirst])
            continue;
        out[n++] = QChar(u);
    }
    form.truncate(n);
    return form;
}

int SpellingDistance(QStringView a, QStringView b, int limit)
{
    // Weighted edit distance with swaps of neighbours (optimal string alignment), three
    // rows kept. Rows run over `a`, columns over `b`.
    const CostTable &costs = Costs();
    const qsizetype n = b.size();
    std::vector<int> buffer(3 * (n + 1));
    int *before = buffer.data();          // row i - 2
    int *previous = before + (n + 1);     // row i - 1
    int *current = previous + (n + 1);    // row i
    previous[0] = 0;
    for (qsizetype j = 1; j <= n; ++j)
        previous[j] = previous[j - 1] + costs.Indel(b[j - 1].unicode());
    int previousMin = 0;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        const char16_t ai = a[i - 1].unicode();
        current[0] = previous[0] + costs.Indel(ai);
        int rowMin = current[0];
        for (qsizetype j = 1; j <= n; ++j) {
            const char16_t bj = b[j - 1].unicode();
            const bool atEnd = i == a.size() && j == n;
            int d = std::min(previous[j] + costs.Indel(ai), current[j - 1] + costs.Indel(bj));
            d = std::min(d, previous[j - 1] + costs.Substitute(ai, bj, atEnd));
            if (i > 1 && j > 1 && ai == b[j - 2].unicode() && a[i - 2].unicode() == bj && ai != bj)
                d = std::min(d, before[j - 2] + OrdinaryEditCost);
            current[j] = d;
            rowMin = std::min(rowMin, d);
        }
        // A swap of neighbours reaches two rows on, so two rows above the limit end it.
        if (rowMin > limit && previousMin > limit)
            return limit + 1;
        previousMin = rowMin;
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[n];
}

int NearLimit(qsizetype length)
{
    return OrdinaryEditCost * int(std::max<qsizetype>(1, length / 3));
}

bool SpellingIndex::Build(const QString &databasePath, const QString &nameType, QString *error,
                          NameCollation collation)
{
    m_entries.clear();
    m_forms.clear();
    m_names.clear();
    m_familyNums.clear();
    m_sortKeys.clear();
    m_titles.clear();

    DataSource source;
    source.SetDatabaseName(databasePath);
    source.SetRecordSource(FamilyTitlesQuery(nameType));
    if (!source.Refresh())
        return Fail(error, source.LastError());
    for (Recordset &rs = source.recordset(); !rs.Eof(); rs.MoveNext()) {
        const QString num = GetFieldText(rs, u"Family_Num"_s);
        if (!m_titles.contains(num))
            m_titles.insert(num, GetFieldText(rs, u"Description"_s));
    }

    // Stepped row by row rather than materialized: the table may hold 200,000 spellings.
    QString openError;
    const sqlite::Connection db = sqlite::Open(databasePath, &openError);
    if (!db)
        return Fail(error, openError);
    const Query query = SpellingsQuery(nameType);
    sqlite::Statement stmt(db, query.sql);
    if (!stmt.IsValid() || !stmt.Bind(query.params))
        return Fail(error, stmt.Error());
    // Each spelling once: with the family of its first row, as the look-up takes it, and
    // where its first row stands in the names list.
    QHash<QString, qsizetype> seen;
    while (stmt.Step()) {
        const QString name = stmt.Value(0).toString();
        const qint64 row = stmt.Value(2).toLongLong();
        const QVariant key = stmt.Value(3);
        const SortKey sortKey{key.isNull(),
                              collation == NameCollation::NoCase ? AsciiLower(key.toString()) : key.toString(), row};
        const auto it = seen.constFind(name);
        if (it != seen.constEnd()) {
            Entry &entry = m_entries[size_t(it.value())];
            if (row < entry.familyRow) {
                entry.familyRow = row;
                m_familyNums[entry.name] = stmt.Value(1).toString();
            }
            if (sortKey < m_sortKeys.at(entry.name))
                m_sortKeys[entry.name] = sortKey;
            continue;
        }
        const QString form = SpellingForm(name);
        if (form.isEmpty() || form.size() > 0xFFFF)
            continue;
        seen.insert(name, qsizetype(m_entries.size()));
        Entry entry;
        entry.formStart = quint32(m_forms.size());
        entry.formLength = quint16(form.size());
        entry.letters = LetterMask(form);
        entry.name = m_names.size();
        entry.familyRow = row;
        m_forms.insert(m_forms.end(), form.utf16(), form.utf16() + form.size());
        m_entries.push_back(entry);
        m_names.append(name);
        m_familyNums.append(stmt.Value(1).toString());
        m_sortKeys.append(sortKey);
    }
    if (!stmt.Error().isEmpty())
        return Fail(error, stmt.Error());
    return true;
}

QList<NearSpelling> SpellingIndex::Nearest(const QString &typed, int limit) const
{
    const QString form = SpellingForm(typed);
    if (form.isEmpty() || limit <= 0)
        return {};
    const int near = NearLimit(form.size());
    const quint32 letters = LetterMask(form);
    const int cheapest = Costs().cheapest;

    // Only the spellings whose length and letters leave the distance within reach.
    std::vector<std::pair<int, qsizetype>> found;   // distance, entry
    for (qsizetype e = 0; e < qsizetype(m_entries.size()); ++e) {
        const Entry &entry = m_entries[size_t(e)];
        if (cheapest * std::abs(int(entry.formLength) - int(form.size())) > near)
            continue;
        if (LetterBound(letters, entry.letters) > near)
            continue;
        const QStringView candidate(m_forms.data() + entry.formStart, entry.formLength);
        const int d = SpellingDistance(form, candidate, near);
        if (d <= near)
            found.emplace_back(d, e);
    }
    // At equal distance in the names list's order.
    std::sort(found.begin(), found.end(), [this](const auto &x, const auto &y) {
        if (x.first != y.first)
            return x.first < y.first;
        return m_sortKeys.at(m_entries[size_t(x.second)].name) < m_sortKeys.at(m_entries[size_t(y.second)].name);
    });
    if (qsizetype(found.size()) > limit)
        found.resize(size_t(limit));

    QList<NearSpelling> result;
    result.reserve(qsizetype(found.size()));
    for (const auto &[distance, e] : found) {
        const Entry &entry = m_entries[size_t(e)];
        NearSpelling s;
        s.name = m_names.at(entry.name);
        s.familyNum = m_familyNums.at(entry.name);
        const auto title = m_titles.constFind(s.familyNum);
        s.hasFamilyRow = title != m_titles.constEnd();
        if (s.hasFamilyRow)
            s.description = title.value();
        s.distance = distance;
        result.append(s);
    }
    return result;
}

NameSearch::NameSearch(const QString &databasePath)
{
    m_source.SetDatabaseName(databasePath);
}

NameSearch::~NameSearch() = default;

bool NameSearch::KnowCollation()
{
    if (m_collation)
        return true;
    NameCollation collation = NameCollation::Binary;
    if (!ReadNameCollation(m_source, collation)) {
        m_error = m_source.LastError();
        return false;
    }
    m_collation = collation;
    return true;
}

bool NameSearch::Complete(const QString &nameType, const QString &typed, QStringList &spellings)
{
    spellings.clear();
    m_error.clear();
    const QString prefix = CleanTypedName(typed);
    if (prefix.isEmpty())
        return true;
    if (!KnowCollation())
        return false;
    // A spelling stored twice shows once, where it first stands. Such spellings are few,
    // so the rows are asked for again, more of them, only when they took places.
    for (int rows = CompletionLimit;; rows *= 4) {
        m_source.SetRecordSource(CompletionQuery(nameType, prefix, rows, *m_collation));
        if (!m_source.Refresh()) {
            m_error = m_source.LastError();
            spellings.clear();
            return false;
        }
        spellings.clear();
        Recordset &rs = m_source.recordset();
        for (; !rs.Eof() && spellings.size() < CompletionLimit; rs.MoveNext()) {
            const QString spelling = GetFieldText(rs, u"Name"_s);
            if (!spellings.contains(spelling))
                spellings.append(spelling);
        }
        if (spellings.size() == CompletionLimit || rs.RecordCount() < rows)
            return true;
    }
}

bool NameSearch::Nearest(const QString &nameType, const QString &typed, QList<NearSpelling> &spellings, int limit)
{
    spellings.clear();
    m_error.clear();
    const QString name = CleanTypedName(typed);
    if (name.isEmpty())
        return true;
    std::unique_ptr<SpellingIndex> &index = m_indexes[nameType == u"M" ? 0 : 1];
    if (!index) {
        if (!KnowCollation())
            return false;
        auto built = std::make_unique<SpellingIndex>();
        if (!built->Build(m_source.DatabaseName(), nameType, &m_error, *m_collation))
            return false;
        index = std::move(built);
    }
    spellings = index->Nearest(name, limit);
    return true;
}

} // namespace mavrelon::data
