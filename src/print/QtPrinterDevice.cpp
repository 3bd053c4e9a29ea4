#include "QtPrinterDevice.h"

#include "PdfWriter.h"
#include "Rounding.h"

#include "richtext/Bidi.h"
#include "richtext/FontResolver.h"
#include "richtext/FontTables.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace mavrelon::print {

// A run shaped once, in the direction it is drawn in: QTextLayout::draw hands the painter
// the same text items as QPainter::drawText, characters included, so the page and the
// text a PDF reader copies from it are the same as drawing the string.
struct ShapedRun {
    ShapedRun(const QString &text, const QFont &font, const QPaintDevice *device)
        : layout(text, font, device)
    {
    }
    QTextLayout layout;
    // False for a text with a line or paragraph break, which a layout would put on two
    // lines and drawText draws on one: it is drawn as a string.
    bool laidOut = false;
    double ascent = 0;
    // The advance, where it is the width QFontMetricsF measures for the same text.
    std::optional<double> width;
    // Drawn without the layout: the glyphs and their positions (from the layout's top left
    // corner) that it would give, in its order, in `face`.
    const QRawFont *face = nullptr;
    std::vector<quint32> glyphs;
    std::vector<QPointF> positions;
};

namespace {

constexpr double TwipsPerInch = 1440;
// Runs kept per generation of the shaping cache.
constexpr qsizetype ShapedPerGeneration = 512;

QFont PrinterFont(const settings::FontStyle &style)
{
    QFont font = richtext::FontForStyle(style);
    // One pixel of the painter is one twip: a point is 20 of them.
    font.setPixelSize(style.size > 0 ? style.size * 20 : 240);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool BreaksLine(const QString &drawable)
{
    return std::any_of(drawable.cbegin(), drawable.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == QChar::LineSeparator
            || u == QChar::ParagraphSeparator;
    });
}

// Lays `layout` out on one line from the left edge, trailing blanks included, as drawText
// places a string.
QTextLine OneLine(QTextLayout &layout, bool rightToLeft)
{
    QTextOption option;
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1.0e7);
    layout.endLayout();
    return line;
}

