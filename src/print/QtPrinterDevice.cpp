#include "QtPrinterDevice.h"

#include "Rounding.h"

#include "richtext/Bidi.h"
#include "richtext/FontResolver.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

namespace mavrelon::print {
namespace {

constexpr double TwipsPerInch = 1440;

} // namespace

QtPrinterDevice::QtPrinterDevice(QPrinter &printer)
    : m_printer(printer)
{
    richtext::InstallFontSubstitutions();
    m_font = &FontOf(Font());
}

QtPrinterDevice::~QtPrinterDevice()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

double QtPrinterDevice::Width() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).width() * TwipsPerPixel();
}

double QtPrinterDevice::Height() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).height() * TwipsPerPixel();
}

double QtPrinterDevice::PageOffsetX() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).left() * TwipsPerPixel();
}

double QtPrinterDevice::PageOffsetY() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).top() * TwipsPerPixel();
}

double QtPrinterDevice::TwipsPerPixel() const
{
    return TwipsPerInch / m_printer.resolution();
}

double QtPrinterDevice::TwipsToPixelsX(double twips) const
{
    return twips / TwipsPerPixel();
}

const QtPrinterDevice::StyleFont &QtPrinterDevice::FontOf(const settings::FontStyle &style) const
{
    for (const auto &known : m_fonts) {
        if (known->style == style)
            return *known;
    }
    auto entry = std::make_unique<StyleFont>();
    entry->style = style;
    entry->font = richtext::FontForStyle(style);
    // One pixel of the painter is one twip: a point is 20 of them.
    entry->font.setPixelSize(style.size > 0 ? style.size * 20 : 240);
    entry->font.setHintingPreference(QFont::PreferNoHinting);
    entry->metrics = std::make_unique<QFontMetricsF>(entry->font, &m_printer);
    entry->lineSpacing = entry->metrics->lineSpacing();
    entry->ascent = entry->metrics->ascent();
    m_fonts.push_back(std::move(entry));
    return *m_fonts.back();
}

double QtPrinterDevice::Measure(const QString &text, const StyleFont &font) const
{
    auto &widths = const_cast<StyleFont &>(font).widths;
    const auto known = widths.constFind(text);
    if (known != widths.constEnd())
        return known.value();
    const double width = font.metrics->horizontalAdvance(richtext::DrawableText(text));
    // Bounded: a printed run is mostly a line's text, measured for that line and seldom
    // again, so a long print's widths would grow with its pages; what is reused is
    // measured moments before.
    if (widths.size() >= 2048)
        widths.clear();
    widths.insert(text, width);
    return width;
}

void QtPrinterDevice::FontChanged()
{
    m_font = &FontOf(Font());
}

double QtPrinterDevice::TextWidth(const QString &text) const
{
    return Measure(text, *m_font);
}

double QtPrinterDevice::TextHeight(const QString &) const
{
    return LineHeight();
}

double QtPrinterDevice::TextWidth(const QString &text, const settings::FontStyle &style) const
{
    return Measure(text, FontOf(style));
}

double QtPrinterDevice::Ascent(const settings::FontStyle &font) const
{
    return FontOf(font).ascent;
}

double QtPrinterDevice::TextHeight(const QString &, const settings::FontStyle &style) const
{
    return FontOf(style).lineSpacing;
}

double QtPrinterDevice::LineHeight() const
{
    return m_font->lineSpacing;
}

bool QtPrinterDevice::EnsurePainter()
{
    if (m_painter)
        return m_painter->isActive();
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_printer)) {
        m_failed = true;
        return false;
    }
    const double scale = 1 / TwipsPerPixel();
    m_painter->scale(scale, scale);
    m_painter->setRenderHint(QPainter::Antialiasing);
    return true;
}

void QtPrinterDevice::DrawText(const PlacedText &text, double baseline)
{
    if (!EnsurePainter())
        return;
    const StyleFont &font = FontOf(text.font);
    const QString drawable = richtext::DrawableText(text.text);
    const double width = Measure(text.text, font);
    // Right to left: x is the distance from the right edge to the right end of the text.
    const double left = text.rightToLeft ? Width() - text.x - width : text.x;
    m_painter->setFont(font.font);
    m_painter->setPen(Qt::black);
    // The view cut the line into runs that each show right in this direction.
    const bool rtl = richtext::DrawsRightToLeft(text.text, text.rightToLeft);
    m_painter->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_painter->drawText(QPointF(left, baseline), drawable);
}

void QtPrinterDevice::DrawLine(double x1, double y1, double x2, double y2)
{
    if (!EnsurePainter())
        return;
    QPen pen(Qt::black);
    pen.setWidthF(DrawWidth() * TwipsPerPixel());
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtPrinterDevice::StartNewPage()
{
    if (EnsurePainter() && !m_printer.newPage())
        m_failed = true;
}

bool QtPrinterDevice::FinishDocument()
{
    // A document with nothing drawn still makes its one page.
    if (!EnsurePainter())
        return false;
    if (!m_painter->end())
        m_failed = true;
    return !m_failed && m_printer.printerState() != QPrinter::Error;
}

void SetUpPdfPrinter(QPrinter &printer, const QString &path)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
}

int ViewPrintWidth(const PrinterDevice &printer, qint16 printMargin)
{
    return int(RoundHalfEven(printer.TwipsToPixelsX(printer.Width() - 2.0 * printMargin - 100)));
}

} // namespace mavrelon::print
