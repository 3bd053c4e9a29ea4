/*
 * Turns print text into runs placed on a printer device. FeedDocument cuts the text into lines at
 * each CR; ReadTextLine takes the first two as settings and collects later ones in the line buffer
 * until a marker line has PrintLine print them. PrintLine returns the height it used, and the sum
 * of those heights decides when a new page and its letterhead are due. BeginDocument comes first
 * and EndDocument last, and the second line must be read before any body line, because it builds
 * the styles and widths that PrintLine uses.
 */
#include "PrintJob.h"

#include "Letterhead.h"
#include "PrinterDevice.h"
#include "Rounding.h"

#include "core/AppState.h"
#include "core/TextUtils.h"
#include "richtext/FontResolver.h"
#include "settings/RegKeys.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace mavrelon::print {
namespace {

constexpr qint32 HebrewCharset = 177;
constexpr auto HeadingFace = u"David";
constexpr qint32 HeadingSize = 12;
constexpr qint32 LetterheadSize = 10;
constexpr double RuleThickness = 5;

struct StyleRow {
    const char16_t *name;
    const char16_t *fallback;
};

// A run names its style by position in this table, not by name: index 0 is N0, 7 is Topics and 8
// is Numbers. Inserting or moving a row changes the font of existing print text. Row 0 also sets
// the unit for columns.
constexpr StyleRow FullSet[] = {
    {u"N0", u"Narkisim, 18, 0, 0, 0, 177"},
    {u"N1", u"Narkisim, 18, 0, 0, 1, 177"},
    {u"N2", u"Narkisim, 18, 1, 0, 0, 177"},
    {u"N3", u"Narkisim, 18, 0, 0, 0, 177"},
    {u"N4", u"Narkisim, 18, 0, 1, 0, 177"},
    {u"N5", u"JQ Hebrew Multimode, 20, 0, 0, 0, 0"},
    {u"N6", u"JQ Hebrew Multimode, 20, 0, 0, 0, 0"},
    {u"Topics", u"Narkisim, 14, 0, 0, 0, 177"},
    {u"Numbers", u"Narkisim, 14, 0, 0, 0, 177"},
};

// In topics mode the indexes start over, so 0 is Topics and 1 is Numbers.
constexpr StyleRow TopicsSet[] = {
    {u"Topics", u"Narkisim, 14, 0, 0, 0, 177"},
    {u"Numbers", u"Narkisim, 14, 0, 0, 0, 177"},
};

// Only a whole line equal to one of these ends the printed line. Items such as "*X*3" or
// "*HARDCR*" are not markers; they are collected and read later by PrintLine.
bool IsLineMarker(const QString &line)
{
    return line == u"*HEBREW*" || line == u"*SKIP*" || line == u"*ENGLISH*";
}

// Far beyond any page, and far from overflowing when margins and widths are added.
constexpr double MaxPosition = 1.0e6;

// Positions come from the print text ("*G*2147483647" times the letter width) and must
// stay on a scale where twips add up without overflow.
qint32 Rounded(double value)
{
    // std::clamp lets a NaN through, and converting a NaN to an integer is undefined, so it is
    // caught first.
    if (std::isnan(value))
        return 0;
    // The clamp comes before the conversion, which is undefined for a double outside the qint32
    // range: 2147483647 times a letter width of 100 becomes 1000000.
    return qint32(RoundHalfEven(std::clamp(value, -MaxPosition, MaxPosition)));
}

} // namespace

PrintSetup SetupFromState(const core::AppState &state, const QString &settingsRoot)
{
    PrintSetup setup;
    setup.SettingsRoot = settingsRoot;
    setup.HebrewInterface = state.HebrewInterface;
    setup.PrintMargin = state.PrintMargin;
    setup.Heading.SelectedNames = state.SelectedNames;
    setup.Heading.BookKindFilter = state.BookKindFilter;
    setup.Heading.CommunityFilter = state.CommunityFilter;
    return setup;
}

PrintJob::PrintJob(PrinterDevice &printer, PrintSetup setup)
    : m_printer(printer)
    , m_setup(std::move(setup))
{
    // The layout code reads the margin from the state, not from the setup, so the two must agree
    // from the start.
    m_state.PrintMargin = m_setup.PrintMargin;
}