// True when text shaped in one direction has the advance QFontMetricsF measures, which
// takes its direction from the first strong letter: every strong letter runs in that
// direction, and nothing the line layout counts differently (controls, format and
// explicit direction characters, separators, surrogates) is in it.
bool MeasuredAlike(const QString &drawable, bool rightToLeft)
{
    bool strong = false;
    for (const QChar c : drawable) {
        if (c.unicode() < 0x20 || c.isSurrogate())
            return false;
        switch (c.direction()) {
        case QChar::DirL:
            if (rightToLeft)
                return false;
            strong = true;
            break;
        case QChar::DirR:
        case QChar::DirAL:
            if (!rightToLeft)
                return false;
            strong = true;
            break;
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return strong;
}

// A device that only has the printer's resolution: fonts measured for it measure as on
// the printer, on a thread that must not touch the printer.
class ResolutionDevice : public QPaintDevice
{
public:
    explicit ResolutionDevice(int dpi)
        : m_dpi(dpi)
    {
    }
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        // Room for anything painted on it.
        case PdmWidth:
        case PdmHeight: return 1 << 24;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }

private:
    int m_dpi;
};

// Keeps what a painter fills as one outline, mapped by the painter's transform.
class OutlineEngine final : public QPaintEngine
{
public:
    OutlineEngine()
        : QPaintEngine(AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }
    void drawPath(const QPainterPath &path) override { m_outline.addPath(m_transform.map(path)); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        m_outline.addPolygon(m_transform.map(QPolygonF(QList<QPointF>(points, points + count))));
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return User; }
    QPainterPath m_outline{QPointF()};
    QTransform m_transform;
};

// A device at the printer's resolution whose painting becomes an outline.
class OutlineDevice final : public ResolutionDevice
{
public:
    explicit OutlineDevice(int dpi)
        : ResolutionDevice(dpi)
    {
        m_engine.m_outline.setFillRule(Qt::WindingFill);
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QPainterPath Outline() const { return m_engine.m_outline; }

private:
    mutable OutlineEngine m_engine;
};

// The printer's metrics for the layout on another thread: its fonts, built there.
class ThreadPrintMetrics final : public richtext::PrintMetrics
{
public:
    ThreadPrintMetrics(int dpi, double twipsPerPixel)
        : m_device(dpi), m_twipsPerPixel(twipsPerPixel)
    {
    }
    double TextWidth(const QString &text, const settings::FontStyle &style) const override
    {
        return Metrics(style).horizontalAdvance(richtext::DrawableText(text));
    }
    double TextHeight(const QString &, const settings::FontStyle &style) const override
    {
        return Metrics(style).lineSpacing();
    }
    double TwipsPerPixel() const override { return m_twipsPerPixel; }
    bool BlanksAddUp(const settings::FontStyle &style) const override
    {
        return richtext::BlanksAddUp(PrinterFont(style), Metrics(style));
    }
    richtext::LetterSet LettersAddUp(const settings::FontStyle &style) const override
    {
        return richtext::LettersAddUp(PrinterFont(style));
    }

private:
    const QFontMetricsF &Metrics(const settings::FontStyle &style) const
    {
        for (const auto &[known, metrics] : m_metrics) {
            if (known == style)
                return *metrics;
        }
        m_metrics.emplace_back(style, std::make_unique<QFontMetricsF>(PrinterFont(style), &m_device));
        return *m_metrics.back().second;
    }
    ResolutionDevice m_device;
    double m_twipsPerPixel;
    mutable std::vector<std::pair<settings::FontStyle, std::unique_ptr<QFontMetricsF>>> m_metrics;
};

} // namespace

QtPrinterDevice::QtPrinterDevice(QPrinter &printer)
    : m_printer(printer)
    , m_pdfFile(printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
{
    richtext::InstallFontSubstitutions();
    m_font = &FontOf(Font());
}

QtPrinterDevice::~QtPrinterDevice()
{
    if (m_pdf)
        m_pdf->Finish();
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

double QtPrinterDevice::Width() const
{
    return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).width() * TwipsPerPixel();
}

double QtPrinterDevice::Height() const
{
    // The job asks before every line.
    if (m_pageHeight > 0)
        return m_pageHeight;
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

std::unique_ptr<richtext::PrintMetrics> QtPrinterDevice::ForAnotherThread() const
{
    return std::make_unique<ThreadPrintMetrics>(m_printer.logicalDpiY(), TwipsPerPixel());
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
    entry->font = PrinterFont(style);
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

std::shared_ptr<const ShapedRun> QtPrinterDevice::Shape(const QString &text, const StyleFont &font,
                                                        bool rightToLeft) const
{
    ShapeKey key{&font, rightToLeft, text};
    if (const auto known = m_shaped.constFind(key); known != m_shaped.constEnd())
        return known.value();
    std::shared_ptr<const ShapedRun> run;
    if (const auto before = m_shapedBefore.constFind(key); before != m_shapedBefore.constEnd()) {
        run = before.value();
    } else {
        const QString drawable = richtext::DrawableText(text);
        auto shaped = std::make_shared<ShapedRun>(drawable, font.font, &m_printer);
        shaped->laidOut = !BreaksLine(drawable);
        if (shaped->laidOut && AddUp(drawable, font, rightToLeft, *shaped)) {
            // Its glyphs, widths and ascent are the layout's own.
            ++m_runsFromLetters;
        } else if (shaped->laidOut) {
            // Keeps the glyphs past endLayout() for drawing.
            shaped->layout.setCacheEnabled(true);
            const QTextLine line = OneLine(shaped->layout, rightToLeft);
            shaped->ascent = line.ascent();
            if (MeasuredAlike(drawable, rightToLeft))
                shaped->width = line.horizontalAdvance();
        }
        run = std::move(shaped);
    }
    if (m_shaped.size() >= ShapedPerGeneration) {
        m_shapedBefore = std::move(m_shaped);
        m_shaped = ShapeCache();
    }
    m_shaped.insert(std::move(key), run);
    return run;
}

const QtPrinterDevice::StyleFont::Letters &QtPrinterDevice::LettersOf(const StyleFont &font) const
{
    auto &letters = const_cast<StyleFont &>(font).letters;
    if (letters.known)
        return letters;
    letters.known = true;
    letters.set = richtext::LettersAddUpWithBlanks(font.font);
    if (letters.set.none())
        return letters;
    letters.face = QRawFont::fromFont(font.font);
    const QList<quint32> blank = letters.face.glyphIndexesForString(u" "_s);
    if (!letters.face.isValid() || blank.size() != 1 || blank.first() == 0) {
        letters.set.reset();
        return letters;
    }
    letters.blank = blank.first();
    letters.blankWidth = font.metrics->horizontalAdvance(u' ');
    letters.glyphs.assign(richtext::LetterSlots, 0);
    letters.widths.assign(richtext::LetterSlots, 0);
    // The proof is the face's tables; the widths and the placing are the metrics' and the
    // layout's. A few runs of each kind must come out as the layout lays them out.
    const std::pair<QString, bool> probes[] = {
        {u"אברהם שלום, טוב "_s, true}, {u" ספר  עולם."_s, true}, {u"Wave office, 1834. To"_s, false}};
    for (const auto &[probe, rightToLeft] : probes) {
        ShapedRun fast(probe, font.font, &m_printer);
        if (!AddUp(probe, font, rightToLeft, fast))
            continue;
        QTextLayout layout(probe, font.font, &m_printer);
        const QTextLine line = OneLine(layout, rightToLeft);
        const QList<QGlyphRun> runs = layout.glyphRuns();
        const bool same = runs.size() == 1
            && runs.first().glyphIndexes() == QList<quint32>(fast.glyphs.begin(), fast.glyphs.end())
            && runs.first().positions() == QList<QPointF>(fast.positions.begin(), fast.positions.end())
            && line.ascent() == fast.ascent && line.horizontalAdvance() == *fast.width
            && runs.first().rawFont().familyName() == letters.face.familyName()
            && runs.first().rawFont().styleName() == letters.face.styleName()
            && runs.first().rawFont().fontTable("head") == letters.face.fontTable("head");
        if (!same) {
            letters.set.reset();
            return letters;
        }
    }
    return letters;
}

bool QtPrinterDevice::AddUp(const QString &drawable, const StyleFont &font, bool rightToLeft, ShapedRun &run) const
{
    // Only our PDF writer draws from glyphs; a painter is handed the layout.
    if (!m_pdfFile || !m_fromLetters || drawable.isEmpty() || !MeasuredAlike(drawable, rightToLeft))
        return false;
    const StyleFont::Letters &letters = LettersOf(font);
    if (letters.set.none())
        return false;
    auto &cache = const_cast<StyleFont::Letters &>(letters);
    const qsizetype n = drawable.size();
    run.glyphs.resize(size_t(n));
    run.positions.resize(size_t(n));
    std::vector<double> advances(static_cast<size_t>(n));
    double width = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = drawable.at(i);
        if (c.unicode() == u' ') {
            run.glyphs[size_t(i)] = letters.blank;
            advances[size_t(i)] = letters.blankWidth;
        } else {
            const int slot = richtext::LetterSlot(c.unicode());
            if (slot < 0 || slot >= richtext::LegacySlot || !letters.set[size_t(slot)])
                return false;
            // Nothing the bidirectional order would move within the run.
            const QChar::Direction direction = c.direction();
            if (direction == QChar::DirAN || (rightToLeft ? direction == QChar::DirL || direction == QChar::DirEN
                                                          : direction == QChar::DirR || direction == QChar::DirAL))
                return false;
            if (cache.glyphs[size_t(slot)] == 0) {
                const QList<quint32> glyph = letters.face.glyphIndexesForString(QString(c));
                if (glyph.size() != 1 || glyph.first() == 0)
                    return false;
                cache.glyphs[size_t(slot)] = glyph.first();
                cache.widths[size_t(slot)] = font.metrics->horizontalAdvance(c);
            }
            run.glyphs[size_t(i)] = letters.glyphs[size_t(slot)];
            advances[size_t(i)] = letters.widths[size_t(slot)];
        }
        width += advances[size_t(i)];
    }
    // Left to right from the left edge; right to left from the right end, in the text's order.
    double x = rightToLeft ? width : 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (rightToLeft)
            x -= advances[size_t(i)];
        run.positions[size_t(i)] = QPointF(x, font.ascent);
        if (!rightToLeft)
            x += advances[size_t(i)];
    }
    run.face = &letters.face;
    run.ascent = font.ascent;
    run.width = width;
    return true;
}

double QtPrinterDevice::RunWidth(const QString &text, const StyleFont &font, bool rightToLeft) const
{
    if (text.isEmpty())
        return 0;
    const auto run = Shape(text, font, rightToLeft);
    return run->width ? *run->width : Measure(text, font);
}

double QtPrinterDevice::TextWidth(const QString &text) const
{
    // The engine measures what it prints next, in the direction it will be drawn.
    return RunWidth(text, *m_font, richtext::DrawsRightToLeft(text, RightToLeft()));
}

double QtPrinterDevice::TextHeight(const QString &) const
{
    return LineHeight();
}

double QtPrinterDevice::TextWidth(const QString &text, const settings::FontStyle &style) const
{
    return Measure(text, FontOf(style));
}

bool QtPrinterDevice::BlanksAddUp(const settings::FontStyle &style) const
{
    const StyleFont &font = FontOf(style);
    return richtext::BlanksAddUp(font.font, *font.metrics);
}

richtext::LetterSet QtPrinterDevice::LettersAddUp(const settings::FontStyle &style) const
{
    return richtext::LettersAddUp(FontOf(style).font);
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
    if (m_pdf)
        return !m_pdf->Failed();
    if (m_painter)
        return m_painter->isActive();
    if (m_printer.outputFormat() == QPrinter::PdfFormat && !m_printer.outputFileName().isEmpty()) {
        m_pageWidth = Width();
        m_pageHeight = Height();
        PdfWriter::Page page;
        const QRectF full = m_printer.pageLayout().fullRectPoints();
        page.widthPoints = full.width();
        page.heightPoints = full.height();
        page.areaLeftTwips = PageOffsetX();
        page.areaTopTwips = PageOffsetY();
        m_pdf = std::make_unique<PdfWriter>();
        if (!m_pdf->Begin(m_printer.outputFileName(), page, m_printer.docName())) {
            m_failed = true;
            return false;
        }
        return true;
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_printer)) {
        m_failed = true;
        return false;
    }
    m_pageWidth = Width();
    m_pageHeight = Height();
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
    // The view cut the line into runs that each show right in this direction.
    const bool rtl = richtext::DrawsRightToLeft(text.text, text.rightToLeft);
    const auto run = Shape(text.text, font, rtl);
    const double width = run->width ? *run->width : Measure(text.text, font);
    // Right to left: x is the distance from the right edge to the right end of the text.
    const double left = text.rightToLeft ? m_pageWidth - text.x - width : text.x;
    if (m_pdf) {
        DrawPdf(*run, font, left, baseline - run->ascent, rtl);
        return;
    }
    if (!m_textPen) {
        m_painter->setPen(Qt::black);
        m_textPen = true;
    }
    if (run->laidOut) {
        run->layout.draw(m_painter.get(), QPointF(left, baseline - run->ascent));
        return;
    }
    m_painter->setFont(font.font);
    m_painter->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_painter->drawText(QPointF(left, baseline), run->layout.text());
}

void QtPrinterDevice::DrawPdf(const ShapedRun &run, const StyleFont &font, double left, double top, bool rightToLeft)
{
    // Glyphs placed from `origin`, underlined from x1 to x2 where the painter puts the
    // line: the face's thickness, half a unit below the whole unit under its position.
    const auto glyphs = [&](const QRawFont &face, const quint32 *indexes, QList<QPointF> positions, QStringView text,
                            QPointF origin, bool underline, double x1, double x2) {
        if (positions.isEmpty())
            return;
        for (QPointF &at : positions)
            at += origin;
        PdfWriter::Glyphs out;
        out.face = &face;
        out.glyphs = indexes;
        out.positions = positions.constData();
        out.count = positions.size();
        out.text = text;
        m_pdf->Draw(out);
        if (underline) {
            const double y = positions.first().y() + std::ceil(face.underlinePosition()) + 0.5;
            m_pdf->Line(x1, y, x2, y, face.lineThickness());
        }
    };
    const auto draw = [&](const QTextLayout &layout, QPointF origin) {
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont face = run.rawFont();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QRectF box = run.boundingRect().translated(origin);
            glyphs(face, indexes.constData(), positions.first(qMin(indexes.size(), positions.size())), layout.text(),
                   origin, run.underline(), box.left(), box.right());
        }
    };
    if (run.face) {
        glyphs(*run.face, run.glyphs.data(), QList<QPointF>(run.positions.begin(), run.positions.end()),
               run.layout.text(), QPointF(left, top), font.font.underline(), left, left + *run.width);
        return;
    }
    if (run.laidOut) {
        draw(run.layout, QPointF(left, top));
        return;
    }
    // A run with a line break, which a layout would break, is drawn as the painter draws
    // the string, from the outlines the painter makes of it (a reader copies nothing from
    // them): its breaks, tabs and soft hyphens are the painter's own.
    OutlineDevice device(m_printer.logicalDpiX());
    QPainter painter(&device);
    painter.setFont(font.font);
    painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    painter.drawText(QPointF(left, top), run.layout.text());
    painter.end();
    m_pdf->Fill(device.Outline());
}

void QtPrinterDevice::DrawLine(double x1, double y1, double x2, double y2)
{
    if (!EnsurePainter())
        return;
    if (m_pdf) {
        m_pdf->Line(x1, y1, x2, y2, DrawWidth() * TwipsPerPixel());
        return;
    }
    QPen pen(Qt::black);
    pen.setWidthF(DrawWidth() * TwipsPerPixel());
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_textPen = false;
    m_painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void QtPrinterDevice::StartNewPage()
{
    if (EnsurePainter() && m_pdf) {
        m_pdf->NewPage();
        return;
    }
    if (EnsurePainter() && !m_printer.newPage())
        m_failed = true;
}

bool QtPrinterDevice::FinishDocument()
{
    // A document with nothing drawn still makes its one page.
    if (!EnsurePainter())
        return false;
    if (m_pdf) {
        if (!m_pdf->Finish())
            m_failed = true;
        return !m_failed;
    }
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
