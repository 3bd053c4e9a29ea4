#include "print/PrintJob.h"
#include "print/QtPrinterDevice.h"

#include "core/TextUtils.h"
#include "settings/RegKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

    // The view breaks lines for this many printer pixels.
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
