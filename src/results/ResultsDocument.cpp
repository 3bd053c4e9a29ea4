#include "ResultsDocument.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "richtext/Markup.h"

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

QString CleanDocumentText(const QString &text)
{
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

QString FieldLine(const QString &label, const QString &value, bool fromStart, QChar end)
{
    return richtext::Code(u"C3"_s) + richtext::Code(u"N3"_s) + (fromStart ? richtext::Code(u"J0"_s) : QString())
        + label + richtext::Code(u"J8"_s) + richtext::Code(u"N0"_s) + richtext::Code(u"C0"_s) + value + end;
}

ResultsDocument BuildResultsDocument(data::Recordset &sources, const QStringList &selectedNames,
                                     bool hebrewDisplay)
{
    ResultsDocument result;
    QString doc = richtext::Header(2);
    qint32 counter = 0;
    const core::NameSet names(selectedNames);
    sources.MoveFirst();
    while (!sources.Eof()) {
        ++counter;
        doc += richtext::Code(u"J0"_s) + richtext::Code(u"C8"_s) + richtext::Code(u"N8"_s)
            + richtext::SourceNumber(counter) + u".%"_s;
        doc += FieldLine(SeferString(), CleanDocumentText(data::GetFieldText(sources, u"Name"_s)), false);
        // Only the empty string leaves the place line out: a citation without any value
        // still gets its line, with nothing after the label.
        const QVariant place = sources.Field(u"Point_To_Place"_s);
        if (place.isNull() || !place.toString().isEmpty())
            doc += FieldLine(TsiunString(), CleanDocumentText(place.toString()), true);
        const QString text = CleanDocumentText(data::GetFieldText(sources, u"Text"_s));
        doc += FieldLine(TamlilString(), core::MarkNames(text, names, hebrewDisplay), true);
        sources.MoveNext();
    }
    result.document = doc;
    result.count = counter;
    result.countLine = CountLine(counter, hebrewDisplay);
    return result;
}

} // namespace mavrelon::results
