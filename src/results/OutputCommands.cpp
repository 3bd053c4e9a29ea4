#include "OutputCommands.h"

#include "core/AppState.h"
#include "core/Codec1255.h"
#include "core/OutputFile.h"
#include "print/PrinterDevice.h"
#include "print/PrinterReady.h"
#include "print/QtPrinterDevice.h"
#include "richtext/PrintMetrics.h"
#include "richtext/VoroZuve.h"
#include "settings/RegKeys.h"
#include "ui/Hourglass.h"
#include "ui/Language.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMimeData>
#include <QPrinter>

#include <optional>

using namespace Qt::StringLiterals;

namespace mavrelon::results {
namespace {

SaveFileNameProvider &SaveProvider()
{
    static SaveFileNameProvider provider;
    return provider;
}

void ShowPrinterProblem(QWidget *parent)
{
    ui::ShowMessage(parent, ui::Text(u"בעיה במדפסת, או שאין מדפסת מחוברת"_s,
                                     u"There is a problem with the printer, or there is no printer"_s));
}

PrinterFactory &Printers()
{
    static PrinterFactory factory;
    return factory;
}

QString AskSaveFileName(QWidget *parent)
{
    if (SaveProvider())
        return SaveProvider()(parent);
    // Qt asks before replacing an existing file unless told not to.
    return QFileDialog::getSaveFileName(parent, u"Save Text file"_s, QString(),
                                        u" Text Files (*.Txt);;All Files (*.*)"_s);
}

// One export of the view's document in `form`.
QString ExportOf(richtext::VoroZuve &view, int form, int arg2, bool markedOnly, int *formOut = nullptr)
{
    view.Export(form, arg2, 0, -1, -1, markedOnly ? 1 : 0, false, QString());
    if (formOut)
        *formOut = form;
    return view.ExportText();
}

} // namespace

void CopyToClipboard(richtext::VoroZuve &view, bool markedOnly)
{
    int form = richtext::VoroZuve::RichText;
    const QString exported = ExportOf(view, richtext::VoroZuve::RichText, 1, markedOnly, &form);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *mime = new QMimeData;
    if (form == richtext::VoroZuve::RichText) {
        const QByteArray rtf = exported.toLatin1();
        mime->setData(u"text/rtf"_s, rtf);
        mime->setData(u"application/rtf"_s, rtf);
        mime->setText(ExportOf(view, richtext::VoroZuve::PlainText, 1, markedOnly));
    } else {
        mime->setText(exported);
    }
    mime->setHtml(ExportOf(view, richtext::VoroZuve::Html, 1, markedOnly));
    clipboard->setMimeData(mime);
}

SaveFileNameProvider SetSaveFileNameProvider(SaveFileNameProvider provider)
{
    return std::exchange(SaveProvider(), std::move(provider));
}

SaveResult WriteTextFile(const QString &path, const QString &text)
{
    SaveResult result;
    const QByteArray bytes = core::cp1255::Encode(text + u"\r\n"_s, &result.replaced);
    result.error = core::WriteWholeFile(path, bytes);
    result.written = result.error.isEmpty();
    return result;
}

void SaveToFile(QWidget *parent, richtext::VoroZuve &view, bool markedOnly)
{
    const QString path = AskSaveFileName(parent);
    if (path.isEmpty())
        return;
    const QString text = ExportOf(view, richtext::VoroZuve::PlainText, 1, markedOnly);
    const SaveResult result = WriteTextFile(path, text);
    if (!result.written) {
        // The path and the system's reason read left to right inside the Hebrew sentence.
        ui::ShowMessage(parent, ui::Text(u"לא ניתן לכתוב את \u2066"_s + path + u": "_s + result.error + u"\u2069"_s,
                                         core::CannotWriteMessage(path, result.error)));
        return;
    }
    if (result.replaced > 0) {
        const QString n = QString::number(result.replaced);
        ui::ShowMessage(parent, ui::Text(u"הקובץ נשמר. "_s + n + u" תווים שאין להם צורה בקידוד העברי נכתבו כ-\"?\"."_s,
                                         u"The file was saved. "_s + n
                                             + u" characters without a Hebrew code page form were written as \"?\"."_s));
    }
}

PrinterFactory SetPrinterFactory(PrinterFactory factory)
{
    return std::exchange(Printers(), std::move(factory));
}

void PrintView(QWidget *parent, richtext::VoroZuve &view, bool markedOnly, bool withHeading,
               const print::QueryHeading &heading)
{
    // Declared first, so the device that draws on it goes first.
    std::unique_ptr<QPrinter> systemPrinter;
    std::unique_ptr<print::PrinterDevice> printer;
    if (Printers()) {
        printer = Printers()();
    } else if (print::PrinterReady()) {
        systemPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = std::make_unique<print::QtPrinterDevice>(*systemPrinter);
    }
    if (!printer) {
        ShowPrinterProblem(parent);
        return;
    }
    auto hourglass = std::make_optional<ui::Hourglass>();
    const core::AppState &state = core::State();
    // The device works in twips; the view breaks its lines for the same width in the
    // printer's pixels and with the printer's metrics.
    view.setPrintMetrics(dynamic_cast<const richtext::PrintMetrics *>(printer.get()));
    view.setPrintWidth(print::ViewPrintWidth(*printer, state.PrintMargin));
    QCoreApplication::processEvents();
    const QString text = ExportOf(view, richtext::VoroZuve::PrintText, 0, markedOnly);
    view.setPrintWidth(0);
    view.setPrintMetrics(nullptr);

    // The names chosen and the filters are those of the query that ran; the rest is what
    // the windows show now.
    print::PrintSetup setup = print::SetupFromState(state, settings::UserRoot());
    setup.Heading.TypedName = heading.TypedName;
    setup.Heading.FamilyType = heading.FamilyType;
    setup.Heading.FamilyDescription = heading.FamilyDescription;
    setup.Heading.ListNames = heading.ListNames;
    setup.Heading.MarkedOnly = heading.MarkedOnly;
    print::PrintJob job(*printer, setup);
    // A printer that refuses the job after the check is the same problem to the user.
    if (!job.PrintDocument(text, withHeading)) {
        hourglass.reset();
        ShowPrinterProblem(parent);
    }
}

} // namespace mavrelon::results
