#pragma once

#include "Markup.h"
#include "PrintMetrics.h"
#include "settings/FontStyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// How the layout measures text: on the screen in pixels with the screen fonts, for the
// printer in twips through PrintMetrics. Text is given as the document has it; a
// measure that draws with a Unicode face decodes the legacy layout itself.
namespace mavrelon::richtext {

class TextMeasure
{
public:
    virtual ~TextMeasure() = default;
    // `text` may lend its characters for the call only (QString::fromRawData): a measure
    // that keeps it copies it.
    virtual double Width(const QString &text, int style) const = 0;
    virtual double Ascent(int style) const = 0;
    virtual double Descent(int style) const = 0;
    // The unit of the value column: (w(bet) + w(vav) + w(alef)) / 3 in style 0.
    virtual double AverageLetterWidth() const = 0;
    // The header's S field (points) in this measure's unit.
    virtual double Points(double points) const = 0;
    // Makes the fonts that measuring `text` in `style` needs, whether or not its width is
    // known: a thread makes its own fonts, and makes them before it has text to measure.
    virtual void MakeFontsFor(const QString &text, int style) const { Width(text, style); }
};

// Widths that measures of the same styles on several threads share, so that a word is
// shaped once however many threads meet it. Shaping gives the same width on any thread:
// two threads that shape the same word at once find the same number.
//
// Neither finds nor inserts take a lock. A slot, once filled, keeps its entry until the
// table goes, and the entries (width, style and a copy of the text) sit in large blocks
// that never move, so a find reads a slot and, when its hash matches, the entry it names.
class SharedWidths final
{
public:
    // Words and labels repeat; the pieces of whole lines hardly ever do, and a long
    // passage would fill the table with a copy of its text: longer texts are not kept.
    static constexpr qsizetype MaxText = 40;

    // As many as 2^18 slots hold at three in four: one entry more would double the slots,
    // 2 MiB more, all of it touched.
    static constexpr qsizetype DefaultEntries = (qsizetype(1) << 18) * 3 / 4 - 1;

    explicit SharedWidths(qsizetype maxEntries = DefaultEntries);
    ~SharedWidths();
    Q_DISABLE_COPY_MOVE(SharedWidths)

    // `text` is read during the call only.
    bool Find(QStringView text, int style, double *width) const;
    // The first width kept for a text and style stays; nothing is kept once the table
    // holds `maxEntries`.
    void Insert(QStringView text, int style, double width);

private:
    struct Entry;
    static constexpr qsizetype BlockBytes = qsizetype(1) << 20;
    const Entry *At(quint64 slot) const;
    bool Holds(quint64 slot, quint64 hash, QStringView text, int style) const;
    quint64 Keep(QStringView text, int style, double width, quint64 hash);
    std::byte *Block(quint64 block);
    std::atomic<quint64> *Slots();

    const qsizetype m_maxEntries;
    const quint64 m_mask;
    const qsizetype m_blockCount;
    // Made by the first insert, so that a table nobody fills costs no memory. A slot's
    // high 32 bits: the text's hash; low 32 bits: 1 + the entry's place in 8-byte units
    // from the first block's start.
    std::atomic<std::atomic<quint64> *> m_slots = nullptr;
    const std::unique_ptr<std::atomic<std::byte *>[]> m_blocks;
    // Written on inserts only: away from what finds read.
    alignas(64) std::atomic<qsizetype> m_count = 0;
    std::atomic<quint64> m_next = 0;  // the next free place
    std::once_flag m_made;
};

// The screen: fonts of the view's styles, widths cached per style and text (a document
// of thousands of sources repeats its words and labels). A measure is used by one thread;
// measures of the same styles on other threads may keep their widths together instead.
class ScreenMeasure final : public TextMeasure
{
public:
    explicit ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, double dpi = 0);
    // A measure of the same styles for another thread: its own fonts, the model's
    // vertical metrics, widths shared through `shared`.
    ScreenMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const ScreenMeasure &model,
                  SharedWidths *shared);
    double Width(const QString &text, int style) const override;
    double Ascent(int style) const override;
    double Descent(int style) const override;
    double AverageLetterWidth() const override { return m_average; }
    double Points(double points) const override { return points * m_dpi / 72.0; }
    void MakeFontsFor(const QString &text, int style) const override;
    const QFont &Font(int style) const { return m_fonts[Index(style)]; }

private:
    static int Index(int style) { return style >= 0 && style < StyleCount ? style : 0; }
    double SharedWidth(const QString &text, int k) const;
    void MakeFonts(const std::array<settings::FontStyle, StyleCount> &styles);
    std::array<QFont, StyleCount> m_fonts;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
    // A font's metrics are looked up through its engine on every call.
    std::array<double, StyleCount> m_ascents{};
    std::array<double, StyleCount> m_descents{};
    mutable std::array<QHash<QString, double>, StyleCount> m_cache;
    // The width of " " in a style whose trailing blanks add up (BlanksAddUp), −1 where
    // they are shaped with their text.
    std::array<double, StyleCount> m_blanks{};
    // Per style, LetterSlots widths of the characters that add up within a word
    // (LettersAddUp), −1 for the others; each measured when first met.
    mutable std::vector<double> m_letters;
    SharedWidths *m_shared = nullptr;
    double m_average = 0;
    double m_dpi = 96;
};

// The printer: the print styles measured through PrintMetrics, in twips.
class PrintMeasure final : public TextMeasure
{
public:
    // Measures on several threads of metrics that measure alike may keep their widths
    // together in `shared`.
    PrintMeasure(const std::array<settings::FontStyle, StyleCount> &styles, const PrintMetrics &metrics,
                 SharedWidths *shared = nullptr);
    double Width(const QString &text, int style) const override;
    double Ascent(int style) const override;
    double Descent(int style) const override;
    double AverageLetterWidth() const override { return m_average; }
    double Points(double points) const override { return points * 20.0; }
    void MakeFontsFor(const QString &text, int style) const override;

private:
    const settings::FontStyle &Style(int style) const { return m_styles[style >= 0 && style < StyleCount ? style : 0]; }
    double Height(int style) const;
    std::array<settings::FontStyle, StyleCount> m_styles;
    const PrintMetrics &m_metrics;
    std::array<double, StyleCount> m_blanks{};  // as the screen's
    mutable std::vector<double> m_letters;      // as the screen's
    SharedWidths *m_shared = nullptr;
    mutable std::array<QHash<QString, double>, StyleCount> m_cache;
    mutable std::array<double, StyleCount> m_heights = [] {
        std::array<double, StyleCount> unknown;
        unknown.fill(-1);
        return unknown;
    }();
    double m_average = 0;
};

// Printer-like metrics without a printer: fonts sized in twips, so that widths come out
// in twips; 600 printer pixels to the inch.
class DefaultPrintMetrics final : public PrintMetrics
{
public:
    double TextWidth(const QString &text, const settings::FontStyle &style) const override;
    double TextHeight(const QString &text, const settings::FontStyle &style) const override;
    double TwipsPerPixel() const override { return 1440.0 / 600.0; }
    std::unique_ptr<PrintMetrics> ForAnotherThread() const override { return std::make_unique<DefaultPrintMetrics>(); }
    bool BlanksAddUp(const settings::FontStyle &style) const override;
    LetterSet LettersAddUp(const settings::FontStyle &style) const override;

private:
    const QFontMetricsF &Metrics(const settings::FontStyle &style) const;
    mutable std::vector<std::pair<settings::FontStyle, std::unique_ptr<QFontMetricsF>>> m_metrics;
};

// The three letters the average letter width is measured on.
QString AverageLetters();

} // namespace mavrelon::richtext