bool PrintJob::PrintDocument(const QString &text, bool withTitle)
{
    BeginDocument(withTitle);
    FeedDocument(text);
    return EndDocument();
}

// Resets only the reading of the text. The styles, widths and position are set again when the
// second line arrives.
void PrintJob::BeginDocument(bool withTitle)
{
    m_withTitle = withTitle;
    m_linesRead = 0;
    m_pending.clear();
}

void PrintJob::FeedDocument(QStringView piece)
{
    // With nothing left over, lines are read straight from the piece and only its unfinished tail
    // is copied.
    if (m_pending.isEmpty()) {
        m_pending = piece.mid(ReadLines(piece, false)).toString();
        return;
    }
    // A CR at the end of a piece stays pending with its line. "ab\r" followed by "\ncd" reads
    // nothing at first, then the line "ab", and keeps "cd".
    m_pending += piece;
    m_pending.remove(0, ReadLines(m_pending, false));
}

bool PrintJob::EndDocument()
{
    // The end of the text also ends a line, so a tail without a CR is read as one.
    ReadLines(m_pending, true);
    m_pending.clear();
    // A text of fewer than two lines lacks the rest of its heading: empty lines.
    while (m_linesRead < 2)
        ReadTextLine(QString());
    return m_printer.EndDoc();
}

qsizetype PrintJob::ReadLines(QStringView text, bool atEnd)
{
    // ReadLine's rule: a line ends at CR and the character after the CR is skipped, so
    // a line is whole once that character is there.
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start < size) {
        const qsizetype cr = text.indexOf(u'\r', start);
        // Reading a line before the character after its CR has arrived would leave that character
        // to begin the next line.
        if (!atEnd && (cr < 0 || cr + 1 >= size))
            break;
        if (cr < 0) {
            ReadTextLine(text.mid(start).toString());
            return size;
        }
        ReadTextLine(text.mid(start, cr - start).toString());
        // When the CR is the last character this lands one past the end: for "ab\r" start becomes
        // 4 with a size of 3. The qMin below keeps the returned count within the text.
        start = cr + 2;
    }
    return qMin(start, size);
}

void PrintJob::ReadTextLine(const QString &line)
{
    if (m_linesRead < 2) {
        if (m_linesRead++ == 0) {
            m_state.StyleKey = line;
            return;
        }
        m_state.TopicsMode = core::ParseLong(line) == 1;
        // Building the styles needs both the style key from the first line and the mode from this
        // one, so it cannot happen earlier.
        BuildPrintStyles();
        m_state.BottomMargin = 100;
        // For a printer width of 10000 and a margin of 200 this gives 10000 - 400 - 100 = 9500.
        m_state.LineWidth = Rounded(m_printer.Width() - 2.0 * m_state.PrintMargin - 100);
        m_state.FullLineWidth = m_state.LineWidth;
        StartBody();
        return;
    }
    // Tested for every body line, even an empty one. With a height of 15000 the page changes once
    // the heights add up to 14900. The letterhead does not touch the line buffer, so a line being
    // collected at that moment is printed whole on the new page.
    if (m_printer.Height() <= m_y + m_state.BottomMargin) {
        m_printer.NewPage();
        PrintPageHeader();
        // Counting restarts below the letterhead, not at the top of the page.
        m_y = RoundHalfEven(m_printer.CurrentY());
    }
    if (line.isEmpty())
        return;
    if (!IsLineMarker(line)) {
        m_state.LineBuffer.append(line);
        m_state.LineCount = qint16(m_state.LineBuffer.size());
        return;
    }
    // The collected items are printed before the direction changes, so a marker's direction holds
    // for the line after it. "*SKIP*" keeps the current one. Markers in a row add no height, since
    // an empty buffer prints nothing.
    m_y += PrintLine();
    if (line == u"*HEBREW*")
        m_state.RightToLeftLine = true;
    else if (line == u"*ENGLISH*")
        m_state.RightToLeftLine = false;
    m_state.LineCount = 0;
    m_state.LineBuffer.clear();
}

