#include "Markup.h"

#include "core/TextUtils.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {

// What the codes mean in this program (every view renders them alike):
//   header  "General" then fields "<key><value>;":
//           T  2 = a numbered list of sources whose last paragraph is the extract,
//              0 = a plain document;
//           S  the space between paragraphs, in points;
//           P  the paragraph marks, each the first character of a "^"-ended piece
//              ("%^#^" gives "%" and "#");
//           H, E  the font set: styles "N0".."N6" under "DataBases\" + the name;
//           L  1 = right to left.
//   N0..N6  font style k of the font set; N8 the source number (bold body style).
//   C0..C4  colour pair k of the view's colour section; C8 the source number.
//   J8      the value column: the text after it starts ValueColumn average letter
//           widths of the body style from the start edge, and the wrapped lines of
//           the paragraph hang there; J0 returns to the start edge. The column stays
//           in force across paragraph ends until changed.
//   A1      start alignment; L1 right to left (L0 left to right).
//   char 1 <digits> char 2  the number of a source; the source runs from there to the
//           next number.
// Any other code is ignored.

QString Code(const QString &code)
{
    return CodeOpen + code + CodeClose;
}

QString Header(int type)
{
    return Code(u"General"_s + u'T' + QString::number(type) + u";S3;P%^#^;HVelmora;EVelmora;L1;"_s)
        + Code(u"A1"_s) + Code(u"L1"_s);
}

QString SourceNumber(int n)
{
    return NumberOpen + QString::number(n) + NumberClose;
}

bool Paragraph::IsEmpty() const
{
    for (const Segment &s : segments) {
        for (const Run &r : s.runs) {
            if (!r.text.isEmpty())
                return false;
        }
    }
    return true;
}

QString Paragraph::PlainText() const
{
    QString out;
    for (const Segment &s : segments) {
        for (const Run &r : s.runs)
            out += r.text;
    }
    return out;
}

QString Document::StyleKey() const
{
    return u"DataBases\\"_s + header.styleSet;
}

namespace {

// A code "<key><number>" as the view reads it: a number without a sign. False for
// anything else (the header block among them).
bool IsHeader(QStringView code)
{
    return !code.isEmpty() && code.front() == u'G' && code.startsWith(u"General");
}

bool ReadCode(QStringView code, QChar &key, int &n)
{
    if (code.size() < 2 || IsHeader(code))
        return false;
    key = code.at(0);
    const QStringView arg = code.mid(1);
    // Every code the program writes is a letter and a digit or two: read without the
    // general conversion, which costs more than the rest of the parse of a code.
    if (arg.size() <= 4) {
        int value = 0;
        bool digits = true;
        for (const QChar c : arg) {
            digits = digits && c.unicode() >= u'0' && c.unicode() <= u'9';
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits) {
            n = value;
            return true;
        }
    }
    bool ok = false;
    n = arg.toInt(&ok);
    return ok && !arg.startsWith(u'+') && !arg.startsWith(u'-');
}

bool IsColor(int n)
{
    return (n >= 0 && n <= 4) || n == NumberColor;
}

} // namespace

class MarkupParser final
{
public:
    explicit MarkupParser(Document &doc) : m_doc(doc)
    {
        UpdateMarks();
        StartParagraph();
    }

    // Reads `markup` up to where the rest could read differently once more follows (a
    // code block not closed yet, a CR whose LF may come next); with `atEnd` all of it.
    // Returns how many characters were read.
    qsizetype Consume(QStringView markup, bool atEnd)
    {
        const qsizetype read = Read(markup, atEnd);
        // Between pieces the paragraphs are whole.
        CloseRun();
        return read;
    }

    void Finish()
    {
        CloseRun();
        if (m_doc.paragraphs.last().IsEmpty() && !m_doc.paragraphs.last().numberLine)
            m_doc.paragraphs.removeLast();
        Settle(m_doc.paragraphs.size());
        m_finished = true;
    }

