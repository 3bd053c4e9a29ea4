/*
 * Writes PDF files, either with PdfWriter directly or with a whole print job on QtPrinterDevice,
 * and reads the bytes back. Laid shapes a text with Qt's layout and hands its glyph runs to the
 * writer. Objects finds a file's objects through the cross-reference table, StreamOf unpacks their
 * streams, and ContentOf reduces a file to what two prints are compared by. The writer is used in
 * a fixed order: Begin, drawing with NewPage between pages, then Finish, and a file is read only
 * after that.
 */
#include "print/PdfFile.h"
#include "print/PdfWriter.h"
#include "print/PrintJob.h"
#include "print/QtPrinterDevice.h"
#include "print/RecordingDevice.h"

#include "core/TextUtils.h"
#include "richtext/FontResolver.h"
#include "richtext/FontTables.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

using namespace Qt::StringLiterals;
using namespace mavrelon;

namespace {

// A text laid out on one line in a font given in twips, as the printer's device lays out a run.
struct Laid {
    // One pixel of the font stands for one twip, and the page's matrix scales by 0.05, so a size
    // of 240 prints at 12 points.
    Laid(const QString &text, const QString &family, int twips, bool rightToLeft)
        : layout(text)
    {
        QFont font(family);
        font.setPixelSize(twips);
        font.setHintingPreference(QFont::PreferNoHinting);
        layout.setFont(font);
        QTextOption option;
        option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine().setLineWidth(1.0e7);
        layout.endLayout();
        runs = layout.glyphRuns();
    }
    void DrawAt(print::PdfWriter &pdf, QPointF origin) const
    {
        for (const QGlyphRun &run : runs) {
            const QRawFont face = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p += origin;
            // The struct only points at the face, glyphs and positions, which are locals of this
            // pass of the loop, so Draw has to be done with them when it returns.
            print::PdfWriter::Glyphs out;
            out.face = &face;
            out.glyphs = glyphs.constData();
            out.positions = positions.constData();
            out.count = glyphs.size();
            // The whole text goes with each run, even when a change of face has split it into
            // several.
            out.text = layout.text();
            pdf.Draw(out);
        }
    }
    QTextLayout layout;
    QList<QGlyphRun> runs;
};

QByteArray Inflated(const QByteArray &packed)
{
    // qUncompress wants the size in front, as a first guess it grows from.
    const quint32 guess = quint32(packed.size() * 8);
    // The size goes in front as four bytes, highest first: 1000 packed bytes give a guess of 8000,
    // written as 00 00 1F 40.
    QByteArray framed(4, Qt::Uninitialized);
    framed[0] = char(guess >> 24);
    framed[1] = char(guess >> 16);
    framed[2] = char(guess >> 8);
    framed[3] = char(guess);
    return qUncompress(framed + packed);
}

// Every object of a PDF by number, found through its cross-reference table.
QHash<int, QByteArray> Objects(const QByteArray &pdf, QString *why)
{
    QHash<int, QByteArray> objects;
    const qsizetype at = pdf.lastIndexOf("startxref");
    // The keyword is 9 characters long, and the number after it is the table's byte offset in the
    // file.
    const qsizetype xref = pdf.mid(at + 9).trimmed().split('\n').first().toLongLong();
    // On failure `why` is set and the objects found so far are returned; on success `why` is left
    // alone. Callers therefore have to look at `why`, not at the result.
    if (pdf.mid(xref, 4) != "xref") {
        *why = u"startxref does not point at the table"_s;
        return objects;
    }
    const QList<QByteArray> lines = pdf.mid(xref).split('\n');
    const QList<QByteArray> range = lines.at(1).split(' ');
    const int count = range.at(1).toInt();
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = lines.at(2 + n);
        // An entry begins with the object's offset in ten digits, padded with zeros.
        const qint64 offset = entry.left(10).toLongLong();
        const QByteArray head = QByteArray::number(n) + " 0 obj\n";
        if (pdf.mid(offset, head.size()) != head) {
            *why = u"object %1 is not where the table says"_s.arg(n);
            return objects;
        }
        const qsizetype end = pdf.indexOf("endobj", offset);
        objects.insert(n, pdf.mid(offset + head.size(), end - offset - head.size()));
    }
    return objects;
}

