#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace mavrelon::print {
class PrinterDevice;
struct PrintSetup;
struct QueryHeading;
}
namespace mavrelon::richtext {
struct ExportRequest;
class PrintMetrics;
}

// The headless companion: each command is a function over its own arguments.
namespace mavrelon::cli {

struct Context {
    QString databasePath;    // --db, or Velmora.mdb in the program folder
    QString programFolder;   // the folder of the database, ending with a separator
    QTextStream &out;
    QTextStream &err;
};

// Each returns the process exit code. `args` are the arguments after the command name.
int RunLookup(Context &ctx, const QStringList &args);
int RunComplete(Context &ctx, const QStringList &args);
int RunSources(Context &ctx, const QStringList &args);
int RunNames(Context &ctx, const QStringList &args);
int RunBooks(Context &ctx, const QStringList &args);
int RunMark(Context &ctx, const QStringList &args);
int RunRender(Context &ctx, const QStringList &args);
int RunPrintTrace(Context &ctx, const QStringList &args);
int RunImportMdb(Context &ctx, const QStringList &args);

// Prints a markup document through the printer device, laid out for the printer's line
// width: to the PDF file `pdfPath`, or to the default printer when it is empty. With a
// heading, the query heading is on the first page. Returns the exit code.
int PrintMarkupDocument(Context &ctx, const QString &markup, const richtext::ExportRequest &request,
                        const print::QueryHeading *heading, const QString &pdfPath);

// What prints a document on a printer device set up for it: PrintDone when the printer
// took it, PrintRefused when not, or an exit code when there was nothing to print (its
// message written).
inline constexpr int PrintDone = 0;
inline constexpr int PrintRefused = -1;
using PrintOnDevice = std::function<int(print::PrinterDevice &printer, const richtext::PrintMetrics &metrics,
                                        const print::PrintSetup &setup)>;
// PrintMarkupDocument's printer, setup and exit code around any printing.
int PrintTo(Context &ctx, const print::QueryHeading *heading, const QString &pdfPath, const PrintOnDevice &print);

// A value written into a tab-separated line: backslash, tab, CR and LF escaped.
QString EscapeField(const QString &value);
// The same, appended to `out`.
void AppendEscapedField(QString &out, const QString &value);

// The same on UTF-8 bytes, appended to `out` as EscapeField(QString::fromUtf8(value))
// would be (a leading byte order mark dropped); false, with `out` as it was, when
// `value` is not valid UTF-8.
bool AppendEscapedUtf8(QByteArray &out, QByteArrayView value);

// Writes a long text to `out` a slice at a time.
void WriteLarge(QTextStream &out, const QString &text);

// The folder of mavrelon-cli, which runs this program: the one the default database and
// the Access importer are found from.
QString CompanionFolder();

// Reads all of standard input as UTF-8.
QString ReadStandardInput();

} // namespace mavrelon::cli