    // How many of the paragraphs held are final. After Finish() all; before it, all but
    // the one being read and the one before it, whose being its source's last (the
    // extract) waits on the next one's source, and none before the first code block,
    // which may still be the header.
    qsizetype FinalCount() const
    {
        if (m_finished)
            return m_doc.paragraphs.size();
        return m_firstBlock ? 0 : qMax<qsizetype>(0, m_doc.paragraphs.size() - 2);
    }

    // Counts paragraphs [m_settled, upTo) to their sources and marks each source's last
    // paragraph as its extract: a source's paragraphs follow one another.
    void Settle(qsizetype upTo)
    {
        QList<Paragraph> &ps = m_doc.paragraphs;
        for (qsizetype i = m_settled; i < upTo; ++i) {
            const int s = ps.at(i).source;
            if (s < 0)
                continue;
            ++m_doc.sources[s].paragraphCount;
            if (m_doc.Numbered() && (i + 1 == ps.size() || ps.at(i + 1).source != s))
                ps[i].extract = true;
        }
        m_settled = upTo;
    }

    // The first `count` paragraphs, settled, leave the document.
    QList<Paragraph> Take(qsizetype count)
    {
        Settle(qMax(m_settled, count));
        QList<Paragraph> taken(std::make_move_iterator(m_doc.paragraphs.begin()),
                               std::make_move_iterator(m_doc.paragraphs.begin() + count));
        Drop(count);
        return taken;
    }

    void Take(qsizetype count, std::vector<Paragraph> &to)
    {
        Settle(qMax(m_settled, count));
        to.insert(to.end(), std::make_move_iterator(m_doc.paragraphs.begin()),
                  std::make_move_iterator(m_doc.paragraphs.begin() + count));
        Drop(count);
    }

    // Takes the lists and strings of `spent` that nothing else shares, up to the bounds.
    void Recycle(std::vector<Paragraph> &spent)
    {
        // Where the lists and strings live is known a few paragraphs ahead; they were last
        // in another thread's cache.
        const size_t count = spent.size();
        for (size_t k = 0; k < count; ++k) {
            if (k + 4 < count)
                __builtin_prefetch(spent[k + 4].segments.constData());
            if (k + 2 < count) {
                for (const Segment &seg : spent[k + 2].segments)
                    __builtin_prefetch(seg.runs.constData());
            }
            if (k + 1 < count) {
                for (const Segment &seg : spent[k + 1].segments) {
                    for (const Run &run : seg.runs)
                        __builtin_prefetch(run.text.constData());
                }
            }
            Paragraph &p = spent[k];
            for (Segment &seg : p.segments) {
                for (Run &run : seg.runs) {
                    // A string keeps its largest size: a long one would hold that much
                    // for as long as it waits here.
                    if (m_spareTexts.size() < MaxSpare * 2 && run.text.isDetached()
                        && run.text.capacity() <= MaxSpareText) {
                        m_spareTexts.push_back(std::move(run.text));
                    }
                }
                if (m_spareRuns.size() < MaxSpare && seg.runs.isDetached() && seg.runs.capacity() > 0
                    && seg.runs.capacity() <= MaxSpareRuns) {
                    seg.runs.clear();
                    m_spareRuns.push_back(std::move(seg.runs));
                }
            }
            if (m_spareSegments.size() < MaxSpare && p.segments.isDetached() && p.segments.capacity() > 0
                && p.segments.capacity() <= MaxSpareSegments) {
                p.segments.clear();
                m_spareSegments.push_back(std::move(p.segments));
            }
        }
        spent.clear();
    }

    int CurrentColor() const { return m_color; }

private:
    static constexpr size_t MaxSpare = 512;
    // Like a string, a list keeps its largest size.
    static constexpr qsizetype MaxSpareText = 256;
    static constexpr qsizetype MaxSpareRuns = 8;
    static constexpr qsizetype MaxSpareSegments = 4;

    void Drop(qsizetype count)
    {
        m_doc.paragraphs.remove(0, count);
        m_taken += count;
        m_settled -= count;
    }