void PrintJob::StartBody()
{
    // Clears what an earlier job on the same object may have left, since indent and column mark
    // carry over from line to line.
    m_state.RightToLeftLine = true;
    m_state.LineCount = 0;
    m_state.LineBuffer.clear();
    m_state.ColumnMark = 0;
    m_state.Indent = 0;

    PrintPageHeader();
    if (m_withTitle) {
        PrintQueryLine();
        PrintGroupBlock();
        PrintSelectionLine();
        PrintScopeLine();
        m_printer.Print(QString(), PrinterDevice::EndLine);
        m_printer.Print(QString(), PrinterDevice::EndLine);
    }

    // y counts the heights PrintLine reports, not where the printer is: a line without
    // runs moves the printer down but adds nothing here.
    m_y = RoundHalfEven(m_printer.CurrentY());
}

// Works on 1-based positions. For "ab\r\ncd" and pos 1 it returns "ab" and sets pos to 5; the next
// call returns "cd" and sets pos to 8, beyond the length of 6. A pos below 1 reads from the start.
QString PrintJob::ReadLine(const QString &text, qint32 &pos)
{
    const qsizetype start = qMax<qsizetype>(pos, 1) - 1;
    const qsizetype cr = text.indexOf(u'\r', start);
    if (cr < 0) {
        pos = qint32(text.size() + 2);
        return text.mid(start);
    }
    pos = qint32(cr + 1 + 2);
    return text.mid(start, cr - start);
}

void PrintJob::BuildPrintStyles()
{
    // Cleared first, so that a second call does not append behind the old rows and shift the
    // indexes.
    m_state.PrintStyles.clear();
    m_state.PrintStyleCount = 0;
    if (m_state.TopicsMode) {
        for (const StyleRow &row : TopicsSet)
            AddPrintStyle(QString::fromUtf16(row.name), QString::fromUtf16(row.fallback));
    } else {
        for (const StyleRow &row : FullSet)
            AddPrintStyle(QString::fromUtf16(row.name), QString::fromUtf16(row.fallback));
    }
    // Must come before the measuring below, which uses whatever font the printer has. Letter
    // widths of 100, 110 and 120 average to 110, so "*X*3" means an indent of 330.
    ApplyStyle(m_state.PrintStyles.at(0));
    const double sum = m_printer.TextWidth(u"ב"_s) + m_printer.TextWidth(u"ו"_s) + m_printer.TextWidth(u"א"_s);
    m_state.AverageLetterWidth = float(sum / 3);
}

// Appends one style, so the order of calls fixes the indexes. A stored value and the fallback go
// through the same parser and must share its format.
void PrintJob::AddPrintStyle(const QString &valueName, const QString &fallbackDefault)
{
    const QString value = settings::RegKeys::GetValue(
        m_setup.SettingsRoot, QString::fromUtf16(settings::ProductPrefix) + m_state.StyleKey, valueName,
        fallbackDefault);
    m_state.PrintStyles.append(PrintStyle{valueName, settings::ParseFontStyle(value)});
    m_state.PrintStyleCount = qint16(m_state.PrintStyles.size());
}

// All six fields at once: the device builds its font once per change, not per field.
void PrintJob::ApplyStyle(const PrintStyle &style)
{
    m_printer.SetFont(style.Font);
}

