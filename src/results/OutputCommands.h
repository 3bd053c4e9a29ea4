#pragma once

#include "print/PrintJob.h"

#include <QString>

#include <functional>

class QWidget;

namespace mavrelon::print {
class PrinterDevice;
}
namespace mavrelon::richtext {
class VoroZuve;
}

// Copy, save and print of a rich text view's document, shared by the results and
// extract windows.
namespace mavrelon::results {

// Copy: RTF when the view made rich text, plain text otherwise; in both cases also the
// plain text and the view's HTML form (labels and values in two columns, with colours).
void CopyToClipboard(richtext::VoroZuve &view, bool markedOnly);

// The file name the save dialog returns; empty when the user cancelled. Replaceable so
// that tests save without a dialog.
using SaveFileNameProvider = std::function<QString(QWidget *parent)>;
SaveFileNameProvider SetSaveFileNameProvider(SaveFileNameProvider provider);

struct SaveResult final {
    bool written = false;
    qsizetype replaced = 0;     // characters written as "?"
    QString error;              // the reason, when not written
};
// Writes `text` as Windows-1255 followed by CR LF, to exactly `path`. The text goes to a
// temporary file beside it that replaces the old file only once it is complete, so a
// failed save never destroys an existing file.
SaveResult WriteTextFile(const QString &path, const QString &text);

// Save: the dialog, the plain-text export, the file; failures and replaced characters
// are reported in a message box.
void SaveToFile(QWidget *parent, richtext::VoroZuve &view, bool markedOnly);

// The printer a print command prints on: the default printer, or what a test sets.
// The factory returns nullptr when no printer can be had.
using PrinterFactory = std::function<std::unique_ptr<print::PrinterDevice>()>;
PrinterFactory SetPrinterFactory(PrinterFactory factory);

// Print: the printer check and its message, the hourglass, the view laid out for the
// printer's line width, the print-text export, the print job with or without the query
// heading. `heading` gives what the windows show at this moment (typed name, family,
// list names, marked-only); the chosen names and filters come from the application state.
void PrintView(QWidget *parent, richtext::VoroZuve &view, bool markedOnly, bool withHeading,
               const print::QueryHeading &heading);

} // namespace mavrelon::results