    QList<Run> SpareRuns()
    {
        if (m_spareRuns.empty()) {
            QList<Run> runs;
            // A value's runs (a marked name, a pointed word) come by the few.
            runs.reserve(4);
            return runs;
        }
        QList<Run> runs = std::move(m_spareRuns.back());
        m_spareRuns.pop_back();
        return runs;
    }

    qsizetype Read(QStringView markup, bool atEnd)
    {
        qsizetype i = 0;
        const qsizetype n = markup.size();
        while (i < n) {
            const QChar c = markup.at(i);
            if (c == CodeOpen) {
                // Blocks do not nest: an opener inside a block starts the block afresh.
                qsizetype j = i + 1;
                while (j < n && markup.at(j) != CodeClose && markup.at(j) != CodeOpen)
                    ++j;
                if (j < n && markup.at(j) == CodeOpen) {
                    i = j;
                    continue;
                }
                if (j == n && !atEnd)
                    return i;
                ApplyCode(markup.mid(i + 1, j - i - 1), m_firstBlock);
                m_firstBlock = false;
                i = j + 1;
                continue;
            }
            if (c == u'\r' && i + 1 == n && !atEnd)
                return i;
            ++i;
            if (c == NumberOpen) {
                BeginNumber();
                continue;
            }
            if (c == NumberClose) {
                EndNumber();
                continue;
            }
            if (IsParagraphMark(c)) {
                EndNumber();
                EndParagraph();
                continue;
            }
            if (c == u'\r' || c == u'\n' || c == u'\t') {
                // A card's own line breaks separate words; they do not end paragraphs.
                if (c == u'\r' && i < n && markup.at(i) == u'\n')
                    ++i;
                Text(u' ');
                continue;
            }
            if (c.unicode() < 32 || c.unicode() == 127 || c == CodeClose)
                continue;
            if (InNumber() && c.isDigit()) {
                NumberDigit(c);
                continue;
            }
            // Ordinary text goes in as a whole stretch.
            qsizetype j = i;
            const char16_t *const data = markup.utf16();
            if (!m_highMarks) {
                // Every unit past ASCII reads the last entry, so that a letter and a blank
                // take the same path.
                while (j < n && !m_stops[std::min<char16_t>(data[j], 128)])
                    ++j;
            } else {
                while (j < n) {
                    const QChar d = markup.at(j);
                    if (d.unicode() < 32 || d.unicode() == 127 || IsParagraphMark(d))
                        break;
                    ++j;
                }
            }
            Text(markup.mid(i - 1, j - i + 1));
            i = j;
        }
        return n;
    }

    // The text of the last run of the last paragraph goes into m_runText while it is read,
    // and into the run, at its size, when the run ends: appending to the run's own string
    // cost more than the rest of the parse.
    void Text(QStringView text)
    {
        if (!m_runOpen || m_runStyle != m_style || m_runColor != m_color) {
            CloseRun();
            Segment &seg = m_doc.paragraphs.last().segments.last();
            if (!seg.runs.isEmpty() && seg.runs.last().style == m_style && seg.runs.last().color == m_color) {
                m_runText.append(seg.runs.last().text);
            } else {
                if (seg.runs.capacity() == 0)
                    seg.runs = SpareRuns();
                seg.runs.append(Run{QString(), m_style, m_color});
            }
            m_runOpen = true;
            m_runStyle = m_style;
            m_runColor = m_color;
        }
        m_runText.append(text);
    }

    void CloseRun()
    {
        if (!m_runOpen)
            return;
        QString &text = m_doc.paragraphs.last().segments.last().runs.last().text;
        const qsizetype size = m_runText.size();
        // A run's text taken up again into m_runText is written over in place. A spare
        // string too small waits for a shorter text.
        if (!text.isDetached() && !m_spareTexts.empty() && m_spareTexts.back().capacity() >= size) {
            text = std::move(m_spareTexts.back());
            m_spareTexts.pop_back();
        }
        if (text.isDetached() && text.capacity() >= size) {
            text.resize(size);
            std::copy_n(m_runText.constData(), size, text.data());
        } else {
            text = QString(m_runText.constData(), m_runText.size());
        }
        m_runText.resize(0);
        m_runOpen = false;
    }
    void Text(QChar c) { Text(QStringView(&c, 1)); }