// Walks the items once, moving the printer for control items and printing the others where it
// stands. The position is tracked in tally as well, because the column mark is derived from it.
qint16 PrintJob::PrintLine()
{
    PrintState &s = m_state;
    // Returns before touching the printer, so an empty buffer does not even feed a line.
    if (s.LineCount < 1)
        return 0;

    m_printer.SetRightToLeft(s.RightToLeftLine);
    m_printer.SetCurrentX(s.PrintMargin + s.Indent);
    // The start-edge offset of the end of what is printed so far; a left-to-right line
    // counts from 0, so a column mark set there leaves the indent out.
    double tally = s.RightToLeftLine ? s.Indent : 0;
    bool paragraphEnd = false;
    qint32 height = 0;

    for (qint32 i = 0; i < s.LineCount; ++i) {
        const QString &item = s.LineBuffer.at(i);
        if (item == u"*HARDCR*") {
            paragraphEnd = true;
        } else if (item.startsWith(u"*X*")) {
            // Indent is kept in the state, so it also applies to the following lines until another
            // item changes it.
            s.Indent = Rounded(core::ParseLong(item.mid(3)) * double(s.AverageLetterWidth));
            tally = s.Indent;
            m_printer.SetCurrentX(s.PrintMargin + s.Indent);
        } else if (item.startsWith(u"*G*")) {
            // Moves within this line only; the indent of later lines stays as it was.
            tally = Rounded(core::ParseLong(item.mid(3)) * double(s.AverageLetterWidth));
            m_printer.SetCurrentX(s.PrintMargin + tally);
        } else if (item.startsWith(u"*Q*")) {
            const qint32 n = core::ParseLong(item.mid(3));
            if (n == 1) {
                // Two thirds of the line: a LineWidth of 9000 gives an indent of 6000. The width
                // and the column mark are left alone.
                s.Indent = Rounded(2 * (s.LineWidth / 3.0));
            } else if (n == 4) {
                // A full width of 9500 gives an indent of 2375 and leaves 7125 for the line. The
                // column mark is dropped because it was set for the former width.
                const qint32 q = Rounded(s.LineWidth / 4.0);
                s.Indent = q;
                s.LineWidth = s.FullLineWidth - q;
                s.ColumnMark = 0;
            } else {
                // Any other number returns to the full width without an indent.
                s.Indent = 0;
                s.LineWidth = s.FullLineWidth;
                s.ColumnMark = 0;
            }
            tally = s.Indent;
            m_printer.SetCurrentX(s.PrintMargin + s.Indent);
        } else {
            // The first two characters are the style index and the rest is the text, so "03abc"
            // prints "abc" in style 3. An index outside the list keeps the font already set.
            const qint32 styleIndex = core::ParseLong(item.left(2));
            const QString t = item.mid(2);
            if (styleIndex >= 0 && styleIndex < s.PrintStyleCount)
                ApplyStyle(s.PrintStyles.at(styleIndex));
            const double w = m_printer.TextWidth(t);
            if (i == s.LineCount - 1 && i > 0 && !paragraphEnd) {
                // The last run of a wrapped line ends midway between the column mark
                // and the end of the line; the first such line sets the mark.
                if (s.ColumnMark == 0)
                    s.ColumnMark = Rounded(tally + w);
                // With margin 200, LineWidth 9500, tally 4000 and a run 1000 wide, the mark
                // becomes 5000 and x is (4200 + 8700) / 2 = 6450. The run then ends at 7450,
                // midway between 5200 and 9700.
                m_printer.SetCurrentX((RoundHalfEven(s.PrintMargin + s.ColumnMark - w)
                                       + RoundHalfEven(s.LineWidth - w + s.PrintMargin))
                                      / 2);
            } else {
                tally = RoundHalfEven(tally + w);
            }
            // The legacy face holds its letters 96 below their Windows-1255 codes.
            const bool convert = s.RightToLeftLine && m_printer.Font().face == richtext::PointedFontFace;
            m_printer.Print(convert ? core::ToLowHebrewCodes(t) : t, PrinterDevice::Stay);
            const double textHeight = m_printer.TextHeight(t);
            if (textHeight > height)
                height = Rounded(textHeight);
        }
    }
    m_printer.Print(QString(), PrinterDevice::EndLine);
    return qint16(height);
}

