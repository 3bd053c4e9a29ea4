#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// The document markup that the windows write and the rich text view reads, and the model
// the parser makes of it.
namespace mavrelon::richtext {

inline constexpr QChar CodeOpen = QChar(char16_t(16));
inline constexpr QChar CodeClose = QChar(char16_t(17));
inline constexpr QChar NumberOpen = QChar(char16_t(1));
inline constexpr QChar NumberClose = QChar(char16_t(2));

// Style index of "N8", the source number; 0..6 are "N0".."N6". Also the print style
// index of "Numbers".
inline constexpr int NumberStyle = 8;
inline constexpr int StyleCount = 9;
// Colour pair of "C8"; 0..4 are "C0".."C4".
inline constexpr int NumberColor = 8;
inline constexpr int ColorCount = 9;
// "J8": the value column, in average letter widths of the body style.
inline constexpr int ValueColumn = 8;

// --- Writer -----------------------------------------------------------------------------

// One code block: character 16, the code, character 17.
QString Code(const QString &code);
// The header block with the document type (2 numbered sources, 0 a plain document),
// followed by the "A1" and "L1" blocks, exactly as every window writes it.
QString Header(int type);
// The number of source n: character 1, n in decimal, character 2.
QString SourceNumber(int n);

// --- Model ------------------------------------------------------------------------------

struct Run final {
    QString text;   // as the document has it (pointed words in the legacy layout)
    int style = 0;  // 0..6, NumberStyle
    int color = 0;  // 0..4, NumberColor
};

// A stretch of a paragraph that starts at a column; its wrapped lines hang there.
struct Segment final {
    int column = 0;  // in average letter widths: 0 or ValueColumn
    QList<Run> runs;
};

struct Paragraph final {
    QList<Segment> segments;
    int source = -1;          // 0-based source it belongs to, -1 outside every source
    bool numberLine = false;  // holds the number of its source
    bool extract = false;     // the last paragraph of a source in a numbered document
    bool IsEmpty() const;
    QString PlainText() const;
};

struct SourceInfo final {
    int firstParagraph = 0;
    int paragraphCount = 0;
    QString number;  // the digits written in the document
};

struct DocumentHeader final {
    bool present = false;
    int type = 0;               // T: 2 numbered sources, 0 plain
    int paragraphSpace = 0;     // S: points between paragraphs
    QString paragraphMarks = QStringLiteral("%");  // P
    QString styleSet = QStringLiteral("Velmora");  // H: font set under "DataBases\"
    QString styleSetE = QStringLiteral("Velmora"); // E
    bool rightToLeft = true;    // L
    bool operator==(const DocumentHeader &) const = default;
};

struct Document final {
    DocumentHeader header;
    QList<Paragraph> paragraphs;
    QList<SourceInfo> sources;
    bool Numbered() const { return header.type == 2; }
    // The settings key of the font styles, "DataBases\" + the H field.
    QString StyleKey() const;
};

} // namespace mavrelon::richtext

// Their members move by a copy of their bytes: the lists of them move so, not one by one.
Q_DECLARE_TYPEINFO(mavrelon::richtext::Run, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(mavrelon::richtext::Segment, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(mavrelon::richtext::Paragraph, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(mavrelon::richtext::SourceInfo, Q_RELOCATABLE_TYPE);

namespace mavrelon::richtext {

// Reads any string. Never fails: an unknown code is ignored, a block that is never
// closed ends at the end of the text, stray control characters are dropped.
Document ParseDocument(const QString &markup);

class MarkupParser;

// The same parse, of markup that comes a piece at a time: each paragraph is handed out
// once nothing later can change it, so a long document is never held whole. The
// paragraphs taken, in order, are those ParseDocument gives for the pieces joined.
// The document-wide fields (the header, an "L" code) are read as they come: the
// paragraphs' layout reads them, so they belong before the first paragraph, as every
// window writes them.
class MarkupReader final
{
public:
    MarkupReader();
    ~MarkupReader();
    Q_DISABLE_COPY_MOVE(MarkupReader)

    void Feed(QStringView piece);
    // The end of the markup: every paragraph left becomes final.
    void Finish();
    // The paragraphs made final since the last call.
    QList<Paragraph> TakeParagraphs();
    // The same, added to the end of `to`.
    void TakeParagraphs(std::vector<Paragraph> &to);
    // Paragraphs done with, given back (and `spent` emptied): the reader makes the next
    // ones in their lists and strings where nothing else holds those, a few hundred kept
    // at most, instead of freeing them and asking for new ones. The paragraphs made are
    // the same either way.
    void Recycle(std::vector<Paragraph> &spent);
    // The header and the sources so far; no paragraphs. A source's paragraphCount counts
    // its paragraphs taken so far.
    const Document &document() const { return m_doc; }
    // The colour pairs (bit k for "Ck") of what was fed and not taken yet: the runs of
    // the paragraphs held, the colour in force, the codes of markup not read yet.
    quint32 HeldColors() const;

private:
    Document m_doc;
    std::unique_ptr<MarkupParser> m_parser;
    QString m_tail;  // the end of the last piece, read with the next one
};

// The colour pairs that the "C" codes of `markup` name (bit k for "Ck").
quint32 ColorCodes(QStringView markup);

} // namespace mavrelon::richtext
