// The document markup parser, the layout and the three exports. The input is a font
// style for "N1" (up to a zero byte, when there is one) and then the markup. The RTF
// must stay well-formed: balanced groups, only ASCII, every Hebrew letter escaped.
#include "FuzzCommon.h"

#include "richtext/Exports.h"
#include "richtext/Layout.h"
#include "richtext/Markup.h"
#include "richtext/TextMeasure.h"

#include <QString>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// Widths that depend on the text only, so that the layout runs without fonts too.
class FixedMeasure final : public richtext::TextMeasure
{
public:
    // Strictly additive, with no kerning: "abc" is 36 wide in style 5 and 30 in the others.
    double Width(const QString &text, int style) const override { return text.size() * (style == 5 ? 12.0 : 10.0); }
    double Ascent(int) const override { return 8; }
    double Descent(int) const override { return 2; }
    double AverageLetterWidth() const override { return 10; }
    double Points(double points) const override { return points; }
};

// One pass that tracks the nesting depth of groups; escaped braces are text and do not count.
void CheckRtf(const QString &rtf)
{
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char16_t c = rtf.at(i).unicode();
        if (c >= 128)
            fuzz::Fail("RTF holds a character that is not ASCII", rtf.mid(i, 40));
        if (c == u'\\') {
            if (i + 1 >= rtf.size())
                fuzz::Fail("RTF ends with a backslash");
            const char16_t next = rtf.at(i + 1).unicode();
            if (next == u'\\' || next == u'{' || next == u'}') {
                // Steps over the escaped character too. In \\{ the second backslash would
                // otherwise pair with the brace and hide a real group opening.
                ++i;
                continue;
            }
            // Four characters are enough: \fs20 passes as \fs2, while a negative size or one with
            // a leading zero stops here.
            if (rtf.mid(i, 4) == u"\\fs-"_s || rtf.mid(i, 4) == u"\\fs0"_s)
                fuzz::Fail("RTF font size out of range", rtf.mid(i, 20));
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            // Tested at each closing brace, because "}{" would still end at depth 0.
            if (--depth < 0)
                fuzz::Fail("RTF closes a group it never opened", rtf.mid(qMax<qsizetype>(0, i - 40), 80));
        }
    }
    if (depth != 0)
        fuzz::Fail("RTF groups are not balanced");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    fuzz::Initialise();
    const fuzz::Split input = fuzz::SplitAtZero(data, size);
    const QByteArray &markupBytes = input.hasSecond ? input.second : input.first;
    // Set on every run, since the store outlives the input: without a zero byte the empty value
    // restores the default, so no style carries over from the input before.
    fuzz::SetFontStyle(u"N1"_s, input.hasSecond ? QString::fromUtf8(input.first) : QString());

    const richtext::Document doc = richtext::ParseDocument(QString::fromUtf8(markupBytes));
    for (const richtext::SourceInfo &s : doc.sources) {
        // The range is half open: a source that starts at paragraph 3 with 2 paragraphs needs a
        // document of at least 5.
        if (s.firstParagraph < 0 || s.firstParagraph + s.paragraphCount > doc.paragraphs.size())
            fuzz::Fail("source outside the paragraphs");
    }

    FixedMeasure measure;
    richtext::LayoutOptions options;
    // Narrow on purpose for the fixed widths: twelve letters of 10 already add up to 120.
    options.width = 120;
    options.limitExtracts = true;
    options.extractLines = 2;
    richtext::DocumentLayout layout(doc, measure, options);
    layout.LayoutAll();
    if (layout.Count() > 0)
        layout.ParagraphAt(layout.TotalHeight() / 2);

    richtext::ExportRequest request;
    request.settingsRoot = fuzz::SettingsRoot();
    request.width = 300;
    request.limitExtracts = true;
    request.extractLines = 3;
    request.kind = richtext::ExportKind::PlainText;
    // The plain text is dropped; this call can only fail by crashing. The same request then serves
    // the other two kinds, with just the fields that differ changed.
    richtext::ExportDocument(doc, request);
    request.kind = richtext::ExportKind::RichText;
    CheckRtf(richtext::ExportDocument(doc, request));
    request.kind = richtext::ExportKind::PrintText;
    request.printWidth = 2000;
    const QString print = richtext::ExportDocument(doc, request);
    // Holds for an empty document as well.
    if (!print.endsWith(u"*\r\n"_s))
        fuzz::Fail("print text does not end with a line marker");
    return 0;
}