// Changes the printer's font and direction and does not restore them. PrintLine sets its own
// direction and the heading lines their own font, but the heading lines rely on the direction left
// here.
void PrintJob::PrintPageHeader()
{
    m_printer.SetFontCharset(HebrewCharset);
    m_printer.SetFontName(QString::fromUtf16(HeadingFace));
    m_printer.SetFontCharset(HebrewCharset);
    m_printer.SetFontSize(LetterheadSize);
    m_printer.SetFontBold(false);
    m_printer.SetFontItalic(false);
    m_printer.SetFontUnderline(false);

    const bool rtl = m_setup.HebrewInterface;
    // Set either way: a left-to-right letterhead after a right-to-left body line would
    // otherwise be placed from the wrong edge.
    m_printer.SetRightToLeft(rtl);
    const QString authority = InReadingOrder(QString::fromUtf16(AuthorityName));
    const QString publisher = InReadingOrder(QString::fromUtf16(PublisherName));
    const QString department = InReadingOrder(QString::fromUtf16(DepartmentName));
    const QString title = InReadingOrder(QString::fromUtf16(SystemTitle));
    const QString address = InReadingOrder(QString::fromUtf16(PublisherAddress));

    const double W = m_printer.Width();
    const double m = m_state.PrintMargin;
    // Measured after the font is set, since both rows are placed by it. In a right-to-left
    // letterhead x counts from the right edge: with W 10000 and an address 3000 wide, x = 7000
    // puts the right ends of publisher and address 3000 from the left.
    const double wAddress = m_printer.TextWidth(address);

    m_printer.Print(QString(), PrinterDevice::EndLine);

    m_printer.SetCurrentX(rtl ? m : W - m - m_printer.TextWidth(authority));
    m_printer.Print(authority, PrinterDevice::Stay);
    // Right-aligned with the address under it, not with the page.
    m_printer.SetCurrentX(rtl ? W - wAddress : wAddress - m_printer.TextWidth(publisher));
    m_printer.Print(publisher, PrinterDevice::EndLine);

    m_printer.SetCurrentX(rtl ? m : W - m - m_printer.TextWidth(department));
    m_printer.Print(department, PrinterDevice::Stay);
    const double wTitle = m_printer.TextWidth(title);
    // Both forms centre the title on (W - m) / 2; the extra m makes up for counting from the other
    // edge. With W 10000, m 200 and a title 1000 wide, x is 4600 from the right or 4400 from the
    // left, the same place.
    m_printer.SetCurrentX(rtl ? (W - m) / 2 - wTitle / 2 + m : (W - m) / 2 - wTitle / 2);
    m_printer.Print(title, PrinterDevice::Stay);
    m_printer.SetCurrentX(rtl ? W - wAddress : 0);
    m_printer.Print(address, PrinterDevice::EndLine);

    m_printer.SetDrawWidth(RuleThickness);
    // Read after the address row has ended, so the rule lies below it.
    const double y = m_printer.CurrentY();
    m_printer.Line(0, y, W - m, y);

    m_printer.Print(QString(), PrinterDevice::EndLine);
    m_printer.Print(QString(), PrinterDevice::EndLine);
}

// Needed before each heading block, because the letterhead leaves a smaller size and the group
// block changes the underline.
void PrintJob::SetHeadingFont(bool underline)
{
    m_printer.SetFontCharset(HebrewCharset);
    m_printer.SetFontName(QString::fromUtf16(HeadingFace));
    m_printer.SetFontCharset(HebrewCharset);
    m_printer.SetFontSize(HeadingSize);
    m_printer.SetFontBold(false);
    m_printer.SetFontItalic(false);
    m_printer.SetFontUnderline(underline);
}

QString PrintJob::InReadingOrder(const QString &text) const
{
    return m_setup.HebrewInterface ? text : core::ReverseText(text);
}

// Any type other than "M" prints the woman's word, and a filter value that is not recognised
// prints as "all". The line is put together first and reversed once as a whole, so labels and
// values keep their order.
QString PrintJob::QueryLineText() const
{
    const QueryHeading &h = m_setup.Heading;
    const QString sex = h.FamilyType == u"M" ? u"גבר"_s : u"אשה"_s;
    QString kind = u"הכל"_s;
    if (h.BookKindFilter == u"R")
        kind = core::TextList();
    else if (h.BookKindFilter == u"S")
        kind = core::TextResponsa();
    QString community = u"הכל"_s;
    if (h.CommunityFilter == u"A")
        community = core::TextAshkenaz();
    else if (h.CommunityFilter == u"S")
        community = core::TextSepharad();

    const QString gap = QString(12, u' ');
    const QString text = u"שאילתא:  "_s + h.TypedName + gap + u"מין:  "_s + sex + gap + u"סוג ספר:  "_s
        + kind + gap + u"איזור ספר:  "_s + community;
    return InReadingOrder(text);
}

QString PrintJob::JoinListNames() const
{
    return m_setup.Heading.ListNames.join(u", "_s);
}

