#include "ResultsDocument.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "richtext/Markup.h"

#include <QVarLengthArray>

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

namespace {

// The start of a source, from the end of the one before it (its "%") to the book's value:
// the number in place, so that the fixed words and codes are one append.
class SourceHead final
{
public:
    SourceHead()
    {
        const QString before = richtext::Code(u"J0"_s) + richtext::Code(u"C8"_s) + richtext::Code(u"N8"_s)
            + richtext::NumberOpen;
        const QString after = richtext::NumberClose + u".%"_s + FieldLabel(SeferString(), false);
        m_chars.append(u'%');
        m_chars.append(before.constData(), before.size());
        m_numberAt = m_chars.size();
        m_after = after;
    }

    // Source `n` (from 1): the first has no "%" before it.
    void Append(QString &doc, qint32 n)
    {
        QChar digits[10];
        qsizetype count = 0;
        for (quint32 rest = quint32(n); count == 0 || rest != 0; rest /= 10)
            digits[count++] = QChar(char16_t(u'0' + rest % 10));
        m_chars.resize(m_numberAt);
        while (count > 0)
            m_chars.append(digits[--count]);
        m_chars.append(m_after.constData(), m_after.size());
        const qsizetype skip = n == 1 ? 1 : 0;
        doc.append(m_chars.constData() + skip, m_chars.size() - skip);
    }

private:
    QVarLengthArray<QChar, 128> m_chars;
    qsizetype m_numberAt = 0;
    QString m_after;
};

} // namespace

// One string, appended to in place and reserved once: five thousand sources make a
// document of several megabytes, and every intermediate string would be a copy of it.
// The fixed parts of a source are joined once, so that each source is a few appends.
ResultsDocument BuildResultsDocument(data::Recordset &sources, const QStringList &selectedNames,
                                     bool hebrewDisplay)
{
    ResultsDocument result;
    // The columns once, not a search of the field names without case for every field of
    // every row.
    const int nameColumn = sources.Column(u"Name"_s);
    const int placeColumn = sources.Column(u"Point_To_Place"_s);
    const int textColumn = sources.Column(u"Text"_s);
    // Reserved once: a string that grows as it is written can take twice its size, and
    // the exports keep the document while they run.
    qsizetype size = 0;
    for (sources.MoveFirst(); !sources.Eof(); sources.MoveNext())
        size += data::GetFieldText(sources, textColumn).size() + data::GetFieldText(sources, nameColumn).size() + 80;
    QString doc;
    doc.reserve(size + size / 8);
    doc += richtext::Header(2);
    SourceHead head;
    const QString tsiunLine = u'%' + FieldLabel(TsiunString(), true);
    const QString tamlilLine = u'%' + FieldLabel(TamlilString(), true);
    qint32 counter = 0;
    const core::NameSet names(selectedNames);
    sources.MoveFirst();
    while (!sources.Eof()) {
        ++counter;
        head.Append(doc, counter);
        doc += CleanDocumentText(data::GetFieldText(sources, nameColumn));
        // Only the empty string leaves the place line out: a citation without any value
        // still gets its line, with nothing after the label.
        const QVariant place = sources.Field(placeColumn);
        const QString placeText = place.toString();
        if (place.isNull() || !placeText.isEmpty()) {
            doc += tsiunLine;
            doc += CleanDocumentText(placeText);
        }
        doc += tamlilLine;
        // The marking finds the reserved characters in its own scan; the rare passage
        // that has one is cleaned first.
        const QString text = data::GetFieldText(sources, textColumn);
        if (!core::TryAppendMarkedNames(doc, text, names, hebrewDisplay))
            core::AppendMarkedNames(doc, CleanDocumentText(text), names, hebrewDisplay);
        sources.MoveNext();
    }
    if (counter > 0)
        doc += u'%';
    result.document = doc;
    result.count = counter;
    result.countLine = CountLine(counter, hebrewDisplay);
    return result;
}

} // namespace mavrelon::results
