// The font-style parser and ParseLong. ParseLong is checked against the rules written out
// a second way; a parsed style is measured, as the layout and the printer measure it.
#include "FuzzCommon.h"

#include "core/TextUtils.h"
#include "richtext/TextMeasure.h"
#include "settings/FontStyle.h"

#include <QString>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

qint32 ReferenceParseLong(const QString &s)
{
    // Blanks only: a tab or a line end is no blank.
    QString t = s;
    while (t.startsWith(u' '))
        t.remove(0, 1);
    while (t.endsWith(u' '))
        t.chop(1);
    bool negative = false;
    if (t.startsWith(u'-')) {
        negative = true;
        t = t.mid(1);
    }
    if (t.isEmpty() || t.size() > 10)
        return 0;
    qint64 value = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 2147483647)
        return 0;
    return qint32(negative ? -value : value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    fuzz::Initialise();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    if (core::ParseLong(text) != ReferenceParseLong(text))
        fuzz::Fail("ParseLong differs from its rules", text);

    const settings::FontStyle style = settings::ParseFontStyle(text);
    const settings::FontStyle again = settings::ParseFontStyle(settings::FormatFontStyle(style));
    if (!style.face.contains(u',') && (again.size != style.size || again.bold != style.bold
                                        || again.charset != style.charset || again.face != style.face))
        fuzz::Fail("a formatted style reads back otherwise", text);

    const richtext::DefaultPrintMetrics metrics;
    const double w = metrics.TextWidth(u"אבג abc"_s, style);
    const double h = metrics.TextHeight(u"אבג"_s, style);
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0)
        fuzz::Fail("measure out of range", text + u" w="_s + QString::number(w) + u" h="_s + QString::number(h));
    return 0;
}
