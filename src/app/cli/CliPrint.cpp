/*
 * Drives the print engine for the command line in two ways. RunPrintTrace fills a PrintSetup from
 * its own options, prints a text file and lists the operations the device logged. PrintTo takes
 * its setup from the program state and leaves the printing itself to a callback, which
 * PrintMarkupDocument supplies for markup. Both choose the target first, build the device over it
 * and then print; a PDF counts as written only once CommitPdf has returned 0.
 */
#include "Cli.h"
#include "CliOptions.h"

#include "print/PdfFile.h"
#include "print/PrintJob.h"
#include "print/PrintOutput.h"
#include "print/PrinterReady.h"
#include "print/QtPrinterDevice.h"
#include "print/RecordingDevice.h"
#include "core/AppState.h"
#include "core/OutputFile.h"
#include "richtext/Exports.h"
#include "settings/RegKeys.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

using namespace Qt::StringLiterals;

// print-trace: runs the print engine on a print text and writes one line per printer
// operation. By default the printer is the recording device with fixed metrics; --pdf
// and --printer run the same job on the real printer device and trace what it was given.
namespace mavrelon::cli {
namespace {

void PrintTraceUsage(QTextStream &err)
{
    err << "usage: mavrelon-cli print-trace [--page-width TWIPS] [--page-height TWIPS] [--heading]\n"
           "         [--typed-name T] [--family-type M|F] [--family-description D] [--list-name N ...]\n"
           "         [--selected-name N ...] [--kind R|S] [--community A|S] [--marked-only]\n"
           "         [--pdf FILE | --printer] FILE\n";
}

// The print button's message, for a printer that is missing or refuses the job.
int PrinterProblem(Context &ctx)
{
    ctx.err << u"בעיה במדפסת, או שאין מדפסת מחוברת"_s << '\n';
    return ExitNotWritten;
}

// Writes the PDF out if the document printed into it; 0 when the file is written.
int CommitPdf(Context &ctx, print::PdfFile &pdf, const QString &pdfPath, bool printed)
{
    // Commit is not called for a document that failed to print. Both failures end in the same
    // message for pdfPath, and an empty error string means success.
    const QString error = printed ? pdf.Commit() : u"the PDF writer failed"_s;
    if (error.isEmpty())
        return 0;
    ctx.err << core::CannotWriteMessage(pdfPath, error) << '\n';
    return ExitNotWritten;
}

bool ReadTwips(const QString &text, double &value)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v > 0))
        return false;
    value = v;
    return true;
}

} // namespace

