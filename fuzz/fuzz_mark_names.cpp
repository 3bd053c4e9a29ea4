// MarkNames and ToMultimodeCodes with random names. The input is the chosen names, one
// a line, up to a zero byte, then the passage (or the passage alone). MarkNames is
// checked against a plain rereading of its rules.
#include "FuzzCommon.h"

#include "core/Codec1255.h"
#include "core/TextUtils.h"

#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

QString Code(const char16_t *name)
{
    return core::CodeOpen + QString::fromUtf16(name) + core::CodeClose;
}

QString ReferenceMarkNames(const QString &text, const QStringList &names, bool hebrewDisplay)
{
    QString result;
    qsizetype position = 0;
    while (position < text.size()) {
        QString token = core::NextToken(text, position);
        const QString bare = core::StripPoints(token);
        bool found = false;
        for (const QString &n : names)
            found = found || n == bare;
        if (token != bare) {
            result += found ? Code(u"C1") + Code(u"N5") : Code(u"N5");
            result += core::ToMultimodeCodes(token) + Code(u"N0");
            if (found)
                result += Code(u"C0");
            continue;
        }
        // The character of the first character's code (a legacy-layout character has
        // its byte as its code), turned to lower case.
        int first = core::cp1255::CodeOf(token.front());
        if (first >= 'A' && first <= 'Z')
            first += 'a' - 'A';
        if (!hebrewDisplay && first >= 'a' && first <= 'z')
            token = core::ReverseText(token);
        result += found ? Code(u"C1") + Code(u"N1") + token + Code(u"N0") + Code(u"C0") : token;
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    const fuzz::Split input = fuzz::SplitAtZero(data, size);
    const QStringList names = input.hasSecond ? QString::fromUtf8(input.first).split(u'\n') : QStringList();
    const QString text = QString::fromUtf8(input.hasSecond ? input.second : input.first);
    const bool hebrewDisplay = size % 2 == 0;

    const QString marked = core::MarkNames(text, names, hebrewDisplay);
    if (marked != ReferenceMarkNames(text, names, hebrewDisplay))
        fuzz::Fail("MarkNames differs from its rules", text);
    QString byToken;
    core::AppendMarkedNamesByToken(byToken, text, core::NameSet(names), hebrewDisplay);
    if (byToken != marked)
        fuzz::Fail("MarkNames token by token differs from its fast scan", text);

    const QString multimode = core::ToMultimodeCodes(text);
    if (multimode.size() > text.size())
        fuzz::Fail("ToMultimodeCodes made the text longer");
    return 0;
}
