#pragma once

#include "data/DataSource.h"
#include "data/Query.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Finding a spelling that is written another way: the spellings that begin with what was
// typed, and the nearest spellings when a look-up finds nothing.
namespace mavrelon::data {

inline constexpr int CompletionLimit = 15;
inline constexpr int NearestLimit = 10;

// How the database's index on (Type, Name) compares text: by code point (SQLite's
// BINARY), or with the Latin capitals A to Z read as small letters (NOCASE). The
// completion compares as that index does, so that the index answers it.
enum class NameCollation { Binary, NoCase };

// The collation of the Name column in the database's index on (Type, Name); Binary when
// there is none. False (with source.LastError()) when the database fails.
bool ReadNameCollation(DataSource &source, NameCollation &collation);

// The least text greater, in `collation`, than every text that begins with `prefix`
// there: "אבר" gives "אבש"; with NoCase "Mo" gives "mp". Empty when there is none (every
// character of the prefix is the last code point).
QString PrefixSuccessor(const QString &prefix, NameCollation collation = NameCollation::Binary);

// The spellings of `nameType` that begin with `prefix` (already cleaned as the look-up
// cleans the name), in the names list's order (Name_E), at most `limit` rows. A range on
// the indexed column, `Name >= prefix AND Name < successor`, which the index on
// (Type, Name, Name_E) answers without reading the table.
Query CompletionQuery(const QString &nameType, const QString &prefix, int limit = CompletionLimit,
                      NameCollation collation = NameCollation::Binary);

// How one kind of spelling difference counts. An ordinary edit (a letter added, removed
// or replaced by another, two neighbours swapped) costs OrdinaryEditCost; the rules
// make the differences that spellings of one name show cheap or free.
enum class SpellingRuleKind {
    Fold,          // `letter` is read as `other` (cost 0): final letters
    Single,        // `letter` doubled is read as one (cost 0)
    AddOrRemove,   // `letter` added or removed anywhere costs `cost`
    Swap,          // `letter` for `other`, or the other way, anywhere costs `cost`
    SwapAtEnd,     // `letter` for `other` as the last letter of both costs `cost`
};
struct SpellingRule {
    SpellingRuleKind kind;
    char16_t letter;
    char16_t other;
    int cost;
};
inline constexpr int OrdinaryEditCost = 4;
const std::vector<SpellingRule> &SpellingRules();

// The form in which spellings are compared: the Fold and Single rules applied.
QString SpellingForm(const QString &spelling);

// The cost of turning one form into the other (both from SpellingForm). Above `limit`
// the exact value is not worked out: any result above `limit` means "further".
int SpellingDistance(QStringView a, QStringView b, int limit = 1 << 20);

// The greatest distance that still counts as near for a typed form of `length`
// characters: one ordinary edit in three letters, at least one.
int NearLimit(qsizetype length);

struct NearSpelling {
    QString name;
    QString familyNum;
    bool hasFamilyRow = false;
    QString description;   // the family's title when hasFamilyRow
    int distance = 0;
};

// The spellings of one type held in memory for the nearness search, with their family
// titles. Each spelling once, with the family of its first row, as the look-up takes it.
class SpellingIndex final
{
public:
    // Reads every spelling of `nameType` and the family titles of the database; the
    // names list's order compares Name_E in `collation`. False (with `error`) when the
    // database fails.
    bool Build(const QString &databasePath, const QString &nameType, QString *error = nullptr,
               NameCollation collation = NameCollation::Binary);

    // The near spellings of `typed` (already cleaned), closest first; at equal distance
    // in the names list's order. At most `limit`.
    QList<NearSpelling> Nearest(const QString &typed, int limit = NearestLimit) const;

    qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    struct Entry {
        quint32 formStart = 0;
        quint16 formLength = 0;
        quint32 letters = 0;    // LetterMask of the form
        qsizetype name = 0;     // index into m_names, m_familyNums and m_sortKeys
        qint64 familyRow = 0;   // the row whose family is taken
    };
    // A place in the names list: by Name_E, a Null first, then by row.
    struct SortKey {
        bool null = false;
        QString nameE;
        qint64 row = 0;
        bool operator<(const SortKey &o) const
        {
            if (null != o.null)
                return null;
            const int c = nameE.compare(o.nameE);
            return c != 0 ? c < 0 : row < o.row;
        }
    };
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_forms;   // every form, one after another
    QStringList m_names;
    QStringList m_familyNums;
    QList<SortKey> m_sortKeys;
    QHash<QString, QString> m_titles;   // Family_Num -> Description
};

// The finding of spellings for one database, as the query window and the companion use
// it. The nearness index of a type is built on its first use and kept.
class NameSearch final
{
public:
    explicit NameSearch(const QString &databasePath);
    ~NameSearch();
    Q_DISABLE_COPY_MOVE(NameSearch)

    // The spellings that begin with the text of the name box, cleaned as the look-up
    // cleans it. False when the query fails (LastError()).
    bool Complete(const QString &nameType, const QString &typed, QStringList &spellings);
    // The nearest spellings of the text of the name box, cleaned as the look-up cleans it.
    bool Nearest(const QString &nameType, const QString &typed, QList<NearSpelling> &spellings,
                 int limit = NearestLimit);
    const QString &LastError() const { return m_error; }

private:
    bool KnowCollation();

    DataSource m_source;
    QString m_error;
    std::optional<NameCollation> m_collation;   // read on first use
    std::array<std::unique_ptr<SpellingIndex>, 2> m_indexes;   // "M", "F"
};

} // namespace mavrelon::data