int RunPrintTrace(Context &ctx, const QStringList &args)
{
    double width = 11000;
    double height = 15000;
    bool withTitle = false;
    bool toPrinter = false;
    QString pdfPath;
    QString file;
    print::PrintSetup setup;
    setup.SettingsRoot = settings::UserRoot();
    // A reference into `setup`, so the options below fill the very heading that the print job is
    // given.
    print::QueryHeading &heading = setup.Heading;

    // The options that take a value. A name added here needs its own branch in the chain below as
    // well, or its value is consumed without any effect.
    const QStringList valued = {u"--page-width"_s, u"--page-height"_s, u"--typed-name"_s, u"--family-type"_s,
                                u"--family-description"_s, u"--list-name"_s, u"--selected-name"_s,
                                u"--kind"_s, u"--community"_s, u"--pdf"_s};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (valued.contains(a)) {
            if (i + 1 >= args.size()) {
                ctx.err << "missing value for " << a << '\n';
                PrintTraceUsage(ctx.err);
                return 2;
            }
            const QString v = args.at(++i);
            if (a == u"--page-width" || a == u"--page-height") {
                // Only the named side changes: `--page-width 5000` leaves the height at 15000. The
                // two sizes reach the recording device alone; a real printer device is built
                // without them.
                if (!ReadTwips(v, a == u"--page-width" ? width : height)) {
                    ctx.err << "not a positive number of twips: " << v << '\n';
                    return 2;
                }
            } else if (a == u"--typed-name") {
                heading.TypedName = v;
            } else if (a == u"--family-type") {
                heading.FamilyType = v;
            } else if (a == u"--family-description") {
                heading.FamilyDescription = v;
            } else if (a == u"--list-name") {
                heading.ListNames.append(v);
            } else if (a == u"--selected-name") {
                heading.SelectedNames.append(v);
            } else if (a == u"--kind") {
                heading.BookKindFilter = v;
            } else if (a == u"--community") {
                heading.CommunityFilter = v;
            } else if (a == u"--pdf") {
                pdfPath = v;
            }
        } else if (a == u"--heading") {
            withTitle = true;
        } else if (a == u"--marked-only") {
            // The heading options are stored whether or not --heading is given; that option sets
            // withTitle, which goes to PrintDocument separately.
            heading.MarkedOnly = true;
        } else if (a == u"--printer") {
            toPrinter = true;
        } else if (a.startsWith(u"--") || !file.isEmpty()) {
            // A second file name ends here too: with `a.txt b.txt` the message names b.txt.
            ctx.err << "unexpected argument: " << a << '\n';
            PrintTraceUsage(ctx.err);
            return 2;
        } else {
            file = a;
        }
    }
    if (file.isEmpty() || (toPrinter && !pdfPath.isEmpty())) {
        PrintTraceUsage(ctx.err);
        return 2;
    }
    // No spelling chosen is one empty entry, as the query window leaves it.
    if (heading.SelectedNames.isEmpty())
        heading.SelectedNames.append(QString());

    // Read before any printer or PDF is opened, so an unreadable file starts no print job.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ctx.err << "cannot read " << file << ": " << in.errorString() << '\n';
        return 1;
    }
    const QString text = QString::fromUtf8(in.readAll());

    // Declared before `device` so that they are destroyed after it: the device is built on the
    // QPrinter that one of them holds. With the recording device both stay null, and `pdf` being
    // set is what later selects the commit.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<print::PdfFile> pdf;
    std::unique_ptr<print::PrinterDevice> device;
    print::OperationLog log;
    if (toPrinter) {
        if (!print::PrinterReady())
            return PrinterProblem(ctx);
        printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer->setDocName(u"Velmora"_s);
        device = std::make_unique<print::QtPrinterDevice>(*printer);
    } else if (!pdfPath.isEmpty()) {
        pdf = std::make_unique<print::PdfFile>(pdfPath);
        device = std::make_unique<print::QtPrinterDevice>(pdf->Printer());
    } else {
        device = std::make_unique<print::RecordingDevice>(width, height);
    }
    // Must come before PrintDocument, since the log is filled while the job runs.
    device->SetTrace(&log);

    print::PrintJob job(*device, setup);
    const bool printed = job.PrintDocument(text, withTitle);
    // Written out before the result is looked at, so a job that failed still shows the operations
    // logged up to that point.
    for (const print::Operation &op : std::as_const(log))
        ctx.out << print::FormatOperation(op) << '\n';
    if (pdf) {
        if (const int rc = CommitPdf(ctx, *pdf, pdfPath, printed))
            return rc;
    } else if (!printed) {
        // A refusing printer gets the print button's message; the plain one below is left for the
        // recording device. The exit code is ExitNotWritten either way.
        if (toPrinter)
            return PrinterProblem(ctx);
        ctx.err << "the printer did not take the document\n";
        return ExitNotWritten;
    }
    return 0;
}

// A null `heading` means two things at once: PrintTo leaves the heading of the setup alone, and
// PrintMarkup is told to print without one. An empty pdfPath selects the default printer.
int PrintMarkupDocument(Context &ctx, const QString &markup, const richtext::ExportRequest &request,
                        const print::QueryHeading *heading, const QString &pdfPath)
{
    return PrintTo(ctx, heading, pdfPath,
                   [&](print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                       const print::PrintSetup &setup) {
                       return print::PrintMarkup(printer, metrics, markup, request, setup, heading != nullptr)
                           ? PrintDone
                           : PrintRefused;
                   });
}

// Opens the target, prepares the setup, runs `print` and turns its result into an exit code. The
// callback returns PrintDone, PrintRefused or a positive exit code of its own.
int PrintTo(Context &ctx, const print::QueryHeading *heading, const QString &pdfPath, const PrintOnDevice &print)
{
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<print::PdfFile> pdf;
    if (pdfPath.isEmpty()) {
        if (!print::PrinterReady())
            return PrinterProblem(ctx);
        printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        printer->setDocName(u"Velmora"_s);
    } else {
        pdf = std::make_unique<print::PdfFile>(pdfPath);
    }
    // Comes after the two owners because it is built on a QPrinter held by one of them. The same
    // object is passed to the callback twice, as the printer and as the metrics, so text is
    // measured on the device that prints it.
    print::QtPrinterDevice device(pdf ? pdf->Printer() : *printer);
    // Assigns the whole setup, so the margin, the language and the heading have to be set after it
    // or they would be lost.
    print::PrintSetup setup = print::SetupFromState(core::State(), settings::UserRoot());
    // Without the program's start-up the state holds no margin yet.
    setup.PrintMargin = 200;
    setup.HebrewInterface = true;
    if (heading)
        setup.Heading = *heading;
    const int result = print(device, device, setup);
    // A positive result is already an exit code, as when a query finds no sources and the callback
    // has reported it. It goes back unchanged, before CommitPdf, so no second message follows and
    // no PDF is committed.
    if (result > 0)
        return result;
    // Any remaining result other than PrintDone counts as a refusal.
    const bool printed = result == PrintDone;
    if (pdf) {
        if (const int rc = CommitPdf(ctx, *pdf, pdfPath, printed))
            return rc;
    } else if (!printed) {
        return PrinterProblem(ctx);
    }
    return 0;
}

} // namespace mavrelon::cli