// Unlike JoinListNames, this drops the separator after leading empty entries: an empty name
// followed by "a" gives "a", not ", a". An empty entry after that still gets its separator.
QString PrintJob::JoinSelectedNames() const
{
    // An empty entry adds no separator while the text is still empty.
    QString text;
    for (const QString &name : m_setup.Heading.SelectedNames) {
        if (!text.isEmpty())
            text += u", "_s;
        text += name;
    }
    return text;
}

void PrintJob::PrintRightAligned(const QString &text)
{
    // With a Hebrew interface the letterhead left the printer right to left, so x = m
    // puts the right end of the text at W - m.
    const double m = m_state.PrintMargin;
    m_printer.SetCurrentX(m_setup.HebrewInterface ? m : m_printer.Width() - m_printer.TextWidth(text) - m);
    m_printer.Print(text, PrinterDevice::EndLine);
}

// Takes text in reading order and reverses each cut piece by itself. Reversing the whole first
// would put the end of the text on the first line.
void PrintJob::PrintWrapped(QString text)
{
    const double limit = m_printer.Width() - m_state.PrintMargin;
    while (!text.isEmpty()) {
        // The largest n whose first n characters are narrower than the limit (strictly);
        // widths grow with n, so a binary search finds it.
        qsizetype fits = 0;
        // One more than the length, so that the whole text can also be found to fit. The first
        // fits characters are known to fit and the first tooWide are not; the search ends when the
        // two are neighbours.
        qsizetype tooWide = text.size() + 1;
        while (tooWide - fits > 1) {
            const qsizetype mid = fits + (tooWide - fits) / 2;
            if (m_printer.TextWidth(text.left(mid)) < limit)
                fits = mid;
            else
                tooWide = mid;
        }
        qsizetype n = fits;
        // Moves the cut back to just after a space, unless everything fits. If 5 characters of
        // "abc def" fit, "abc " is printed and "def" is left for the next line.
        if (n > 0 && n < text.size()) {
            while (n > 0 && text.at(n - 1) != u' ')
                --n;
        }
        // No space was found to break at, or not even one character fits. The rest goes out on one
        // line, since removing nothing would loop forever.
        if (n == 0) {
            PrintRightAligned(InReadingOrder(text));
            return;
        }
        PrintRightAligned(InReadingOrder(text.left(n)));
        text.remove(0, n);
    }
}

void PrintJob::PrintQueryLine()
{
    SetHeadingFont(false);
    PrintRightAligned(QueryLineText());
    m_printer.Print(QString(), PrinterDevice::EndLine);
}

void PrintJob::PrintGroupBlock()
{
    // Only the first line is underlined; the font is otherwise the same for the whole block.
    SetHeadingFont(true);
    PrintRightAligned(InReadingOrder(u"תוצאות:"_s));
    m_printer.SetFontUnderline(false);
    PrintRightAligned(InReadingOrder(u"קבוצה:   "_s + m_setup.Heading.FamilyDescription));
    PrintWrapped(u"שמות בקבוצה:   "_s + JoinListNames());
    m_printer.Print(QString(), PrinterDevice::EndLine);
}

// Only the two counts decide the wording; the names themselves are not compared.
void PrintJob::PrintSelectionLine()
{
    SetHeadingFont(false);
    const QueryHeading &h = m_setup.Heading;
    // Compared as the last indexes: the list's count less one against SelectedNames'.
    if (h.ListNames.size() - 1 != h.SelectedNames.size() - 1)
        PrintWrapped(u"נבחרו השמות:   "_s + JoinSelectedNames());
    else
        PrintRightAligned(InReadingOrder(u"נבחרו כל השמות"_s));
    m_printer.Print(QString(), PrinterDevice::EndLine);
}

void PrintJob::PrintScopeLine()
{
    SetHeadingFont(false);
    const QString text = m_setup.Heading.MarkedOnly ? u"מקורות:   הדפסה חלקית"_s : u"מקורות:   הדפסה מלאה"_s;
    PrintRightAligned(InReadingOrder(text));
    m_printer.Print(QString(), PrinterDevice::EndLine);
}

} // namespace mavrelon::print
