#include "print/PrintJob.h"
#include "print/QtPrinterDevice.h"

#include "core/TextUtils.h"
#include "richtext/Bidi.h"
#include "richtext/FontResolver.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"
#include "settings/RegKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;
using namespace mavrelon;
using print::Operation;

namespace {

constexpr int Dpi = 144;                  // 10 twips a pixel
constexpr double TwipsPerPixel = 1440.0 / Dpi;
constexpr int Tolerance = 5;              // pixels (50 twips) around each box

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 128;
}

// A multi-page print text: Hebrew lines in the body style, a pointed word in the
// legacy layout, a left-to-right line, a quarter-column line and wrapped lines whose
// last run goes to the column.
QString SampleText()
{
    QStringList items{u"Results"_s, u"0"_s};
    const QString pointed = core::ToMultimodeCodes(u"שָׁלוֹם"_s);
    for (int i = 1; i <= 70; ++i) {
        items << u"*HEBREW*"_s;
        switch (i % 5) {
        case 0:
            items << u"03מקור "_s + QString::number(i) << u"*HARDCR*"_s;
            break;
        case 1:
            items << u"00שורה ארוכה של טקסט"_s << u"05"_s + pointed << u"*HARDCR*"_s;
            break;
        case 2:
            items << u"*Q*4"_s << u"02בית ספר"_s << u"00סוף"_s;
            break;
        case 3:
            items << u"*Q*0"_s << u"00ראשון ושני"_s << u"04נטוי"_s;
            break;
        default:
            items << u"*ENGLISH*"_s << u"00Line "_s + QString::number(i) << u"*HARDCR*"_s;
            break;
        }
    }
    items << u"*HEBREW*"_s;
    return items.join(u"\r\n"_s) + u"\r\n"_s;
}

// Every page of `pdf` as an image and the text a PDF reader copies from it.
struct RenderedPdf {
    QList<QImage> pages;
    QString text;
};

RenderedPdf Render(const QString &pdf, const QString &pdftoppm, const QString &pdftotext)
{
    RenderedPdf out;
    const QString prefix = pdf + u"-page"_s;
    QProcess render;
    render.start(pdftoppm, {u"-r"_s, u"150"_s, u"-png"_s, pdf, prefix});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return out;
    const QFileInfo info(pdf);
    for (const QString &page : QDir(info.path()).entryList({info.fileName() + u"-page-*.png"_s}, QDir::Files,
                                                            QDir::Name))
        out.pages.append(QImage(info.path() + u'/' + page));
    QProcess extract;
    extract.start(pdftotext, {pdf, u"-"_s});
    if (extract.waitForFinished(60000) && extract.exitCode() == 0)
        out.text = QString::fromUtf8(extract.readAllStandardOutput());
    return out;
}

// How far two renderings of one page differ: the dark pixels of either, those of them with
// no dark pixel of the other within a pixel, and whether the box around all ink moved by
// more than a pixel. Edges that shade a little differently do not count; a glyph, a point
// or a word that is missing or out of place does.
struct InkDifference {
    qsizetype ink = 0;
    qsizetype stray = 0;
    bool boxMoved = false;
};

InkDifference Compare(const QImage &a, const QImage &b)
{
    InkDifference out;
    if (a.size() != b.size()) {
        out.boxMoved = true;
        return out;
    }
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    const auto shade = [](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() ? image.constScanLine(y)[x] : 255;
    };
    const auto dark = [&](const QImage &image, int x, int y) { return shade(image, x, y) < 128; };
    // Ink near: a shade a thin stroke's edge may take in one rendering and not the other.
    const auto near = [&](const QImage &image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (shade(image, x + dx, y + dy) < 192)
                    return true;
            }
        }
        return false;
    };
    QRect boxA;
    QRect boxB;
    for (int y = 0; y < ga.height(); ++y) {
        for (int x = 0; x < ga.width(); ++x) {
            const bool inA = dark(ga, x, y);
            const bool inB = dark(gb, x, y);
            if (inA)
                boxA |= QRect(x, y, 1, 1);
            if (inB)
                boxB |= QRect(x, y, 1, 1);
            out.ink += inA || inB;
            out.stray += (inA && !near(gb, x, y)) || (inB && !near(ga, x, y));
        }
    }
    out.boxMoved = std::abs(boxA.left() - boxB.left()) > 1 || std::abs(boxA.right() - boxB.right()) > 1
        || std::abs(boxA.top() - boxB.top()) > 1 || std::abs(boxA.bottom() - boxB.bottom()) > 1;
    return out;
}

