#pragma once

#include <QFile>
#include <QPrinter>
#include <QString>
#include <QTemporaryDir>

namespace mavrelon::print {

// A PDF file printed whole or not at all: the printer writes into a private temporary
// folder; Commit() checks that the file came out complete and then writes it under the
// requested name (core::WriteWholeFile): a full disk or a folder without write permission
// leaves no partial file there.
class PdfFile final
{
public:
    // A PDF printer on A4 (SetUpPdfPrinter) whose file is to become `path`.
    explicit PdfFile(const QString &path);
    Q_DISABLE_COPY_MOVE(PdfFile)

    QPrinter &Printer() { return m_printer; }
    const QString &Path() const { return m_path; }

    // After the job has ended: empty when the file is in place, otherwise the reason.
    QString Commit();

private:
    QString m_path;
    QTemporaryDir m_dir;
    QPrinter m_printer;
};

// True when `pdf` ends with a complete trailer whose cross-reference offset lies inside it.
bool IsCompletePdf(const QByteArray &pdf);
// The same for a PDF file open for reading, read only where the trailer points.
bool IsCompletePdf(QFile &pdf);

} // namespace mavrelon::print
