/*
 * Composes markup strings from database fields and, in full-text mode, from a file on disk. File
 * bytes are decoded from Windows-1255 and prepared line by line into one string; stored text skips
 * those steps. Either text is cleaned before it is joined with codes, because cleaning removes the
 * characters that enclose a code. Nothing is kept between calls, and the language of the cut note
 * comes from the application state.
 */
#include "SourceDocuments.h"

#include "ResultsDocument.h"
#include "core/AppState.h"
#include "core/Codec1255.h"
#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "richtext/Markup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mavrelon::results {

// Dots are refused only as the whole name, so "a..b.txt" passes while ".." does not. The colon
// test also stops a drive-relative name such as "C:a.txt", which holds no separator.
bool IsSafeFullTextName(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == u"."_s || fileName == u".."_s)
        return false;
    for (QChar c : fileName) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return !QDir::isAbsolutePath(fileName);
}

namespace {

QString PrepareLine(const QString &line)
{
    // Only blanks count here: a line of tabs is not empty, its tabs become blanks.
    bool blank = true;
    for (QChar c : line) {
        if (c != u' ') {
            blank = false;
            break;
        }
    }
    if (blank)
        return u"#"_s;
    QString prepared = line;
    prepared.replace(u'\t', u' ');
    return prepared;
}

} // namespace

// "ab", CR LF, CR LF, "cd" gives " ab # cd". The LF of a CR LF is skipped, or it would count as an
// empty line of its own.
QString FullTextFromBytes(const QByteArray &bytes)
{
    const QString text = core::cp1255::Decode(bytes);
    QString result;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        result += u' ' + PrepareLine(text.mid(start, end - start));
        if (end < n && text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n')
            ++end;
        start = end + 1;
    }
    return result;
}

QString ReadFullText(const QString &programFolder, const QString &fileName)
{
    if (!IsSafeFullTextName(fileName))
        return {};
    // The name is appended directly, so `programFolder` must already end with a separator.
    const QString path = QDir::fromNativeSeparators(programFolder) + fileName;
    const QFileInfo info(path);
    // exists() and isFile() follow a link to its target, so a link needs its own test.
    if (!info.exists() || !info.isFile() || info.isSymLink())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = FullTextFromBytes(file.read(MaxFullTextBytes));
    // A file of exactly MaxFullTextBytes is at its end here and gets no note; one byte more and
    // the note is added.
    if (file.atEnd())
        return text;
    return text + u" # "_s + FullTextCutNote(core::State().HebrewInterface);
}

QString FullTextCutNote(bool hebrewInterface)
{
    if (hebrewInterface)
        return u"[הקובץ ארוך מ-16 MB: מוצגים רק 16 ה-MB הראשונים שלו]"_s;
    return u"[The file is longer than 16 MB: only its first 16 MB are shown]"_s;
}

std::optional<QString> BuildExtractDocument(const data::Recordset &source, bool showFullText,
                                            const QString &programFolder, const QStringList &selectedNames,
                                            bool hebrewDisplay)
{
    QString text;
    if (showFullText) {
        const QString fileName = data::GetFieldText(source, u"File_Name"_s);
        // No name gives no document, while a name whose file cannot be read still gives one, with
        // empty text.
        if (fileName.isEmpty())
            return std::nullopt;
        text = CleanDocumentText(ReadFullText(programFolder, fileName));
    } else {
        text = CleanDocumentText(data::GetFieldText(source, u"Text"_s));
    }
    const QString textPart = richtext::Code(u"J0"_s) + core::MarkNames(text, selectedNames, hebrewDisplay);

    const QString bookLine = FieldLine(SeferString(), CleanDocumentText(data::GetFieldText(source, u"Name"_s)), false);
    const QString place = data::GetFieldText(source, u"Point_To_Place"_s);
    const QString placeLine = place.isEmpty() ? u"%"_s : FieldLine(TsiunString(), CleanDocumentText(place), true, u'#');
    return richtext::Header(0) + bookLine + placeLine + textPart;
}

QString BuildBibliographyDocument(const data::Recordset &book)
{
    return richtext::Header(0) + richtext::Code(u"N0"_s)
        + CleanDocumentText(data::GetFieldText(book, u"Bibliographic"_s));
}

QString KindWord(const QString &code)
{
    if (code == u"R"_s)
        return core::TextList();
    if (code == u"S"_s)
        return core::TextResponsa();
    return {};
}

// The code sets are separate: "S" is a community here but responsa in KindWord.
QString CommunityWord(const QString &code)
{
    if (code == u"A"_s)
        return core::TextAshkenaz();
    if (code == u"S"_s)
        return core::TextSepharad();
    return {};
}

} // namespace mavrelon::results
