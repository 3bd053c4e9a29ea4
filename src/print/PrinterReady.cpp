#include "PrinterReady.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace mavrelon::print {

bool PrinterReady()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull() || printer.state() == QPrinter::Error)
        return false;
    // Asking for a setting reaches the printer's driver; a queue whose driver is gone
    // has none to give.
    return printer.defaultPageSize().isValid();
}

} // namespace mavrelon::print
