#include "ResultsDocument.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "richtext/Markup.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace mavrelon::results {

QString SeferString() { return u"ספר"_s; }
QString TsiunString() { return u"ציון"_s; }
QString TamlilString() { return u"תמליל"_s; }

QString MekorotString(bool hebrewDisplay)
{
    const QString word = u"מקורות"_s;
    return hebrewDisplay ? word : core::ReverseText(word);
}

QString SachHakolString(bool hebrewDisplay)
{
    const QString word = u"סה\"כ"_s;
    return hebrewDisplay ? word : core::ReverseText(word);
}

QString MekorotString() { return MekorotString(core::State().HebrewDisplay); }
QString SachHakolString() { return SachHakolString(core::State().HebrewDisplay); }

namespace {

// Every passage is read and almost none has one: one comparison a character, and the
// four only below it.
bool HasMarkupCharacters(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 17 && (u == 1 || u == 2 || u == 16 || u == 17))
            return true;
    }
    return false;
}

} // namespace

QString CleanDocumentText(const QString &text)
{
    // Almost every text has none of them: then it is shared, not copied.
    if (!HasMarkupCharacters(text))
        return text;
    QString out = text;
    out.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 1 || u == 2 || u == 16 || u == 17;
    });
    return out;
}

QString CountLine(qint32 count, bool hebrewDisplay)
{
    const QString n = QString::number(count);
    if (hebrewDisplay)
        return SachHakolString(true) + u' ' + n + u' ' + MekorotString(true);
    return MekorotString(false) + u' ' + n + u' ' + SachHakolString(false);
}

namespace {

// FieldLine's label part: the value follows it.
QString FieldLabel(const QString &label, bool fromStart)
{
    return richtext::Code(u"C3"_s) + richtext::Code(u"N3"_s) + (fromStart ? richtext::Code(u"J0"_s) : QString())
        + label + richtext::Code(u"J8"_s) + richtext::Code(u"N0"_s) + richtext::Code(u"C0"_s);
}

} // namespace

QString FieldLine(const QString &label, const QString &value, bool fromStart, QChar end)
{
    return FieldLabel(label, fromStart) + value + end;
}

SourceColumns::SourceColumns(const QStringList &fields)
{
    for (int c = 0; c < int(fields.size()); ++c) {
        const QString &f = fields.at(c);
        if (name < 0 && f.compare(u"Name"_s, Qt::CaseInsensitive) == 0)
            name = c;
        else if (place < 0 && f.compare(u"Point_To_Place"_s, Qt::CaseInsensitive) == 0)
            place = c;
        else if (text < 0 && f.compare(u"Text"_s, Qt::CaseInsensitive) == 0)
            text = c;
    }
}

SourceFields ReadSource(const data::Recordset &sources, const SourceColumns &columns)
{
    return SourceFields{data::GetFieldText(sources, columns.name), sources.Field(columns.place),
                        data::GetFieldText(sources, columns.text)};
}

// The fixed parts of a source are joined once, so that each source is a few appends.
ResultsDocumentWriter::ResultsDocumentWriter(const QStringList &selectedNames, bool hebrewDisplay)
    : m_names(selectedNames)
    , m_hebrewDisplay(hebrewDisplay)
    , m_beforeNumber(richtext::Code(u"J0"_s) + richtext::Code(u"C8"_s) + richtext::Code(u"N8"_s)
                     + richtext::NumberOpen)
    , m_afterNumber(richtext::NumberClose + u".%"_s + FieldLabel(SeferString(), false))
    , m_tsiunLine(u'%' + FieldLabel(TsiunString(), true))
    , m_tamlilLine(u'%' + FieldLabel(TamlilString(), true))
{
}

QString ResultsDocumentWriter::Header()
{
    return richtext::Header(2);
}

void ResultsDocumentWriter::AppendSource(QString &doc, const SourceFields &source, qint32 number) const
{
    AppendSource(doc, source.name, source.place, source.text, number);
}

