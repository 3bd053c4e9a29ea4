#pragma once

#include "core/TextUtils.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace mavrelon::data {
class Recordset;
}

namespace mavrelon::results {

// The fixed words in front of the fields of the results and extract documents.
QString SeferString();      // "ספר"
QString TsiunString();      // "ציון"
QString TamlilString();     // "תמליל"
// "מקורות" and "סה"כ", reversed when the display does not order Hebrew by itself.
QString MekorotString(bool hebrewDisplay);
QString SachHakolString(bool hebrewDisplay);
QString MekorotString();    // with HebrewDisplay of the application state
QString SachHakolString();

// Database text on its way into a document: the characters the markup gives a role of
// its own (1 and 2 around a source number, 16 and 17 around a code) are removed, so that
// a stray byte in a card cannot renumber the sources or inject a code. The paragraph
// marks "%" and "#" stay: they are the document's own format.
QString CleanDocumentText(const QString &text);

// A label and its value as the documents write them: the label in colour 3 and style 3
// (back at the start edge first when `fromStart`), the value in the value column in the
// body style and colour, then `end` ("%" or "#").
QString FieldLine(const QString &label, const QString &value, bool fromStart, QChar end = u'%');

struct ResultsDocument final {
    QString document;
    qint32 count = 0;       // number of sources
    QString countLine;      // the caption of the count panel
};

// The results document over every record of `sources` in record order (the record set
// is left past its last record), with `selectedNames` marked in the card texts.
ResultsDocument BuildResultsDocument(data::Recordset &sources, const QStringList &selectedNames,
                                     bool hebrewDisplay);

// What the results document shows of one source. Name and text as GetFieldText reads
// them; the place as stored, since only an empty one leaves its line out (a Null keeps it).
struct SourceFields final {
    QString name;
    QVariant place;
    QString text;
};

// The columns of SourceFields in a result with `fields`, found without case.
struct SourceColumns final {
    explicit SourceColumns(const QStringList &fields);
    int name = -1;
    int place = -1;
    int text = -1;
};

// The current record of `sources`.
SourceFields ReadSource(const data::Recordset &sources, const SourceColumns &columns);

// The results document a source at a time: Header(), then AppendSource() for each
// source in order. BuildResultsDocument is these over every record.
class ResultsDocumentWriter final
{
public:
    ResultsDocumentWriter(const QStringList &selectedNames, bool hebrewDisplay);

    static QString Header();
    // Appends `source` as source `number` (1-based).
    void AppendSource(QString &doc, const SourceFields &source, qint32 number) const;
    // The same from the fields as they are held, without copies.
    void AppendSource(QString &doc, const QString &name, const QVariant &place, const QString &text,
                      qint32 number) const;
    // The colour pairs ("Ck" as bit k) a source's markup can name: its number ("C8"), the
    // labels ("C3"), the values ("C0") and the marked names ("C1").
    static constexpr quint32 Colors = 1u << 0 | 1u << 1 | 1u << 3 | 1u << 8;
    // The styles ("Nk" as bit k) of the passages, the paragraphs that are broken into
    // lines: the text ("N0"), the marked names ("N1") and pointed words ("N5").
    static constexpr quint32 PassageStyles = 1u << 0 | 1u << 1 | 1u << 5;

private:
    core::NameSet m_names;
    bool m_hebrewDisplay = true;
    QString m_beforeNumber, m_afterNumber, m_tsiunLine, m_tamlilLine;
};

// The count line: "סה"כ 12 מקורות", its words swapped and reversed for a display that
// does not order Hebrew by itself.
QString CountLine(qint32 count, bool hebrewDisplay);

} // namespace mavrelon::results
