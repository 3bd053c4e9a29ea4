#include "TextMeasure.h"

#include "FontResolver.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {

namespace {

constexpr qsizetype MaxCachedText = SharedWidths::MaxText;

// A text that owns its characters, for keeping.
QString Owned(const QString &text)
{
    return text.isDetached() || text.isEmpty() ? text : QString(text.constData(), text.size());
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
    static qsizetype Bytes(qsizetype units) { return (qsizetype(sizeof(Entry)) + units * 2 + 7) & ~qsizetype(7); }
};

namespace {

constexpr quint64 Empty = 0;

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

} // namespace

SharedWidths::SharedWidths(qsizetype maxEntries)
    : m_maxEntries(TableEntries(maxEntries))
    , m_mask(SlotCount(m_maxEntries) - 1)
    , m_slots(new std::atomic<quint64>[m_mask + 1])
{
    static_assert(sizeof(Entry) % 8 == 0);
    for (quint64 i = 0; i <= m_mask; ++i)
        m_slots[i].store(Empty, std::memory_order_relaxed);
    // An entry never straddles two blocks.
    const qsizetype perBlock = BlockBytes / Entry::Bytes(MaxText);
    m_blocks.resize(size_t((m_maxEntries + perBlock - 1) / perBlock));
}

SharedWidths::~SharedWidths() = default;

const SharedWidths::Entry *SharedWidths::At(quint64 slot) const
{
    constexpr quint64 unitsPerBlock = BlockBytes / 8;
    const quint64 place = (slot & 0xffffffffu) - 1;
    return reinterpret_cast<const Entry *>(m_blocks[place / unitsPerBlock].get() + place % unitsPerBlock * 8);
}

bool SharedWidths::Find(QStringView text, int style, double *width) const
{
    if (text.size() > MaxText)
        return false;
    const quint64 hash = HashOf(text, style);
    for (quint64 i = hash & m_mask;; i = (i + 1) & m_mask) {
        // Acquire: the entry a slot names was written before the slot.
        const quint64 slot = m_slots[i].load(std::memory_order_acquire);
        if (slot == Empty)
            return false;
        if (slot >> 32 == hash >> 32) {
            const Entry *entry = At(slot);
            if (entry->Is(text, style)) {
                *width = entry->width;
                return true;
            }
        }
    }
}

void SharedWidths::Insert(QStringView text, int style, double width)
{
    if (text.size() > MaxText || m_count.load(std::memory_order_relaxed) >= m_maxEntries)
        return;
    const quint64 hash = HashOf(text, style);
    const std::lock_guard<std::mutex> guard(m_insert);
    quint64 i = hash & m_mask;
    for (;; i = (i + 1) & m_mask) {
        const quint64 slot = m_slots[i].load(std::memory_order_relaxed);
        if (slot == Empty)
            break;
        if (slot >> 32 == hash >> 32 && At(slot)->Is(text, style))
            return;  // another thread shaped it too
    }
    const qsizetype count = m_count.load(std::memory_order_relaxed);
    if (count >= m_maxEntries)
        return;
    const quint64 slot = Keep(text, style, width, hash);
    if (slot == Empty)
        return;
    m_slots[i].store(slot, std::memory_order_release);
    m_count.store(count + 1, std::memory_order_relaxed);
}

// The slot of a new entry for `text`, copied into the last block; called under m_insert.
quint64 SharedWidths::Keep(QStringView text, int style, double width, quint64 hash)
{
    const qsizetype bytes = Entry::Bytes(text.size());
    if (m_used + bytes > BlockBytes) {
        if (m_lastBlock + 1 >= qsizetype(m_blocks.size()))
            return Empty;
        m_blocks[size_t(++m_lastBlock)] = std::make_unique_for_overwrite<std::byte[]>(size_t(BlockBytes));
        m_used = 0;
    }
    std::byte *at = m_blocks[size_t(m_lastBlock)].get() + m_used;
    new (at) Entry{width, style, qint32(text.size())};
    if (!text.isEmpty())
        std::memcpy(at + sizeof(Entry), text.utf16(), size_t(text.size()) * sizeof(char16_t));
    const quint64 place = quint64(m_lastBlock) * quint64(BlockBytes / 8) + quint64(m_used / 8);
    m_used += bytes;
    return (hash >> 32 << 32) | (place + 1);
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
}

ScreenMeasure::ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const ScreenMeasure &model,
                             SharedWidths *shared)
    : m_ascents(model.m_ascents), m_descents(model.m_descents), m_shared(shared), m_average(model.m_average),
      m_dpi(model.m_dpi)
{
    MakeFonts(styles);
}

double ScreenMeasure::Width(const QString &text, int style) const
{
    const int k = Index(style);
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
}

double PrintMeasure::Width(const QString &text, int style) const
{
    const int k = style >= 0 && style < StyleCount ? style : 0;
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

double DefaultPrintMetrics::TextHeight(const QString &, const settings::FontStyle &style) const
{
    return Metrics(style).height();
}

} // namespace mavrelon::richtext
