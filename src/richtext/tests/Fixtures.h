/*
 * Builds markup strings for tests from codes, labels and plain values. ResultsDocument joins its
 * header with one SourceBlock per source, each carrying a MarkedText, while the extract and
 * bibliography documents spell out a header of their own. Values go in unescaped, so a % inside
 * one would end its paragraph early.
 */
#pragma once

#include "core/TextUtils.h"
#include "richtext/Markup.h"

#include <QString>
#include <QStringList>

// Documents in the exact markup the windows write.
namespace mavrelon::richtext::fixtures {

inline QString C(const char16_t *code)
{
    return Code(QString::fromUtf16(code));
}

inline QString ResultsHeader()
{
    return C(u"GeneralT2;S3;P%^#^;HVelmora;EVelmora;L1;") + C(u"A1") + C(u"L1");
}

inline QString FieldLine(const QString &label, const QString &value, bool withJ0)
{
    return C(u"C3") + C(u"N3") + (withJ0 ? C(u"J0") : QString()) + label + C(u"J8") + C(u"N0") + C(u"C0") + value
        + u'%';
}

// One source block as the results builder writes it.
inline QString SourceBlock(int n, const QString &book, const QString &place, const QString &text)
{
    QString s = C(u"J0") + C(u"C8") + C(u"N8") + SourceNumber(n) + u".%";
    // The same sequence FieldLine gives without J0; the fields after it do carry J0.
    s += C(u"C3") + C(u"N3") + QStringLiteral(u"ספר") + C(u"J8") + C(u"N0") + C(u"C0") + book + u'%';
    // An empty place drops its paragraph altogether, leaving the block three paragraphs instead of
    // four.
    if (!place.isEmpty())
        s += FieldLine(QStringLiteral(u"ציון"), place, true);
    s += FieldLine(QStringLiteral(u"תמליל"), text, true);
    return s;
}

// A card text with a marked name and a pointed word, marked as the results builder does.
inline QString MarkedText(int words)
{
    QString text = QStringLiteral(u"מצאנו את השם אברהם בכתב יד ישן, ונקרא שָׂרָה וְיִצְחָק ");
    static const QStringList filler = {QStringLiteral(u"בקהילה"), QStringLiteral(u"הקדושה"), QStringLiteral(u"אשר"),
                                       QStringLiteral(u"בעיר"), QStringLiteral(u"ורמייזא"), QStringLiteral(u"ושם"),
                                       QStringLiteral(u"נזכר"), QStringLiteral(u"גם"), QStringLiteral(u"בנו")};
    // Each eleventh word gets a comma: i = 10 puts it after filler 1, i = 21 after filler 3, so
    // the commas wander through the nine words.
    for (int i = 0; i < words; ++i)
        text += filler.at(i % filler.size()) + (i % 11 == 10 ? QStringLiteral(u", ") : QStringLiteral(u" "));
    return mavrelon::core::MarkNames(text.trimmed(), {QStringLiteral(u"אברהם"), QStringLiteral(u"יצחק")}, true);
}

inline QString ResultsDocument(int sources, int words = 90)
{
    QString doc = ResultsHeader();
    for (int n = 1; n <= sources; ++n) {
        // Odd sources get a place and even ones none, so two sources already show both block
        // shapes.
        doc += SourceBlock(n, QStringLiteral(u"ספר הזכרונות לקהילת ורמייזא"),
                           n % 2 ? QStringLiteral(u"דף ") + QString::number(n) + QStringLiteral(u" ע\"א") : QString(),
                           MarkedText(words));
    }
    return doc;
}

// A place closes with # where FieldLine writes %, and an empty place leaves a lone % instead.
inline QString ExtractDocument(const QString &book, const QString &place, const QString &text)
{
    QString doc = C(u"GeneralT0;S3;P%^#^;HVelmora;EVelmora;L1;") + C(u"A1") + C(u"L1");
    doc += C(u"C3") + C(u"N3") + QStringLiteral(u"ספר") + C(u"J8") + C(u"N0") + C(u"C0") + book + u'%';
    if (place.isEmpty())
        doc += u'%';
    else
        doc += C(u"C3") + C(u"N3") + C(u"J0") + QStringLiteral(u"ציון") + C(u"J8") + C(u"N0") + C(u"C0") + place + u'#';
    return doc + C(u"J0") + text;
}

inline QString BibliographyDocument(const QString &entry)
{
    return C(u"GeneralT0;S3;P%^#^;HVelmora;EVelmora;L1;") + C(u"A1") + C(u"L1") + C(u"N0") + entry;
}

} // namespace mavrelon::richtext::fixtures
