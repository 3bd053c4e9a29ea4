#include "TextMeasure.h"

#include "FontResolver.h"
#include "FontTables.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <new>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {

namespace {

constexpr qsizetype MaxCachedText = SharedWidths::MaxText;

// A text that owns its characters, for keeping.
QString Owned(const QString &text)
{
    return text.isDetached() || text.isEmpty() ? text : QString(text.constData(), text.size());
}

// What `of` gives for each style, worked out once for styles alike (the view's styles
// repeat a face and size).
template <typename Of>
auto PerStyle(const std::array<settings::FontStyle, StyleCount> &styles, Of of)
{
    std::array<decltype(of(0)), StyleCount> values{};
    for (int k = 0; k < StyleCount; ++k) {
        const auto same = std::find(styles.cbegin(), styles.cbegin() + k, styles[k]);
        values[k] = same != styles.cbegin() + k ? values[size_t(same - styles.cbegin())] : of(k);
    }
    return values;
}

// The width of " " in each style whose trailing blanks add up, −1 in the others.
template <typename Width>
std::array<double, StyleCount> BlankWidths(const std::array<settings::FontStyle, StyleCount> &styles, Width width)
{
    return PerStyle(styles, width);
}

// The styles' letter widths one after the other.
template <typename Widths>
std::vector<double> AllLetterWidths(const std::array<settings::FontStyle, StyleCount> &styles, Widths widths)
{
    const auto each = PerStyle(styles, widths);
    std::vector<double> all;
    all.reserve(size_t(StyleCount) * LetterSlots);
    for (const std::vector<double> &one : each)
        all.insert(all.end(), one.cbegin(), one.cend());
    return all;
}

// The text without its last `blanks` characters, lent for the call.
QString Before(const QString &text, qsizetype blanks)
{
    return QString::fromRawData(text.constData(), text.size() - blanks);
}

} // namespace

QString AverageLetters()
{
    return u"בוא"_s;
}

namespace {

quint64 HashOf(QStringView text, int style)
{
    quint64 h = 0xcbf29ce484222325ull ^ quint32(style);
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 0x100000001b3ull;
    }
    // The low bits pick the slot and the high ones are the slot's tag: spread every bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

} // namespace

// The text's UTF-16 units follow.
struct SharedWidths::Entry {
    double width;
    qint32 style;
    qint32 size;

    const char16_t *Text() const { return reinterpret_cast<const char16_t *>(this + 1); }
    bool Is(QStringView text, int s) const
    {
        return style == s && size == text.size()
            && (size == 0 || std::memcmp(Text(), text.utf16(), size_t(size) * sizeof(char16_t)) == 0);
    }
    static quint64 Units(qsizetype size) { return (sizeof(Entry) + quint64(size) * 2 + 7) / 8; }
};

namespace {

constexpr quint64 Empty = 0;
constexpr quint64 UnitsPerBlock = (quint64(1) << 20) / 8;

qsizetype TableEntries(qsizetype maxEntries)
{
    return std::clamp<qsizetype>(maxEntries, 0, qsizetype(1) << 24);
}

// At most three slots in four filled: a miss stops at an empty slot soon.
quint64 SlotCount(qsizetype maxEntries)
{
    quint64 count = 16;
    while (count < quint64(maxEntries + maxEntries / 3 + 1))
        count *= 2;
    return count;
}

// Room for the longest texts, though a block's end may stay unused by one, and a spare
// block for the copies of threads that lose a race.
qsizetype BlockCount(qsizetype maxEntries, quint64 longestUnits)
{
    const qsizetype perBlock = qsizetype(UnitsPerBlock / longestUnits) - 1;
    return (maxEntries + perBlock - 1) / perBlock + 1;
}

} // namespace

SharedWidths::SharedWidths(qsizetype maxEntries)
    : m_maxEntries(TableEntries(maxEntries))
    , m_mask(SlotCount(m_maxEntries) - 1)
    , m_blockCount(BlockCount(m_maxEntries, Entry::Units(MaxText)))
    , m_blocks(new std::atomic<std::byte *>[size_t(m_blockCount)]())
{
    static_assert(sizeof(Entry) % 8 == 0 && BlockBytes / 8 == UnitsPerBlock);
}

