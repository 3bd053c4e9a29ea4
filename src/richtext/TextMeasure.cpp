#include "TextMeasure.h"

#include "FontResolver.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mavrelon::richtext {

namespace {

// Words and labels repeat; the pieces of whole lines hardly ever do, and a long passage
// would fill the cache with a copy of its text.
constexpr qsizetype MaxCachedText = 40;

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

SharedWidths::Shard &SharedWidths::ShardOf(const QString &text) const
{
    return m_shards[qHash(text) % Shards];
}

bool SharedWidths::Find(const QString &text, int style, double *width) const
{
    const Shard &shard = ShardOf(text);
    const std::lock_guard<std::mutex> guard(shard.lock);
    const auto &widths = shard.widths[style];
    const auto it = widths.constFind(text);
    if (it == widths.constEnd())
        return false;
    *width = it.value();
    return true;
}

void SharedWidths::Insert(const QString &text, int style, double width)
{
    Shard &shard = ShardOf(text);
    const std::lock_guard<std::mutex> guard(shard.lock);
    if (shard.widths[style].size() < MaxPerShard)
        shard.widths[style].insert(text, width);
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
    if (text.size() <= MaxCachedText && m_shared->Find(text, k, &w))
        return w;
    w = m_metrics[k]->horizontalAdvance(DrawableText(text));
    if (text.size() <= MaxCachedText)
        m_shared->Insert(Owned(text), k, w);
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
        if (text.size() <= MaxCachedText && m_shared->Find(text, k, &w))
            return w;
        w = m_metrics.TextWidth(text, Style(style));
        if (text.size() <= MaxCachedText)
            m_shared->Insert(Owned(text), k, w);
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