    void EndParagraph()
    {
        StartParagraph();
    }

    void BeginNumber()
    {
        const int index = int(m_doc.sources.size());
        Paragraph &p = m_doc.paragraphs.last();
        if (p.numberLine) {
            // A second number in one paragraph: the source starts with a paragraph of its own.
            StartParagraph();
        }
        Paragraph &q = m_doc.paragraphs.last();
        q.source = index;
        q.numberLine = true;
        m_doc.sources.append(SourceInfo{int(m_taken + m_doc.paragraphs.size()) - 1, 0, QString()});
        m_source = index;
        m_inNumber = true;
    }

    void EndNumber() { m_inNumber = false; }
    bool InNumber() const { return m_inNumber; }
    void NumberDigit(QChar c)
    {
        m_doc.sources.last().number += c;
        Text(c);
    }

    void ApplyCode(QStringView code, bool first)
    {
        if (IsHeader(code)) {
            if (first)
                ReadHeader(code.mid(7).toString());
            return;
        }
        QChar key;
        int n = 0;
        if (!ReadCode(code, key, n))
            return;
        switch (key.unicode()) {
        case u'N':
            if ((n >= 0 && n <= 6) || n == NumberStyle)
                m_style = n;
            break;
        case u'C':
            if (IsColor(n))
                m_color = n;
            break;
        case u'J':
            if (n == 0 || n == ValueColumn)
                SetColumn(n);
            break;
        case u'L':
            if (n == 0 || n == 1)
                m_doc.header.rightToLeft = n == 1;
            break;
        default:
            break;  // A1 and anything unknown: nothing to do
        }
    }

    bool IsParagraphMark(QChar c) const
    {
        const char16_t u = c.unicode();
        if (u < 128)
            return m_asciiMarks[u];
        // Almost always no mark lies beyond ASCII: then a letter is no mark without a search.
        return m_highMarks && m_doc.header.paragraphMarks.contains(c);
    }

    void StartParagraph()
    {
        CloseRun();
        Paragraph p;
        p.source = m_source;
        if (!m_spareSegments.empty()) {
            p.segments = std::move(m_spareSegments.back());
            m_spareSegments.pop_back();
        } else {
            // A label and its value: room for both at once.
            p.segments.reserve(2);
        }
        p.segments.append(Segment{m_column, {}});
        m_doc.paragraphs.append(std::move(p));
    }

    void SetColumn(int column)
    {
        m_column = column;
        Segment &seg = m_doc.paragraphs.last().segments.last();
        if (seg.runs.isEmpty()) {
            seg.column = column;
        } else if (seg.column != column) {
            CloseRun();
            m_doc.paragraphs.last().segments.append(Segment{column, SpareRuns()});
        }
    }

    void ReadHeader(const QString &fields)
    {
        DocumentHeader &h = m_doc.header;
        h.present = true;
        qsizetype i = 0;
        while (i < fields.size()) {
            qsizetype end = fields.indexOf(u';', i);
            if (end < 0)
                end = fields.size();
            const QChar key = fields.at(i);
            const QString value = fields.mid(i + 1, end - i - 1);
            switch (key.unicode()) {
            case u'T': h.type = core::ParseLong(value); break;
            case u'S': h.paragraphSpace = qBound(0, core::ParseLong(value), 72); break;
            case u'P': {
                QString marks;
                for (const QString &piece : value.split(u'^', Qt::SkipEmptyParts))
                    marks += piece.at(0);
                // The number characters and the code characters never end a paragraph.
                marks.remove(NumberOpen);
                marks.remove(NumberClose);
                if (!marks.isEmpty())
                    h.paragraphMarks = marks;
                break;
            }
            case u'H': if (!value.isEmpty()) h.styleSet = value; break;
            case u'E': if (!value.isEmpty()) h.styleSetE = value; break;
            case u'L': h.rightToLeft = core::ParseLong(value) == 1; break;
            default: break;
            }
            i = end + 1;
        }
        UpdateMarks();
    }