SharedWidths::~SharedWidths()
{
    for (qsizetype b = 0; b < m_blockCount; ++b)
        delete[] m_blocks[b].load(std::memory_order_relaxed);
    delete[] m_slots.load(std::memory_order_relaxed);
}

const SharedWidths::Entry *SharedWidths::At(quint64 slot) const
{
    const quint64 place = (slot & 0xffffffffu) - 1;
    const std::byte *block = m_blocks[place / UnitsPerBlock].load(std::memory_order_acquire);
    return reinterpret_cast<const Entry *>(block + place % UnitsPerBlock * 8);
}

bool SharedWidths::Holds(quint64 slot, quint64 hash, QStringView text, int style) const
{
    return slot >> 32 == hash >> 32 && At(slot)->Is(text, style);
}

bool SharedWidths::Find(QStringView text, int style, double *width) const
{
    if (text.size() > MaxText)
        return false;
    const std::atomic<quint64> *table = m_slots.load(std::memory_order_acquire);
    if (!table)
        return false;
    const quint64 hash = HashOf(text, style);
    for (quint64 i = hash & m_mask;; i = (i + 1) & m_mask) {
        // Acquire: the entry a slot names was written before the slot.
        const quint64 slot = table[i].load(std::memory_order_acquire);
        if (slot == Empty)
            return false;
        if (Holds(slot, hash, text, style)) {
            *width = At(slot)->width;
            return true;
        }
    }
}