QByteArray StreamOf(const QByteArray &object)
{
    // 7 is the length of the opening keyword with its line break. The closing one is looked for
    // from the end, since packed bytes can hold any sequence, and the line break before it is not
    // data.
    const qsizetype start = object.indexOf("stream\n") + 7;
    const qsizetype end = object.lastIndexOf("\nendstream");
    return Inflated(object.mid(start, end - start));
}

QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, takes more than a minute or ends with an error gives an empty
    // string, in which the caller then finds none of its words.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Asked before a face is used, because QFont replaces a missing family without saying so and the
// test would then check another face.
bool HasFamily(const QString &family)
{
    return QFontDatabase::families().contains(family);
}

// A print of several pages in the body style: lines of Hebrew and of Latin words made of
// the letters whose runs add up in its face (`letters`), with the punctuation among them,
// single and double blanks and a blank at the end; and lines with other characters too
// (a pointed word in the legacy layout, digits in a Hebrew line), drawn by the layout.
QString PrintText(const richtext::LetterSet &letters)
{
    QString hebrew;
    QString latin;
    QString marks;
    // Sorts the usable letters by script, so that a line's words come from one alphabet. An
    // alphabet with no usable letters gives lines without words.
    for (int slot = 0; slot < richtext::LegacySlot; ++slot) {
        if (!letters[size_t(slot)])
            continue;
        const QChar c(richtext::SlotLetter(slot));
        if (c.script() == QChar::Script_Hebrew && c.isLetter())
            hebrew += c;
        else if (c.isLetter() && c.unicode() < 0x80)
            latin += c;
        else if (c == u',' || c == u'.' || c == u':' || c == u'"')
            marks += c;
    }
    const auto words = [&](const QString &from, int line) {
        QString text;
        if (from.isEmpty())
            return text;
        for (int w = 0; w < 7; ++w) {
            for (int k = 0; k < 2 + (line + w) % 5; ++k)
                text += from.at((line * 7 + w * 5 + k * 3) % from.size());
            if (!marks.isEmpty() && (line + w) % 3 == 0)
                text += marks.at((line + w) % marks.size());
            text += (line + w) % 4 == 0 ? u"  "_s : u" "_s;
        }
        return text;
    };
    QStringList items{u"Results"_s, u"0"_s};
    const QString pointed = core::ToMultimodeCodes(u"שָׁלוֹם"_s);
    for (int i = 1; i <= 60; ++i) {
        // Of the 60 lines, 15 are Latin, 30 plain Hebrew and 15 Hebrew with digits and a pointed
        // word. The first two kinds make 45 lines that can be drawn from letters, which leaves
        // room above the 40 runs the test asks for.
        switch (i % 4) {
        case 0:
            items << u"*ENGLISH*"_s << u"00"_s + words(latin, i) << u"*HARDCR*"_s;
            break;
        case 1:
            items << u"*HEBREW*"_s << u"00"_s + words(hebrew, i) + QString::number(i) << u"05"_s + pointed
                  << u"*HARDCR*"_s;
            break;
        default:
            items << u"*HEBREW*"_s << u"00"_s + words(hebrew, i) << u"*HARDCR*"_s;
            break;
        }
    }
    items << u"*HEBREW*"_s;
    return items.join(u"\r\n"_s) + u"\r\n"_s;
}

// Each page's content as its sorted lines (the order of a text's runs of different faces
// is the layout's own and may change from one process to the next), and the fonts' widths.
struct PdfContent {
    QList<QList<QByteArray>> pages;
    QList<QByteArray> fonts;
};

PdfContent ContentOf(const QString &path, QString *why)
{
    PdfContent out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return out;
    }
    const QHash<int, QByteArray> objects = Objects(file.readAll(), why);
    QList<int> numbers = objects.keys();
    // QHash gives its keys in no fixed order. Taken by object number, the pages of both files come
    // in an order that can be compared.
    std::sort(numbers.begin(), numbers.end());
    const QRegularExpression contents(u"/Contents (\\d+) 0 R"_s);
    for (const int n : std::as_const(numbers)) {
        const QByteArray &object = objects.value(n);
        // The blank after the name keeps out the page tree, whose type is /Pages.
        if (object.contains("/Type /Page ")) {
            const int at = contents.match(QString::fromLatin1(object)).captured(1).toInt();
            QList<QByteArray> lines = StreamOf(objects.value(at)).split('\n');
            std::sort(lines.begin(), lines.end());
            out.pages.append(lines);
        } else if (object.contains("/Subtype /CIDFontType2")) {
            out.fonts.append(object);
        }
    }
    std::sort(out.fonts.begin(), out.fonts.end());
    return out;
}

} // namespace