    void UpdateMarks()
    {
        m_asciiMarks.fill(false);
        m_highMarks = false;
        for (QChar c : std::as_const(m_doc.header.paragraphMarks)) {
            if (c.unicode() < 128)
                m_asciiMarks[c.unicode()] = true;
            else
                m_highMarks = true;
        }
        // What ends a stretch of ordinary text: control characters, DEL and the marks.
        for (char16_t u = 0; u < 128; ++u)
            m_stops[u] = u < 32 || u == 127 || m_asciiMarks[u];
        m_stops[128] = false;
    }

    Document &m_doc;
    std::array<bool, 128> m_asciiMarks{};
    std::array<bool, 129> m_stops{};  // 128: any unit past ASCII
    bool m_highMarks = false;
    bool m_firstBlock = true;
    bool m_finished = false;
    int m_style = 0;
    int m_color = 0;
    int m_column = 0;
    int m_source = -1;
    bool m_inNumber = false;
    QString m_runText;
    bool m_runOpen = false;
    int m_runStyle = 0;
    int m_runColor = 0;
    qsizetype m_taken = 0;    // paragraphs that have left the document
    qsizetype m_settled = 0;  // of those held, the first ones counted to their sources
    // Of paragraphs given back: emptied lists and strings for the next ones.
    std::vector<QList<Segment>> m_spareSegments;
    std::vector<QList<Run>> m_spareRuns;
    std::vector<QString> m_spareTexts;
};

Document ParseDocument(const QString &markup)
{
    Document doc;
    MarkupParser parser(doc);
    parser.Consume(markup, true);
    parser.Finish();
    return doc;
}

MarkupReader::MarkupReader()
    : m_parser(std::make_unique<MarkupParser>(m_doc))
{
}

MarkupReader::~MarkupReader() = default;

void MarkupReader::Feed(QStringView piece)
{
    if (m_tail.isEmpty()) {
        const qsizetype read = m_parser->Consume(piece, false);
        m_tail = piece.mid(read).toString();
        return;
    }
    m_tail += piece;
    m_tail.remove(0, m_parser->Consume(m_tail, false));
}

void MarkupReader::Finish()
{
    m_parser->Consume(m_tail, true);
    m_tail.clear();
    m_parser->Finish();
}

QList<Paragraph> MarkupReader::TakeParagraphs()
{
    return m_parser->Take(m_parser->FinalCount());
}

void MarkupReader::TakeParagraphs(std::vector<Paragraph> &to)
{
    m_parser->Take(m_parser->FinalCount(), to);
}

void MarkupReader::Recycle(std::vector<Paragraph> &spent)
{
    m_parser->Recycle(spent);
}

quint32 MarkupReader::HeldColors() const
{
    quint32 colors = 1u << m_parser->CurrentColor();
    for (const Paragraph &p : m_doc.paragraphs) {
        for (const Segment &seg : p.segments) {
            for (const Run &run : seg.runs)
                colors |= 1u << run.color;
        }
    }
    return colors | ColorCodes(m_tail);
}

quint32 ColorCodes(QStringView markup)
{
    quint32 colors = 0;
    const qsizetype n = markup.size();
    qsizetype i = markup.indexOf(CodeOpen);
    while (i >= 0 && i < n) {
        qsizetype j = i + 1;
        while (j < n && markup.at(j) != CodeClose && markup.at(j) != CodeOpen)
            ++j;
        if (j < n && markup.at(j) == CodeOpen) {
            i = j;
            continue;
        }
        QChar key;
        int number = 0;
        if (ReadCode(markup.mid(i + 1, j - i - 1), key, number) && key == u'C' && IsColor(number))
            colors |= 1u << number;
        i = j + 1 < n ? markup.indexOf(CodeOpen, j + 1) : -1;
    }
    return colors;
}

} // namespace mavrelon::richtext
