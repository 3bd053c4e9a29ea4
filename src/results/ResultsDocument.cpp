#include "ResultsDocument.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "data/DataSource.h"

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

QString CodeBlock(const QString &code)
{
    return core::CodeOpen + code + core::CodeClose;
}

QString DocumentHeader(const QString &type)
{
    return CodeBlock(u"General"_s + type + u";S3;P%^#^;HVelmora;EVelmora;L1;"_s) + CodeBlock(u"A1"_s)
        + CodeBlock(u"L1"_s);
}

QString CountLine(qint32 count, bool hebrewDisplay)
{
    const QString n = QString::number(count);
    if (hebrewDisplay)
        return SachHakolString(true) + u' ' + n + u' ' + MekorotString(true);
    return MekorotString(false) + u' ' + n + u' ' + SachHakolString(false);
}

ResultsDocument BuildResultsDocument(data::Recordset &sources, const QStringList &selectedNames,
                                     bool hebrewDisplay)
{
    // The label lines share their opening: colour 3, style 3, the label, then the value
    // column in the body style and colour.
    const QString labelOpen = CodeBlock(u"C3"_s) + CodeBlock(u"N3"_s);
    const QString valueOpen = CodeBlock(u"J8"_s) + CodeBlock(u"N0"_s) + CodeBlock(u"C0"_s);
    const QString j0 = CodeBlock(u"J0"_s);

    ResultsDocument result;
    QString doc = DocumentHeader(u"T2"_s);
    qint32 counter = 0;
    sources.MoveFirst();
    while (!sources.Eof()) {
        ++counter;
        doc += j0 + CodeBlock(u"C8"_s) + CodeBlock(u"N8"_s) + QChar(char16_t(1)) + QString::number(counter)
            + QChar(char16_t(2)) + u".%"_s;
        doc += labelOpen + SeferString() + valueOpen + CleanDocumentText(data::GetFieldText(sources, u"Name"_s))
            + u'%';
        // Only the empty string leaves the place line out: a citation without any value
        // still gets its line, with nothing after the label.
        const QVariant place = sources.Field(u"Point_To_Place"_s);
        if (place.isNull() || !place.toString().isEmpty())
            doc += labelOpen + j0 + TsiunString() + valueOpen + CleanDocumentText(place.toString()) + u'%';
        const QString text = CleanDocumentText(data::GetFieldText(sources, u"Text"_s));
        doc += labelOpen + j0 + TamlilString() + valueOpen + core::MarkNames(text, selectedNames, hebrewDisplay)
            + u'%';
        sources.MoveNext();
    }
    result.document = doc;
    result.count = counter;
    result.countLine = CountLine(counter, hebrewDisplay);
    return result;
}

} // namespace mavrelon::results
