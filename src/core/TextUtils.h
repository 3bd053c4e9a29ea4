#pragma once

#include <QByteArray>
#include <QChar>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// The text functions that windows and the print engine share. Characters are Unicode;
// a character's code is its Windows-1255 byte (see Codec1255.h), and what the two
// legacy-layout conversions create or replace is U+F000 + its byte.
namespace mavrelon::core {

// Markup characters that MarkNames writes around a code ("C1", "N5", ...).
inline constexpr QChar CodeOpen = QChar(char16_t(16));
inline constexpr QChar CodeClose = QChar(char16_t(17));

QString ReverseText(const QString &s);

// Whole-number parser with the program's exact rules: blanks around are removed, an
// optional leading "-", digits only, at most 10 digits and not above 2147483647;
// anything else reads as 0.
qint32 ParseLong(const QString &s);

bool IsPositive(qint16 n);

bool IsWordChar(QChar c);

// Cuts text into alternating runs of word and non-word characters. `position` is
// 0-based here: it is the index of the first character to read and, afterwards, of
// the character after the token. Beyond the end: an empty token.
QString NextToken(const QString &text, qsizetype &position);

// Without the vowel points and marks (codes 192 to 211).
QString StripPoints(const QString &s);

// A pointed word in the layout of the pointed-text font.
QString ToMultimodeCodes(const QString &s);

// The chosen names as MarkNames looks them up. Build it once for a document: a family
// may have thousands of spellings, and each token then costs one lookup.
class NameSet final
{
public:
    explicit NameSet(const QStringList &names);
    bool Contains(const QString &name) const { return m_names.contains(name); }
    // Without a copy of `name` unless some chosen name is as long: most words are not.
    bool Contains(QStringView name) const
    {
        const bool possible = name.size() < 64 ? (m_lengths >> name.size()) & 1 : m_longName;
        return possible && Find(name);
    }
    // The distinct first characters of the names, when they are at most four and all
    // word characters: the marking then passes over text where no name can start
    // several characters at a time. Otherwise ScanByToken() is true.
    QStringView Initials() const { return QStringView(m_initials.data(), m_initialCount); }
    // The first two characters of every name, first and second in turn, when each name
    // has two Hebrew letters there and they make at most four pairs: the scan then looks
    // only where a word starts with one of them. Otherwise empty.
    QStringView Pairs() const { return QStringView(m_pairs.data(), 2 * m_pairCount); }
    bool ScanByToken() const { return m_scanByToken; }
    // False when no name starts with `c`; true also when that is not known.
    bool MayStartWith(QChar c) const
    {
        if (m_scanByToken)
            return true;
        for (qsizetype k = 0; k < m_initialCount; ++k) {
            if (m_initials[k] == c.unicode())
                return true;
        }
        return false;
    }

private:
    bool Find(QStringView name) const;

    QSet<QString> m_names;
    QStringList m_few;       // the names when there are only a few
    quint64 m_lengths = 0;   // bit n: a chosen name of n characters
    bool m_longName = false;
    std::array<char16_t, 4> m_initials{};
    qsizetype m_initialCount = 0;
    std::array<char16_t, 8> m_pairs{};
    qsizetype m_pairCount = 0;
    bool m_scanByToken = false;
};

// Marks each whole word equal to one of the chosen names and puts pointed words in the
// pointed-text font; `hebrewDisplay` as the application state holds it.
QString MarkNames(const QString &text, const NameSet &selectedNames, bool hebrewDisplay);
QString MarkNames(const QString &text, const QStringList &selectedNames, bool hebrewDisplay);
// The same, appended to `out`.
void AppendMarkedNames(QString &out, const QString &text, const NameSet &selectedNames, bool hebrewDisplay);
// The same, unless the text holds a character that the results markup keeps for itself
// (1 and 2 around a source number, CodeOpen and CodeClose): then nothing is appended and
// the answer is false.
bool TryAppendMarkedNames(QString &out, const QString &text, const NameSet &selectedNames, bool hebrewDisplay);

// AppendMarkedNames token by token, without the scan that passes over several
// characters at once: what a processor without SSE2 runs, and what tests compare the
// fast scan with.
void AppendMarkedNamesByToken(QString &out, const QString &text, const NameSet &selectedNames, bool hebrewDisplay);

// The same with SelectedNames and HebrewDisplay of the application state.
QString MarkNames(const QString &text);

QString TextAshkenaz();
QString TextSepharad();
QString TextList();
QString TextResponsa();

// Letters alef..tav (codes 224..250) become the legacy characters of code - 96.
QString ToLowHebrewCodes(const QString &s);

// The characters of s as single bytes in the program's 8-bit code page (Windows-1255);
// an empty s gives one zero byte.
QByteArray ToAnsiBytes(const QString &s);

} // namespace mavrelon::core
