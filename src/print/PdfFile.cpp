#include "PdfFile.h"

#include "QtPrinterDevice.h"

#include "core/OutputFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace mavrelon::print {

PdfFile::PdfFile(const QString &path)
    : m_path(path)
    , m_printer(QPrinter::HighResolution)
{
    SetUpPdfPrinter(m_printer, m_dir.isValid() ? m_dir.filePath(u"print.pdf"_s) : QString());
}

QString PdfFile::Commit()
{
    if (!m_dir.isValid())
        return u"no temporary folder: "_s + m_dir.errorString();
    QFile file(m_dir.filePath(u"print.pdf"_s));
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray pdf = file.readAll();
    // Qt writes the temporary file without reporting failed writes; an incomplete one is
    // the sign of a full temporary folder.
    if (!IsCompletePdf(pdf))
        return u"the PDF came out incomplete (is the temporary folder full?)"_s;
    return core::WriteWholeFile(m_path, pdf);
}

bool IsCompletePdf(const QByteArray &pdf)
{
    QByteArray tail = pdf.right(64).trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    tail.chop(5);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 offset = tail.mid(at + 9).trimmed().toLongLong(&ok);
    return ok && offset > 0 && offset + 4 <= pdf.size() && pdf.mid(offset, 4) == "xref";
}

} // namespace mavrelon::print
