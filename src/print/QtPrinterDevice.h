#pragma once

#include "PrinterDevice.h"
#include "richtext/FontTables.h"
#include "richtext/PrintMetrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace mavrelon::print {

struct ShapedRun;
class PdfWriter;

// The engine's printer on a QPrinter: the system's default printer or a PDF file. The
// painter works in twips (a transform of resolution / 1440); fonts are given in pixels
// of that transform (points × 20), since a point size would be scaled twice. Faces are
// mapped by the font resolver and legacy-layout text is drawn as Unicode with points.
// The job starts with the first drawing, so the device can measure for the view first.
class QtPrinterDevice final : public PrinterDevice, public richtext::PrintMetrics
{
public:
    explicit QtPrinterDevice(QPrinter &printer);
    ~QtPrinterDevice() override;

    double Width() const override;
    double Height() const override;
    double TextWidth(const QString &text) const override;
    double TextHeight(const QString &text) const override;
    double TwipsToPixelsX(double twips) const override;
    double Ascent(const settings::FontStyle &font) const override;

    // richtext::PrintMetrics
    double TextWidth(const QString &text, const settings::FontStyle &style) const override;
    double TextHeight(const QString &text, const settings::FontStyle &style) const override;
    double TwipsPerPixel() const override;
    std::unique_ptr<richtext::PrintMetrics> ForAnotherThread() const override;
    bool BlanksAddUp(const settings::FontStyle &style) const override;
    richtext::LetterSet LettersAddUp(const settings::FontStyle &style) const override;

    // The printable area's top left corner on the page, in twips.
    double PageOffsetX() const;
    double PageOffsetY() const;

    // True when the painter could not start on the printer (a PDF path that cannot be
    // written, a printer that went away).
    bool Failed() const { return m_failed; }

    // For a PDF file: whether runs whose letters and blanks add up are drawn from their
    // glyphs without a layout (the same glyphs at the same places), and how many were.
    void SetDrawFromLetters(bool on) { m_fromLetters = on; }
    qsizetype RunsFromLetters() const { return m_runsFromLetters; }

protected:
    double LineHeight() const override;
    void DrawText(const PlacedText &text, double baseline) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void StartNewPage() override;
    bool FinishDocument() override;
    void FontChanged() override;

private:
    // A style's font and metrics, built once: a print sets the same few styles run after
    // run, and building a QFont and its metrics costs more than measuring most runs.
    struct StyleFont {
        settings::FontStyle style;
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        double lineSpacing = 0;
        double ascent = 0;
        // Widths by text: the view's layout measures every piece of every line for the
        // printer before the engine prints the same texts as runs.
        QHash<QString, double> widths;
        // For a PDF file: the characters whose runs, with blanks, are their glyphs one
        // after the other (richtext::LettersAddUpWithBlanks), and those glyphs and widths.
        struct Letters {
            bool known = false;
            richtext::LetterSet set;
            QRawFont face;
            quint32 blank = 0;
            double blankWidth = 0;
            std::vector<quint32> glyphs;   // by slot; 0: not looked up yet
            std::vector<double> widths;    // by slot
        };
        Letters letters;
    };
    // Runs shaped for drawing, by font, direction and text: the engine measures a run,
    // moves past it and draws it when its line ends, and the same labels, numbers and
    // names come back run after run. Two generations: a text used in the last one moves
    // to the current one, so frequent texts stay while the unique ones are dropped.
    struct ShapeKey {
        const StyleFont *font;
        bool rightToLeft;
        QString text;
        bool operator==(const ShapeKey &other) const = default;
    };
    friend size_t qHash(const ShapeKey &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.font, key.rightToLeft, key.text);
    }
    using ShapeCache = QHash<ShapeKey, std::shared_ptr<const ShapedRun>>;
    bool EnsurePainter();
    const StyleFont &FontOf(const settings::FontStyle &style) const;
    double Measure(const QString &text, const StyleFont &font) const;
    std::shared_ptr<const ShapedRun> Shape(const QString &text, const StyleFont &font, bool rightToLeft) const;
    double RunWidth(const QString &text, const StyleFont &font, bool rightToLeft) const;
    bool AddUp(const QString &drawable, const StyleFont &font, bool rightToLeft, ShapedRun &run) const;
    const StyleFont::Letters &LettersOf(const StyleFont &font) const;
    void DrawPdf(const ShapedRun &run, const StyleFont &font, double left, double top, bool rightToLeft);

    QPrinter &m_printer;
    std::unique_ptr<QPainter> m_painter;
    // A PDF file is written by our own writer: the painter's is slower than the rest of
    // the print put together.
    std::unique_ptr<PdfWriter> m_pdf;
    mutable std::vector<std::unique_ptr<StyleFont>> m_fonts;
    const StyleFont *m_font = nullptr;
    mutable ShapeCache m_shaped;
    mutable ShapeCache m_shapedBefore;
    double m_pageWidth = 0;        // Width(), fixed once the painter has begun
    double m_pageHeight = 0;       // Height(), likewise
    bool m_textPen = false;        // the painter's pen is the one text is drawn with
    bool m_pdfFile = false;        // the printer is a PDF file, which our writer draws
    bool m_fromLetters = true;
    mutable qsizetype m_runsFromLetters = 0;
    bool m_failed = false;
};

// A PDF file on A4 with margins of 12.7 mm (720 twips) on every side, at high resolution.
void SetUpPdfPrinter(QPrinter &printer, const QString &path);

// Whole-number printer pixels for the view's print width: W − 2 × margin − 100 twips.
int ViewPrintWidth(const PrinterDevice &printer, qint16 printMargin);

} // namespace mavrelon::print