void ResultsDocumentWriter::AppendSource(QString &doc, const QString &name, const QVariant &place,
                                         const QString &text, qint32 number) const
{
    // Everything before the passage in one write: the codes, the number
    // (richtext::SourceNumber written in place), the book's label and name, the place's
    // line and the passage's label.
    QChar digits[10];
    qsizetype count = 0;
    for (quint32 rest = quint32(number); count == 0 || rest != 0; rest /= 10)
        digits[count++] = QChar(char16_t(u'0' + rest % 10));
    const bool nameToClean = HasMarkupCharacters(name);
    const QString cleanName = nameToClean ? CleanDocumentText(name) : QString();
    const QStringView nameText = nameToClean ? QStringView(cleanName) : QStringView(name);
    // Only the empty string leaves the place line out: a citation without any value
    // still gets its line, with nothing after the label.
    QString placeHolder;
    const QString &placeText = place.typeId() == QMetaType::QString
        ? *static_cast<const QString *>(place.constData())
        : (placeHolder = place.toString());
    const bool placeLine = place.isNull() || !placeText.isEmpty();
    const bool placeToClean = placeLine && HasMarkupCharacters(placeText);
    const QString cleanPlace = placeToClean ? CleanDocumentText(placeText) : QString();
    const QStringView placeView = placeToClean ? QStringView(cleanPlace) : QStringView(placeText);
    const qsizetype length = m_beforeNumber.size() + count + m_afterNumber.size() + nameText.size()
        + (placeLine ? m_tsiunLine.size() + placeView.size() : 0) + m_tamlilLine.size();
    const qsizetype at = doc.size();
    doc.resize(at + length);
    QChar *out = doc.data() + at;
    const auto put = [&out](QStringView piece) {
        // An empty piece may have no data at all, which memcpy must not be given.
        if (piece.isEmpty())
            return;
        std::memcpy(static_cast<void *>(out), piece.data(), size_t(piece.size()) * sizeof(QChar));
        out += piece.size();
    };
    put(m_beforeNumber);
    while (count > 0)
        *out++ = digits[--count];
    put(m_afterNumber);
    put(nameText);
    if (placeLine) {
        put(m_tsiunLine);
        put(placeView);
    }
    put(m_tamlilLine);
    // The marking finds the reserved characters in its own scan; the rare passage
    // that has one is cleaned first.
    if (!core::TryAppendMarkedNames(doc, text, m_names, m_hebrewDisplay))
        core::AppendMarkedNames(doc, CleanDocumentText(text), m_names, m_hebrewDisplay);
    doc += u'%';
}

// One string, appended to in place and reserved once: five thousand sources make a
// document of several megabytes, and every intermediate string would be a copy of it.
ResultsDocument BuildResultsDocument(data::Recordset &sources, const QStringList &selectedNames,
                                     bool hebrewDisplay)
{
    ResultsDocument result;
    const ResultsDocumentWriter writer(selectedNames, hebrewDisplay);
    // The columns once, not a search of the field names without case for every field of
    // every row.
    const SourceColumns columns(sources.FieldNames());
    // The fields as the record set holds them: a text is lent, not copied (a copy is a
    // count on the string shared with every thread, and at thousands of rows a miss).
    QString nameHolder, textHolder;
    const auto text = [&sources](int column, QString &holder) -> const QString & {
        const QVariant &v = sources.FieldRef(column);
        if (v.typeId() == QMetaType::QString)
            return *static_cast<const QString *>(v.constData());
        holder = v.isNull() ? QString() : v.toString();
        return holder;
    };
    // The room of every passage and name, which the record set counted as it was filled.
    const qsizetype size = sources.TextSize(columns.text) + sources.TextSize(columns.name) + 80 * sources.RecordCount();
    QString doc;
    doc.reserve(size + size / 8);
    doc += ResultsDocumentWriter::Header();
    qint32 counter = 0;
    sources.MoveFirst();
    while (!sources.Eof()) {
        writer.AppendSource(doc, text(columns.name, nameHolder), sources.FieldRef(columns.place),
                            text(columns.text, textHolder), ++counter);
        sources.MoveNext();
    }
    result.document = doc;
    result.count = counter;
    result.countLine = CountLine(counter, hebrewDisplay);
    return result;
}

} // namespace mavrelon::results
