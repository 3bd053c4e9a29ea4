/*
 * Prints into a temporary folder and copies the result to the requested path only once it passes a
 * completeness test. The caller prints through Printer(), ends the job and only then calls
 * Commit(), which tests the temporary file and passes it, rewound, to the copy. Both
 * IsCompletePdf() overloads share one template and differ only in how they fetch bytes.
 */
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
    // An incomplete file is the sign of a full temporary folder, whoever wrote it.
    if (!IsCompletePdf(file))
        return u"the PDF came out incomplete (is the temporary folder full?)"_s;
    file.seek(0);
    return core::CopyWholeFile(m_path, file);
}

namespace {

// `read(offset, n)` gives up to n bytes of a PDF of `size` bytes from `offset`.
template<typename Read>
bool IsComplete(qint64 size, const Read &read)
{
    const qint64 tailStart = qMax<qint64>(0, size - 64);
    QByteArray tail = read(tailStart, size - tailStart).trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    // After the marker is cut, "startxref 1234" leaves 1234, where the bytes "xref" must stand; a
    // file pointing to a cross-reference stream fails.
    tail.chop(5);
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 offset = tail.mid(at + 9).trimmed().toLongLong(&ok);
    return ok && offset > 0 && offset + 4 <= size && read(offset, 4) == "xref";
}

} // namespace

bool IsCompletePdf(const QByteArray &pdf)
{
    return IsComplete(pdf.size(), [&pdf](qint64 offset, qint64 n) { return pdf.mid(offset, n); });
}

bool IsCompletePdf(QFile &pdf)
{
    return IsComplete(pdf.size(), [&pdf](qint64 offset, qint64 n) {
        return pdf.seek(offset) ? pdf.read(n) : QByteArray();
    });
}

} // namespace mavrelon::print