class TestPdfWriter final : public QObject
{
    Q_OBJECT

private slots:
    void pagesObjectsAndFonts()
    {
        if (!HasFamily(u"DejaVu Sans"_s))
            QSKIP("DejaVu Sans is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(u"doc.pdf"_s);
        {
            // The scope ends the writer's life before the file is opened, so the checks see only
            // what has reached the disk.
            print::PdfWriter pdf;
            QVERIFY(pdf.Begin(path, {}, u"Velmora"_s));
            const Laid latin(u"Line 12, AVATAR"_s, u"DejaVu Sans"_s, 240, false);
            const Laid large(u"Line 12"_s, u"DejaVu Sans"_s, 480, false);
            for (int page = 0; page < 3; ++page) {
                if (page)
                    pdf.NewPage();
                latin.DrawAt(pdf, {100, 400});
                if (page == 1)
                    large.DrawAt(pdf, {100, 1200});
                pdf.Line(0, 675, 10000, 675, 6);
            }
            QVERIFY(pdf.Finish());
            QVERIFY(!pdf.Failed());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(print::IsCompletePdf(bytes));
        QString why;
        const QHash<int, QByteArray> objects = Objects(bytes, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        int pages = 0;
        int fonts = 0;
        QByteArray treeCount;
        for (const QByteArray &object : objects) {
            if (object.contains("/Type /Page "))
                ++pages;
            // Counts the composite font objects. The descendant font that each refers to has
            // another subtype and is not counted again.
            if (object.contains("/Subtype /Type0"))
                ++fonts;
            if (object.contains("/Type /Pages"))
                treeCount = QRegularExpression(u"/Count (\\d+)"_s).match(QString::fromLatin1(object)).captured(1).toLatin1();
        }
        QCOMPARE(pages, 3);
        QCOMPARE(treeCount, QByteArray("3"));
        // Two sizes of one face share one subset.
        QCOMPARE(fonts, 1);

        // The page holds the glyphs, positioned, and the line.
        bool sawLine = false;
        for (const QByteArray &object : objects) {
            if (!object.contains("/Type /Page "))
                continue;
            const int contents = QRegularExpression(u"/Contents (\\d+) 0 R"_s).match(QString::fromLatin1(object)).captured(1).toInt();
            const QByteArray content = StreamOf(objects.value(contents));
            // The matrix turns twips with y downwards into points with y upwards: 0.05 is 72 /
            // 1440, and the origin is 36 points from the left and 806 from the bottom, 36 below
            // the top of an A4 page of 842. The line at y = 675 lands at 806 - 33.75 = 772.25
            // points.
            QVERIFY(content.startsWith("q 0.05 0 0 -0.05 36 806 cm"));
            QVERIFY(content.contains("Tm ["));
            QVERIFY(content.contains("] TJ"));
            // Once seen, the line stays seen: one page that has it satisfies the check after the
            // loop.
            sawLine = sawLine || content.contains("6 w\n0 675 m 10000 675 l S");
        }
        QVERIFY(sawLine);
    }

    void textCopiesBack_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin and digits") << u"DejaVu Sans"_s << false << u"Velmora 2.1 (12)"_s;
        QTest::newRow("Hebrew") << u"Frank Ruehl CLM"_s << true << u"שלום עולם"_s;
        QTest::newRow("Hebrew with Latin") << u"David CLM"_s << true << u"מערכת Velmora לתיעוד"_s;
    }

    void textCopiesBack()
    {
        QFETCH(QString, family);
        QFETCH(bool, rightToLeft);
        QFETCH(QString, text);
        if (!HasFamily(family))
            QSKIP("the face is not installed");
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"text.pdf"_s);
        {
            print::PdfWriter pdf;
            QVERIFY(pdf.Begin(path, {}, QString()));
            Laid(text, family, 240, rightToLeft).DrawAt(pdf, {2000, 600});
            QVERIFY(pdf.Finish());
        }
        // Glyph numbers in a subset say nothing about characters, so words come back only if the
        // writer also stored the text the glyphs stand for. The dash sends the result to standard
        // output, and simplified() turns its line breaks into blanks.
        const QString copied = Run(pdftotext, {path, u"-"_s}).simplified();
        // The reader's own order of a line's words aside, every word comes back whole.
        for (const QString &word : text.split(u' '))
            QVERIFY2(copied.contains(word), qPrintable(copied + u" lacks "_s + word));
    }

    // Runs drawn from their letters' glyphs must be what the layout would have drawn: the
    // same glyphs at the same places, the same subsets in the same order.
    void runsFromLettersAsTheLayout()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        print::PrintSetup setup;
        setup.SettingsRoot = dir.filePath(u"settings.ini"_s);
        // The body style's face, as a job sets it up.
        print::RecordingDevice recording(11000, 15000);
        // This job is run only for its State(): the body font has to be known before the text can
        // be composed, since PrintText takes just the letters that add up in that face.
        print::PrintJob styles(recording, setup);
        QVERIFY(styles.PrintDocument(u"Results\r\n0\r\n"_s, false));
        const settings::FontStyle body = styles.State().PrintStyles.at(0).Font;
        const richtext::LetterSet letters = richtext::LettersAddUpWithBlanks(richtext::FontForStyle(body));
        if (letters.none())
            QSKIP("the body style's face does not let its letters and blanks add up");
        const QString text = PrintText(letters);

        qsizetype fromLetters = 0;
        // Each pass has its own printer, device and job, so no shaped run and no count is carried
        // from the layout's print to the other one.
        for (const bool on : {false, true}) {
            QPrinter printer(QPrinter::HighResolution);
            print::SetUpPdfPrinter(printer, dir.filePath(on ? u"letters.pdf"_s : u"layout.pdf"_s));
            print::QtPrinterDevice device(printer);
            // Set before the job prints, because drawing from letters is on by default and the
            // pages are drawn while PrintDocument runs.
            device.SetDrawFromLetters(on);
            print::PrintJob job(device, setup);
            QVERIFY(job.PrintDocument(text, false));
            QVERIFY(!device.Failed());
            if (on)
                fromLetters = device.RunsFromLetters();
            else
                QCOMPARE(device.RunsFromLetters(), 0);
        }
        // Most of the lines are drawn from their letters.
        QVERIFY2(fromLetters >= 40, qPrintable(QString::number(fromLetters)));
        QString why;
        const PdfContent layout = ContentOf(dir.filePath(u"layout.pdf"_s), &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const PdfContent drawn = ContentOf(dir.filePath(u"letters.pdf"_s), &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // With two pages or more, the comparison also covers what the device carries over a page
        // break.
        QVERIFY(layout.pages.size() >= 2);
        // The counts come first because the loop reads both lists at the same index; a mismatch
        // ends the test here.
        QCOMPARE(drawn.pages.size(), layout.pages.size());
        for (qsizetype p = 0; p < layout.pages.size(); ++p)
            QCOMPARE(drawn.pages.at(p), layout.pages.at(p));
        QCOMPARE(drawn.fonts, layout.fonts);
    }

    void unwritablePathFails()
    {
        print::PdfWriter pdf;
        // The folder does not exist, so the file cannot be created and Begin itself has to report
        // it.
        QVERIFY(!pdf.Begin(u"/nonexistent-folder/x/out.pdf"_s, {}, QString()));
        QVERIFY(pdf.Failed());
        QVERIFY(!pdf.Error().isEmpty());
        // Finish may be called after a failed Begin and must return false, so a caller that looks
        // only at the end still learns of the failure.
        QVERIFY(!pdf.Finish());
    }

    void fullDiskFails()
    {
        // This Linux device can be opened, but writing to it fails as on a full disk. Begin
        // therefore succeeds and the error comes later.
        if (!QFile::exists(u"/dev/full"_s))
            QSKIP("no /dev/full");
        if (!HasFamily(u"DejaVu Sans"_s))
            QSKIP("DejaVu Sans is not installed");
        print::PdfWriter pdf;
        QVERIFY(pdf.Begin(u"/dev/full"_s, {}, QString()));
        const Laid latin(u"Line 12"_s, u"DejaVu Sans"_s, 240, false);
        // Nothing is checked inside the loop: buffering decides whether the error appears on some
        // page or only when the rest is written out. Drawing has to go on without harm after it,
        // and Finish must still report it.
        for (int page = 0; page < 40; ++page) {
            latin.DrawAt(pdf, {100, 400});
            pdf.NewPage();
        }
        QVERIFY(!pdf.Finish());
        QVERIFY(pdf.Failed());
        QVERIFY(!pdf.Error().isEmpty());
    }
};

QTEST_MAIN(TestPdfWriter)
#include "test_pdf_writer.moc"