void SharedWidths::Insert(QStringView text, int style, double width)
{
    if (text.size() > MaxText || m_count.load(std::memory_order_relaxed) >= m_maxEntries)
        return;
    std::atomic<quint64> *table = Slots();
    const quint64 hash = HashOf(text, style);
    quint64 i = hash & m_mask;
    quint64 seen = Empty;
    for (;; i = (i + 1) & m_mask) {
        seen = table[i].load(std::memory_order_acquire);
        if (seen == Empty)
            break;
        if (Holds(seen, hash, text, style))
            return;
    }
    // Every entry kept holds one of the `maxEntries` places, so a slot stays empty.
    if (m_count.fetch_add(1, std::memory_order_relaxed) >= m_maxEntries) {
        m_count.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    const quint64 mine = Keep(text, style, width, hash);
    if (mine == Empty) {
        m_count.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    for (;;) {
        if (seen == Empty
            && table[i].compare_exchange_strong(seen, mine, std::memory_order_release, std::memory_order_acquire))
            return;
        if (Holds(seen, hash, text, style)) {
            // Another thread kept it first; this copy stays unused.
            m_count.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        i = (i + 1) & m_mask;
        seen = table[i].load(std::memory_order_acquire);
    }
}

// A slot naming a new copy of `text` and its width, or Empty when the blocks are full.
quint64 SharedWidths::Keep(QStringView text, int style, double width, quint64 hash)
{
    const quint64 units = Entry::Units(text.size());
    for (;;) {
        const quint64 place = m_next.fetch_add(units, std::memory_order_relaxed);
        if (place / UnitsPerBlock >= quint64(m_blockCount))
            return Empty;
        if (place % UnitsPerBlock + units > UnitsPerBlock)
            continue;  // an entry never straddles two blocks
        std::byte *at = Block(place / UnitsPerBlock) + place % UnitsPerBlock * 8;
        new (at) Entry{width, style, qint32(text.size())};
        if (!text.isEmpty())
            std::memcpy(at + sizeof(Entry), text.utf16(), size_t(text.size()) * sizeof(char16_t));
        return (hash >> 32 << 32) | (place + 1);
    }
}

// Written whole here, once: slots first read as zero pages and written later would each
// be copied and have their old mapping flushed from every core's TLB.
std::atomic<quint64> *SharedWidths::Slots()
{
    std::call_once(m_made, [this] {
        m_slots.store(new std::atomic<quint64>[m_mask + 1](), std::memory_order_release);
    });
    return m_slots.load(std::memory_order_acquire);
}

std::byte *SharedWidths::Block(quint64 block)
{
    std::byte *known = m_blocks[block].load(std::memory_order_acquire);
    if (known)
        return known;
    // Threads that reach a new block at once each make one; the first one kept stays.
    std::byte *fresh = new std::byte[size_t(BlockBytes)];
    if (m_blocks[block].compare_exchange_strong(known, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    delete[] fresh;
    return known;
}

void ScreenMeasure::MakeFonts(const std::array<settings::FontStyle, StyleCount> &styles)
{
    InstallFontSubstitutions();
    for (int k = 0; k < StyleCount; ++k) {
        m_fonts[k] = FontForStyle(styles[k]);
        m_fonts[k].setHintingPreference(QFont::PreferNoHinting);
        m_metrics.push_back(std::make_unique<QFontMetricsF>(m_fonts[k]));
    }
}

ScreenMeasure::ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, double dpi)
{
    if (dpi <= 0 && qGuiApp && qGuiApp->primaryScreen())
        dpi = qGuiApp->primaryScreen()->logicalDotsPerInchY();
    m_dpi = dpi > 0 ? dpi : 96;
    MakeFonts(styles);
    for (int k = 0; k < StyleCount; ++k) {
        // Some air between lines: pointed text needs room below the letters.
        const QFontMetricsF &fm = *m_metrics[k];
        m_ascents[k] = fm.ascent();
        m_descents[k] = fm.descent() + std::max(fm.leading(), fm.height() * 0.18);
    }
    const QString letters = AverageLetters();
    double sum = 0;
    for (QChar c : letters)
        sum += m_metrics[0]->horizontalAdvance(c);
    m_average = sum / 3.0;
    m_blanks = BlankWidths(styles, [this](int k) {
        return BlanksAddUp(m_fonts[k], *m_metrics[k]) ? m_metrics[k]->horizontalAdvance(u" "_s) : -1.0;
    });
    m_letters = AllLetterWidths(styles, [this](int k) {
        const QFontMetricsF &fm = *m_metrics[k];
        return LetterWidths(LettersAddUp(m_fonts[k]),
                            [&](const QString &text) { return fm.horizontalAdvance(DrawableText(text)); });
    });
}

ScreenMeasure::ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const ScreenMeasure &model,
                             SharedWidths *shared)
    : m_ascents(model.m_ascents), m_descents(model.m_descents), m_blanks(model.m_blanks),
      m_letters(model.m_letters), m_shared(shared),
      m_average(model.m_average), m_dpi(model.m_dpi)
{
    MakeFonts(styles);
}

double ScreenMeasure::Width(const QString &text, int style) const
{
    const int k = Index(style);
    // A word and its blank: the word's width and the blank's, as shaping would add them.
    if (m_blanks[k] >= 0) {
        if (const qsizetype blanks = TrailingBlanks(text))
            return Width(Before(text, blanks), k) + double(blanks) * m_blanks[k];
    }
    // A word of letters the face leaves alone: their advances, as shaping adds them.
    double letters = 0;
    const auto alone = [&](int slot) {
        return m_metrics[k]->horizontalAdvance(DrawableText(QString(QChar(SlotLetter(slot)))));
    };
    if (AddLetters(text, m_letters.data() + qsizetype(k) * LetterSlots, &letters, alone))
        return letters;
    if (m_shared)
        return SharedWidth(text, k);
    auto &cache = m_cache[k];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return it.value();
    const double w = m_metrics[k]->horizontalAdvance(DrawableText(text));
    if (cache.size() < 200000 && text.size() <= MaxCachedText)
        cache.insert(Owned(text), w);
    return w;
}

double ScreenMeasure::SharedWidth(const QString &text, int k) const
{
    double w = 0;
    if (m_shared->Find(text, k, &w))
        return w;
    w = m_metrics[k]->horizontalAdvance(DrawableText(text));
    m_shared->Insert(text, k, w);
    return w;
}

void ScreenMeasure::MakeFontsFor(const QString &text, int style) const
{
    m_metrics[Index(style)]->horizontalAdvance(DrawableText(text));
}

double ScreenMeasure::Ascent(int style) const
{
    return m_ascents[Index(style)];
}

double ScreenMeasure::Descent(int style) const
{
    return m_descents[Index(style)];
}

PrintMeasure::PrintMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const PrintMetrics &metrics,
                           SharedWidths *shared)
    : m_styles(styles), m_metrics(metrics), m_shared(shared)
{
    // As the print engine measures it: each letter on its own in style 0.
    double sum = 0;
    for (QChar c : AverageLetters())
        sum += m_metrics.TextWidth(QString(c), m_styles[0]);
    m_average = sum / 3.0;
    m_blanks = BlankWidths(m_styles, [this](int k) {
        return m_metrics.BlanksAddUp(m_styles[k]) ? m_metrics.TextWidth(u" "_s, m_styles[k]) : -1.0;
    });
    m_letters = AllLetterWidths(m_styles, [this](int k) {
        return LetterWidths(m_metrics.LettersAddUp(m_styles[k]),
                            [&](const QString &text) { return m_metrics.TextWidth(text, m_styles[k]); });
    });
}

double PrintMeasure::Width(const QString &text, int style) const
{
    const int k = style >= 0 && style < StyleCount ? style : 0;
    // The metrics' widths are already twips: the sum is taken as shaping takes it.
    if (m_blanks[k] >= 0) {
        if (const qsizetype blanks = TrailingBlanks(text))
            return Width(Before(text, blanks), k) + double(blanks) * m_blanks[k];
    }
    double letters = 0;
    const auto alone = [&](int slot) { return m_metrics.TextWidth(QString(QChar(SlotLetter(slot))), Style(k)); };
    if (AddLetters(text, m_letters.data() + qsizetype(k) * LetterSlots, &letters, alone))
        return letters;
    if (m_shared) {
        double w = 0;
        if (m_shared->Find(text, k, &w))
            return w;
        w = m_metrics.TextWidth(text, Style(style));
        m_shared->Insert(text, k, w);
        return w;
    }
    auto &cache = m_cache[k];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return it.value();
    const QString owned = Owned(text);  // the printer keeps what it measured
    const double w = m_metrics.TextWidth(owned, Style(style));
    if (cache.size() < 200000 && text.size() <= MaxCachedText)
        cache.insert(owned, w);
    return w;
}

void PrintMeasure::MakeFontsFor(const QString &text, int style) const
{
    m_metrics.TextWidth(text, Style(style));
}

// The printer builds a font and its metrics for every height it is asked; a layout asks
// for every line.
double PrintMeasure::Height(int style) const
{
    const int k = style >= 0 && style < StyleCount ? style : 0;
    if (m_heights[k] < 0)
        m_heights[k] = m_metrics.TextHeight(AverageLetters(), Style(style));
    return m_heights[k];
}

double PrintMeasure::Ascent(int style) const
{
    return Height(style) * 0.8;
}

double PrintMeasure::Descent(int style) const
{
    return Height(style) * 0.2;
}

namespace {

QFont TwipsFont(const settings::FontStyle &style)
{
    InstallFontSubstitutions();
    QFont font = FontForStyle(style);
    // A font given in points would be scaled twice; in pixels it measures in twips.
    font.setPixelSize(qMax(1, (style.size > 0 ? style.size : 12) * 20));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

const QFontMetricsF &DefaultPrintMetrics::Metrics(const settings::FontStyle &style) const
{
    for (const auto &[known, metrics] : m_metrics) {
        if (known == style)
            return *metrics;
    }
    m_metrics.emplace_back(style, std::make_unique<QFontMetricsF>(TwipsFont(style)));
    return *m_metrics.back().second;
}

double DefaultPrintMetrics::TextWidth(const QString &text, const settings::FontStyle &style) const
{
    return Metrics(style).horizontalAdvance(DrawableText(text));
}

bool DefaultPrintMetrics::BlanksAddUp(const settings::FontStyle &style) const
{
    return richtext::BlanksAddUp(TwipsFont(style), Metrics(style));
}

LetterSet DefaultPrintMetrics::LettersAddUp(const settings::FontStyle &style) const
{
    return richtext::LettersAddUp(TwipsFont(style));
}

double DefaultPrintMetrics::TextHeight(const QString &, const settings::FontStyle &style) const
{
    return Metrics(style).height();
}

} // namespace mavrelon::richtext
