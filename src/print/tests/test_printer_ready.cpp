#include "print/PrinterReady.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPrinterReady final : public QObject
{
    Q_OBJECT

private slots:
    // A scheduler that cannot be reached is the same as no printer at all: false, and
    // nothing thrown or shown.
    void noPrinterIsNotReady()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        qputenv("CUPS_SERVER", dir.filePath(u"no-scheduler.sock"_s).toLocal8Bit());
        QVERIFY(!mavrelon::print::PrinterReady());
        // Asking twice changes nothing.
        QVERIFY(!mavrelon::print::PrinterReady());
    }
};

QTEST_MAIN(TestPrinterReady)
#include "test_printer_ready.moc"
