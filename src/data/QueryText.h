#pragma once

// The SQL texts of the look-up, the sources query and the database check, without Qt:
// mavrelon-cli's front reads them too, so that both programs send the same statements.
namespace mavrelon::data::sql {

inline constexpr char NameLookup[] =
    "SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Name = ? COLLATE NOCASE ORDER BY rowid";
inline constexpr char FamilyMembers[] =
    "SELECT * FROM Name WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE ORDER BY rowid";
inline constexpr char FamilyTitle[] =
    "SELECT * FROM Family WHERE Type = ? COLLATE NOCASE AND Family_Num = ? COLLATE NOCASE ORDER BY rowid";

// The sources query: the head, one placeholder a spelling ("?", ", ?", ...), the close,
// each filter that is set, the order.
// The IN subquery lists a card once however many chosen spellings point to it.
inline constexpr char SourcesHead[] =
    "SELECT Card.Num AS Num, Card.Point_To_Place AS Point_To_Place, Card.File_Name AS File_Name, "
    "Card.Text AS Text, Book.Name AS Name, Book.SugSefer AS SugSefer, Book.Author AS Author, "
    "Book.EzorSefer AS EzorSefer, Book.Bibliographic AS Bibliographic "
    "FROM Card INNER JOIN Book ON Card.Book_Num = Book.Num "
    "WHERE Card.Num IN (SELECT Card_Num FROM NameCard WHERE Type = ? COLLATE NOCASE "
    "AND Name COLLATE NOCASE IN (";
inline constexpr char SourcesClose[] = "))";
// Inside the card subquery, before its close: every number, whatever its sign or type,
// falls in exactly one slice.
inline constexpr char SourcesSlice[] = ") AND abs(Card_Num % ?) = ?";
inline constexpr char SourcesKindFilter[] = " AND Book.SugSefer = ? COLLATE NOCASE";
inline constexpr char SourcesCommunityFilter[] = " AND Book.EzorSefer = ? COLLATE NOCASE";
inline constexpr char SourcesOrder[] = " ORDER BY Book.IndexCounter, Card.Num";

// Every table and field that a query or a window reads; the database check selects
// them as "SELECT fields FROM table LIMIT 1".
struct TableFields {
    const char *table;
    const char *fields;
};
inline constexpr TableFields RequiredTables[] = {
    {"Name", "Name, Type, Family_Num, Name_E"},
    {"Family", "Type, Family_Num, Description"},
    {"NameCard", "Name, Type, Card_Num"},
    {"Card", "Num, Book_Num, Point_To_Place, File_Name, Text"},
    {"Book", "Num, Name, Author, SugSefer, EzorSefer, Bibliographic, IndexCounter"},
};

} // namespace mavrelon::data::sql
