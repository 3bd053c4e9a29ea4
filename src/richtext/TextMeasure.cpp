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
    shard.widths[style].insert(text, width);
}

ScreenMeasure::ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, double dpi,
                             SharedWidths *shared)
    : m_shared(shared)
{
    InstallFontSubstitutions();
    if (dpi <= 0 && qGuiApp && qGuiApp->primaryScreen())
        dpi = qGuiApp->primaryScreen()->logicalDotsPerInchY();
    m_dpi = dpi > 0 ? dpi : 96;
    for (int k = 0; k < StyleCount; ++k) {
        m_fonts[k] = FontForStyle(styles[k]);
        m_fonts[k].setHintingPreference(QFont::PreferNoHinting);
        m_metrics.push_back(std::make_unique<QFontMetricsF>(m_fonts[k]));
    }
    const QString letters = AverageLetters();
    double sum = 0;
    for (QChar c : letters)
        sum += m_metrics[0]->horizontalAdvance(c);
    m_average = sum / 3.0;
}

double ScreenMeasure::Width(const QString &text, int style) const
{
    const int k = Index(style);
    auto &cache = m_cache[k];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return it.value();
    const bool keep = cache.size() < 200000 && text.size() <= MaxCachedText;
    double w = 0;
    if (!keep || !m_shared || !m_shared->Find(text, k, &w)) {
        w = m_metrics[k]->horizontalAdvance(DrawableText(text));
        if (keep && m_shared)
            m_shared->Insert(text, k, w);
    }
    if (keep)
        cache.insert(text, w);
    return w;
}

double ScreenMeasure::Ascent(int style) const
{
    return m_metrics[Index(style)]->ascent();
}

double ScreenMeasure::Descent(int style) const
{
    // Some air between lines: pointed text needs room below the letters.
    const QFontMetricsF &fm = *m_metrics[Index(style)];
    return fm.descent() + std::max(fm.leading(), fm.height() * 0.18);
}

PrintMeasure::PrintMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const PrintMetrics &metrics)
    : m_styles(styles), m_metrics(metrics)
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
    auto &cache = m_cache[k];
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return it.value();
    const double w = m_metrics.TextWidth(text, Style(style));
    if (cache.size() < 200000 && text.size() <= MaxCachedText)
        cache.insert(text, w);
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