// What the device drew before it kept shaped runs: the string handed to QPainter::drawText
// in the run's direction, placed with the width QFontMetricsF measures.
void DrawAsString(QPainter &painter, const QPrinter &printer, const Operation &op, double pageWidth)
{
    QFont font = richtext::FontForStyle(op.font);
    font.setPixelSize(op.font.size * 20);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontMetricsF metrics(font, &printer);
    const QString drawable = richtext::DrawableText(op.text);
    const double width = metrics.horizontalAdvance(drawable);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.setLayoutDirection(richtext::DrawsRightToLeft(op.text, op.rightToLeft) ? Qt::RightToLeft
                                                                                 : Qt::LeftToRight);
    painter.drawText(QPointF(op.rightToLeft ? pageWidth - op.x - width : op.x, op.y + metrics.ascent()), drawable);
}

} // namespace

class TestPrintPdf final : public QObject
{
    Q_OBJECT

private slots:
    void inkWhereTheEnginePutIt()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdf = dir.filePath(u"sample.pdf"_s);

        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, pdf);
        print::QtPrinterDevice device(printer);
        print::OperationLog log;
        device.SetTrace(&log);
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        setup.Heading.TypedName = u"יוסף"_s;
        setup.Heading.FamilyType = u"M"_s;
        setup.Heading.FamilyDescription = u"יוסף ונגזרותיו"_s;
        setup.Heading.ListNames = {u"יוסף"_s, u"יוסי"_s, u"יוסל"_s};
        setup.Heading.SelectedNames = {u"יוסף"_s};
        print::PrintJob job(device, setup);
        QVERIFY(job.PrintDocument(SampleText(), true));
        QVERIFY(!device.Failed());

        QProcess render;
        render.start(pdftoppm, {u"-r"_s, QString::number(Dpi), u"-png"_s, pdf, dir.filePath(u"page"_s)});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        QStringList pages = QDir(dir.path()).entryList({u"page-*.png"_s}, QDir::Files, QDir::Name);
        const qsizetype newPages = std::count_if(log.cbegin(), log.cend(),
                                                 [](const Operation &op) { return op.kind == Operation::Page; });
        QVERIFY(newPages >= 2);
        QCOMPARE(pages.size(), newPages + 1);

        // The boxes the engine gave each text and rule, page by page, in pixels.
        const double W = device.Width();
        const double offsetX = device.PageOffsetX();
        const double offsetY = device.PageOffsetY();
        QList<QList<QRect>> boxes(pages.size());
        QList<QList<const Operation *>> owners(pages.size());
        int page = 0;
        for (const Operation &op : std::as_const(log)) {
            if (op.kind == Operation::Page) {
                ++page;
                continue;
            }
            QRectF twips;
            if (op.kind == Operation::Text && !op.text.trimmed().isEmpty()) {
                const double w = device.TextWidth(op.text, op.font);
                const double h = device.TextHeight(op.text, op.font);
                const double left = op.rightToLeft ? W - op.x - w : op.x;
                twips = QRectF(offsetX + left, offsetY + op.y, w, h);
            } else if (op.kind == Operation::Line) {
                twips = QRectF(offsetX + op.x, offsetY + op.y - 10, op.x2 - op.x, 20);
            } else {
                continue;
            }
            boxes[page].append(QRect(qRound(twips.left() / TwipsPerPixel), qRound(twips.top() / TwipsPerPixel),
                                     qRound(twips.width() / TwipsPerPixel),
                                     qRound(twips.height() / TwipsPerPixel)));
            owners[page].append(&op);
        }

        const QString outputDir = QStringLiteral(MAVRELON_TEST_OUTPUT_DIR) + u"/print"_s;
        QDir().mkpath(outputDir);
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QString path = dir.filePath(pages.at(p));
            QFile::remove(outputDir + u'/' + pages.at(p));
            QFile::copy(path, outputDir + u'/' + pages.at(p));
            const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
            QVERIFY(!image.isNull());

            // Every box holds ink, and the ink of a box reaches its start edge: the right
            // end of right-to-left text, the left end of left-to-right text.
            for (qsizetype b = 0; b < boxes.at(p).size(); ++b) {
                const QRect box = boxes.at(p).at(b);
                const Operation &op = *owners.at(p).at(b);
                const QRect band = box.adjusted(-Tolerance, 0, Tolerance, 0).intersected(image.rect());
                int inkLeft = INT_MAX;
                int inkRight = -1;
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    for (int x = band.left(); x <= band.right(); ++x) {
                        if (Dark(image.pixel(x, y))) {
                            inkLeft = qMin(inkLeft, x);
                            inkRight = qMax(inkRight, x);
                        }
                    }
                }
                const QString what = op.kind == Operation::Line ? u"the rule"_s : op.text;
                QVERIFY2(inkRight >= 0, qPrintable(u"no ink for "_s + what));
                if (op.kind == Operation::Text && op.rightToLeft && box.right() < image.width() - Tolerance)
                    QVERIFY2(qAbs(inkRight - box.right()) <= Tolerance, qPrintable(what));
                else if (op.kind == Operation::Text && box.left() >= 0)
                    QVERIFY2(qAbs(inkLeft - box.left()) <= Tolerance, qPrintable(what));
            }

            // And no ink lies outside the boxes.
            QImage allowed(image.size(), QImage::Format_Mono);
            allowed.fill(0);
            for (const QRect &box : boxes.at(p)) {
                const QRect grown = box.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).intersected(image.rect());
                for (int y = grown.top(); y <= grown.bottom(); ++y)
                    for (int x = grown.left(); x <= grown.right(); ++x)
                        allowed.setPixel(x, y, 1);
            }
            int stray = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (Dark(image.pixel(x, y)) && allowed.pixelIndex(x, y) == 0)
                        ++stray;
            QVERIFY2(stray == 0, qPrintable(u"stray ink pixels on "_s + pages.at(p) + u": "_s + QString::number(stray)));
        }
    }

    // On paper: a small full stop after a large word sits on the word's baseline, and a
    // Latin run that ends with a full stop shows it at its right end, on a right-to-left
    // line too.
    void oneBaselineAndLatinOrder()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"baseline.pdf"_s);
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, pdf);
        print::QtPrinterDevice device(printer);
        print::OperationLog log;
        device.SetTrace(&log);
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        print::PrintJob job(device, setup);
        // Style 5 is the 20-point pointed face, style 7 14 points, style 0 18.
        // The large word's line comes last, so that no other ink lies under it.
        const QString text = u"Velmora\r\n0\r\n*HEBREW*\r\n00ראה \r\n00Responsa of R.\r\n*HARDCR*\r\n"
                             u"*HEBREW*\r\n05שלום\r\n07.\r\n*HARDCR*\r\n*HEBREW*\r\n"_s;
        QVERIFY(job.PrintDocument(text, false));
        QProcess render;
        render.start(pdftoppm, {u"-r"_s, QString::number(Dpi), u"-png"_s, u"-singlefile"_s, pdf, dir.filePath(u"page"_s)});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        const QImage image = QImage(dir.filePath(u"page.png"_s)).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR) + u"/print"_s);
        image.save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR) + u"/print/baseline.png"_s);

        // The columns of a text and the band of its line, in pixels.
        settings::FontStyle largest;
        largest.face = u"JQ Hebrew Multimode"_s;
        largest.size = 20;
        const double band = device.TextHeight(QString(), largest);
        auto box = [&](const QString &t) {
            for (const Operation &op : std::as_const(log)) {
                if (op.kind != Operation::Text || op.text != t)
                    continue;
                const double w = device.TextWidth(t, op.font);
                const double left = device.PageOffsetX() + device.Width() - op.x - w;
                const double top = device.PageOffsetY() + op.y;
                return QRect(qRound(left / TwipsPerPixel), qRound(top / TwipsPerPixel), qRound(w / TwipsPerPixel),
                             qRound(band / TwipsPerPixel));
            }
            return QRect();
        };
        auto inkRows = [&](const QRect &r, int &first, int &last) {
            first = INT_MAX;
            last = -1;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (Dark(image.pixel(x, y))) {
                        first = qMin(first, y);
                        last = qMax(last, y);
                    }
        };
        int wordTop = 0, wordBottom = 0, dotTop = 0, dotBottom = 0;
        inkRows(box(core::ToLowHebrewCodes(u"שלום"_s)), wordTop, wordBottom);
        inkRows(box(u"."_s), dotTop, dotBottom);
        QVERIFY(wordBottom >= 0 && dotBottom >= 0);
        QVERIFY2(qAbs(dotBottom - wordBottom) <= 1,
                 qPrintable(QString::number(dotBottom) + u" against "_s + QString::number(wordBottom)));

        // The run's rightmost ink is the full stop: short, at the bottom.
        const QRect latin = box(u"Responsa of R."_s);
        int right = -1;
        for (int x = latin.right() + Tolerance; x >= latin.left() && right < 0; --x)
            for (int y = latin.top(); y <= latin.bottom(); ++y)
                if (Dark(image.pixel(x, y)))
                    right = x;
        QVERIFY(right >= 0);
        int top = 0, bottom = 0, letterTop = 0, letterBottom = 0;
        inkRows(QRect(right - 1, latin.top(), 2, latin.height()), top, bottom);
        inkRows(QRect(latin.left(), latin.top(), 4, latin.height()), letterTop, letterBottom);
        QVERIFY2(bottom - top < (letterBottom - letterTop) / 3, "the full stop is not at the right end");
    }

    // Nothing of the letterhead may be cut at the edges of the printable area, in either
    // direction of the interface, with the faces that really draw it.
    void letterheadInsideThePrintableArea_data()
    {
        QTest::addColumn<bool>("hebrewInterface");
        QTest::newRow("Hebrew interface") << true;
        QTest::newRow("English interface") << false;
    }
    void letterheadInsideThePrintableArea()
    {
        QFETCH(bool, hebrewInterface);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, dir.filePath(u"letterhead.pdf"_s));
        print::QtPrinterDevice device(printer);
        print::OperationLog log;
        device.SetTrace(&log);
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        setup.HebrewInterface = hebrewInterface;
        print::PrintJob job(device, setup);
        QVERIFY(job.PrintDocument(u"Results\r\n0\r\n"_s, false));
        const double W = device.Width();
        int texts = 0;
        for (const Operation &op : std::as_const(log)) {
            if (op.kind != Operation::Text || op.text.isEmpty())
                continue;
            ++texts;
            const double w = device.TextWidth(op.text, op.font);
            const double left = op.rightToLeft ? W - op.x - w : op.x;
            QVERIFY2(left >= 0, qPrintable(op.text + u" starts "_s + QString::number(-left) + u" twips left of the area"_s));
            QVERIFY2(left + w <= W, qPrintable(op.text + u" ends right of the area"_s));
        }
        QCOMPARE(texts, 5);
    }

    void unwritablePdfFails()
    {
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, u"/nonexistent-folder/x/out.pdf"_s);
        print::QtPrinterDevice device(printer);
        print::PrintSetup setup;
        QTemporaryDir dir;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        print::PrintJob job(device, setup);
        QVERIFY(!job.PrintDocument(u"Results\r\n0\r\n00א\r\n*HEBREW*\r\n"_s, false));
        QVERIFY(device.Failed());
    }

    // A size near INT_MAX in the settings prints in the largest usable size: the job ends,
    // and the printer's font measures with a positive height that fits a line height.
    void fontSizeNearIntMax()
    {
        QTemporaryDir dir;
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        QVERIFY(settings::RegKeys::SetStringValue(setup.SettingsRoot,
                                                  QString::fromUtf16(settings::ProductPrefix) + u"Results"_s,
                                                  u"N0"_s, u"David, 2147483647, 0, 0, 0, 177"_s));
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, dir.filePath(u"huge.pdf"_s));
        print::QtPrinterDevice device(printer);
        print::PrintJob job(device, setup);
        QVERIFY(job.PrintDocument(u"Results\r\n0\r\n*HEBREW*\r\n00אב\r\n*HARDCR*\r\n*HEBREW*\r\n"_s, false));
        QCOMPARE(job.State().PrintStyles.at(0).Font.size, settings::MaxFontSize);
        const double height = device.TextHeight(u"א"_s, job.State().PrintStyles.at(0).Font);
        QVERIFY2(height > 0 && height < 32768, qPrintable(QString::number(height)));
        QVERIFY(QFileInfo(dir.filePath(u"huge.pdf"_s)).size() > 0);
    }

    // The print text of a long document is laid out on other threads with metrics the
    // device gives for them: they must measure as the device does, so that the lines break
    // where one thread breaks them, before and after the painter has begun.
    void threadMetricsMeasureAsTheDevice()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, dir.filePath(u"threads.pdf"_s));
        print::QtPrinterDevice device(printer);
        const QList<settings::FontStyle> styles = {{u"David"_s, 12, false, false, false, 177},
                                                   {u"Arial"_s, 10, true, false, false, 0},
                                                   {u"Times New Roman"_s, 14, false, true, true, 0},
                                                   {QString(), 0, false, false, false, 0}};
        const QStringList texts = {u"בקהילה "_s, core::ToMultimodeCodes(u"שָׂרָה"_s), u"AVATAR "_s, u"Wave,"_s,
                                   u"1834 "_s, u"(ורמייזא)"_s, u"אברהם AV 12"_s, u" "_s};
        auto measureHere = [&] {
            QList<double> out;
            for (const settings::FontStyle &style : styles) {
                out.append(device.TextHeight(QString(), style));
                for (const QString &text : texts)
                    out.append(device.TextWidth(text, style));
            }
            return out;
        };
        auto measureThere = [&] {
            const std::unique_ptr<richtext::PrintMetrics> metrics = device.ForAnotherThread();
            QList<double> out;
            std::thread([&] {
                for (const settings::FontStyle &style : styles) {
                    out.append(metrics->TextHeight(QString(), style));
                    for (const QString &text : texts)
                        out.append(metrics->TextWidth(text, style));
                }
            }).join();
            out.append(metrics->TwipsPerPixel());
            return out;
        };
        QList<double> here = measureHere();
        here.append(device.TwipsPerPixel());
        QCOMPARE(measureThere(), here);
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        print::PrintJob job(device, setup);
        job.BeginDocument(false);
        job.FeedDocument(u"Results\r\n0\r\n*HEBREW*\r\n00אב\r\n*HARDCR*\r\n"_s);
        QCOMPARE(measureThere(), here);
        QVERIFY(job.EndDocument());
    }

    // The view breaks lines for this many printer pixels.
    // The device shapes a run once for its width and its drawing; the page and the text
    // that can be copied from it must be what drawing the string gives.
    void blanksAddUpOnThePrinter_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("Hebrew") << u"אברהם"_s;
        QTest::newRow("pointed with dagesh") << u"שַׁבָּת"_s;
        QTest::newRow("legacy layout") << core::ToMultimodeCodes(u"שָׂרָה"_s);
        QTest::newRow("Latin") << u"AVATAR"_s;
        QTest::newRow("digits and Hebrew") << u"1834אב"_s;
        QTest::newRow("punctuation") << u"(ורמייזא),"_s;
        QTest::newRow("one letter") << u"ו"_s;
        QTest::newRow("unpointed legacy layout") << core::ToMultimodeCodes(u"יעקב"_s);
        QTest::newRow("wide letters") << u"אדהכלםרת"_s;
        QTest::newRow("Hebrew punctuation") << u"רמב\u05f4ם׳־ל"_s;
        QTest::newRow("quotes and shekel") << u"“₪5”"_s;
    }

    // The printer's widths, on its thread and on another: the print measure's width of a
    // word, and where its metrics let the blanks add up of the word with blanks, is bit for
    // bit the shaped one.
    void blanksAddUpOnThePrinter()
    {
        QFETCH(QString, word);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, dir.filePath(u"blanks.pdf"_s));
        print::QtPrinterDevice device(printer);
        const auto styles = richtext::ReadPrintStyles(dir.filePath(u"settings.ini"_s), u"Velmora"_s);
        const std::unique_ptr<richtext::PrintMetrics> there = device.ForAnotherThread();
        int checked = 0;
        auto check = [&](const richtext::PrintMetrics &metrics, QStringList &wrong) {
            const richtext::PrintMeasure measure(styles, metrics);
            for (int style = 0; style < richtext::StyleCount; ++style) {
                // The word alone, whose letters may add up, then with blanks.
                const int most = metrics.BlanksAddUp(styles[style]) ? 3 : 0;
                for (int blanks = 0; blanks <= most; ++blanks) {
                    const QString text = word + QString(blanks, u' ');
                    const double shaped = metrics.TextWidth(text, styles[style]);
                    const double derived = measure.Width(text, style);
                    if (std::memcmp(&shaped, &derived, sizeof(double)) != 0)
                        wrong.append(u"%1 in style %2"_s.arg(text).arg(style));
                    ++checked;
                }
            }
        };
        QStringList wrong;
        check(device, wrong);
        std::thread([&] { check(*there, wrong); }).join();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
        if (checked == 0)
            QSKIP("no installed face of the print styles lets blanks add up");
    }

    void runsDrawnAsTheirString_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("text");
        const QString narkisim = u"Narkisim"_s;
        QTest::newRow("pointed Hebrew") << narkisim << false << true << u"שָׁלוֹם עֲלֵיכֶם וּבְרָכָה"_s;
        QTest::newRow("trailing blank") << narkisim << false << true << u"בקהילות קהל "_s;
        QTest::newRow("underlined name") << narkisim << true << true << u"יַעֲקֹב"_s;
        QTest::newRow("number in a Hebrew line") << narkisim << false << true << u"081."_s;
        QTest::newRow("digits and brackets") << narkisim << false << true << u"(12) - 3,4"_s;
        QTest::newRow("Hebrew with Latin") << narkisim << false << true << u"מערכת Velmora 2.1 לתיעוד"_s;
        // Measured left to right (its first strong letter) but drawn right to left: the
        // kerning of "V." is lost where the direction cuts the text.
        QTest::newRow("Latin first in a Hebrew line") << u"Arial"_s << false << true << u"To AV. שלום"_s;
        QTest::newRow("Latin line") << narkisim << false << false << u"Line 12, AVATAR To. "_s;
        QTest::newRow("Hebrew in a Latin line") << narkisim << false << false << u"שלום"_s;
        QTest::newRow("legacy pointed layout") << QString::fromUtf16(richtext::PointedFontFace) << false << true
                                               << core::ToMultimodeCodes(u"אַבְרָהָם"_s);
        // A layout would break the line at the separator; the soft hyphen is not drawn.
        QTest::newRow("tab, line separator, soft hyphen")
            << narkisim << false << true << u"שלום\tעולם\u2028סוף\u00adדבר"_s;
        QTest::newRow("David, mixed") << u"David"_s << false << true << u"ספר \"שו\"ת\" אות א, 5"_s;
        // After the bar: b for bold, i for italic. The first face has neither of its own,
        // so the strokes are thickened or slanted; the other has both.
        const QString stam = u"Stam Ashkenaz CLM"_s;
        QTest::newRow("thickened") << stam + u"|b"_s << false << true << u"שלום abc"_s;
        QTest::newRow("slanted") << stam + u"|i"_s << false << true << u"שלום abc"_s;
        QTest::newRow("thickened, slanted, underlined") << stam + u"|bi"_s << true << true << u"שלום abc"_s;
        QTest::newRow("a face of its own in bold italic") << u"Frank Ruehl CLM|bi"_s << false << true << u"שָׁלוֹם"_s;
    }

    void runsDrawnAsTheirString()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftoppm.isEmpty() || pdftotext.isEmpty())
            QSKIP("poppler-utils is not installed");
        QFETCH(QString, face);
        QFETCH(bool, underline);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, text);
        const QString flags = face.section(u'|', 1);
        face = face.section(u'|', 0, 0);
        if (!flags.isEmpty() && !QFontDatabase::families().contains(face))
            QSKIP("the face is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // Each text three times in a row on one line, then again on the next, so that
        // shaped runs are drawn from the cache as well as fresh.
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, dir.filePath(u"device.pdf"_s));
        print::OperationLog log;
        {
            print::QtPrinterDevice device(printer);
            device.SetTrace(&log);
            settings::FontStyle style;
            style.face = face;
            style.size = 18;
            style.underline = underline;
            style.bold = flags.contains(u'b');
            style.italic = flags.contains(u'i');
            style.charset = 177;
            device.SetFont(style);
            device.SetRightToLeft(rightToLeft);
            for (int line = 0; line < 2; ++line) {
                device.SetCurrentX(300 + 7.3 * line);
                device.Print(text, print::PrinterDevice::Stay);
                device.Print(text, print::PrinterDevice::Stay);
                device.Print(text, print::PrinterDevice::EndLine);
            }
            QVERIFY(device.EndDoc());
        }

        QPrinter reference(QPrinter::HighResolution);
        print::SetUpPdfPrinter(reference, dir.filePath(u"string.pdf"_s));
        {
            print::QtPrinterDevice measure(reference);
            QPainter painter(&reference);
            const double scale = reference.resolution() / 1440.0;
            painter.scale(scale, scale);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const Operation &op : std::as_const(log)) {
                if (op.kind == Operation::Text && !op.text.isEmpty())
                    DrawAsString(painter, reference, op, measure.Width());
            }
        }

        const RenderedPdf drawn = Render(dir.filePath(u"device.pdf"_s), pdftoppm, pdftotext);
        const RenderedPdf expected = Render(dir.filePath(u"string.pdf"_s), pdftoppm, pdftotext);
        QCOMPARE(drawn.pages.size(), 1);
        QCOMPARE(expected.pages.size(), 1);
        // The file is ours and the reference the painter's, each with its own font
        // programs made from the same outlines and positions written to their own
        // precision: a pixel of an edge may shade differently, nothing more.
        const InkDifference difference = Compare(drawn.pages.first(), expected.pages.first());
        QVERIFY2(difference.ink > 0, "nothing drawn");
        QVERIFY2(difference.stray * 200 <= difference.ink,
                 qPrintable(u"%1 of %2 dark pixels have none of the other near"_s.arg(difference.stray).arg(difference.ink)));
        QVERIFY2(!difference.boxMoved, "the ink's box moved");
        // A run with a line break is drawn as outlines, which copy as nothing.
        if (drawn.text.simplified().isEmpty() && std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                return c == QChar::LineSeparator;
            }))
            return;
        // The reader may order and space a line's words its own way.
        QCOMPARE(drawn.text.simplified().remove(u' '), expected.text.simplified().remove(u' '));
        // The copied text holds the letters, digits and points, not only their shapes (a
        // letter with its points may come out as one presentation form).
        const QString copied = drawn.text.normalized(QString::NormalizationForm_KD);
        for (const QChar c : richtext::DrawableText(text)) {
            if (!c.isSpace() && c.category() != QChar::Other_Format)
                QVERIFY2(copied.contains(c), qPrintable(QString(c)));
        }
    }

    void viewPrintWidth()
    {
        QPrinter printer(QPrinter::HighResolution);
        print::SetUpPdfPrinter(printer, QString());
        print::QtPrinterDevice device(printer);
        const double twips = device.Width() - 2 * 200 - 100;
        QCOMPARE(print::ViewPrintWidth(device, 200), qRound(twips * printer.resolution() / 1440.0));
        QCOMPARE(device.TwipsPerPixel(), 1440.0 / printer.resolution());
    }
};

QTEST_MAIN(TestPrintPdf)
#include "test_print_pdf.moc"
