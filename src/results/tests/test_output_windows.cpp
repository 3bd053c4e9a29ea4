/*
 * Checks what becomes of a results document after it is built: copied, saved or printed from a
 * rich text view, and shown in the extract and bibliography windows. Small record sets made in
 * memory feed the document, which becomes a view's caption and is then handed to the output
 * commands. Hooks stand in for the file dialog, the printer and the message boxes, so a test picks
 * the outcome and reads back the messages, files or print operations. The hooks and core::State()
 * belong to the whole process, so a test either puts back what it changed or sets what it needs
 * first.
 */
#include "core/AppState.h"
#include "core/Codec1255.h"
#include "data/DataSource.h"
#include "print/PrinterDevice.h"
#include "print/RecordingDevice.h"
#include "results/OutputCommands.h"
#include "results/ResultsDocument.h"
#include "results/SourceDocuments.h"
#include "results/frmBibliography.h"
#include "results/frmTaktzir.h"
#include "richtext/VoroZuve.h"
#include "ui/Hourglass.h"
#include "ui/MessageBox.h"
#include "ui/PressButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

// Makes a record set of one source. Mind the order of the arguments: community comes before author
// here, while in the row the author's column comes before EzorSefer.
data::Recordset Source(const QVariant &place, const QVariant &fileName, const QString &text, const QString &kind,
                       const QString &community, const QVariant &author, const QVariant &bibliographic)
{
    data::Recordset rs;
    rs.Reset({u"Num"_s, u"Point_To_Place"_s, u"File_Name"_s, u"Text"_s, u"Name"_s, u"SugSefer"_s, u"Author"_s,
              u"EzorSefer"_s, u"Bibliographic"_s},
             {{7, place, fileName, text, u"ספר הזכרונות"_s, kind, author, community, bibliographic}});
    // The windows show the current record, so the set is handed over standing on its only row; one
    // MoveNext() from here leaves no current record, which two tests rely on.
    rs.MoveFirst();
    return rs;
}

// Markup for the given number of sources, with "אברהם" as the selected name. Each text holds one
// smiling face, which Windows-1255 lacks, so the number of sources is also the number of
// characters lost in saving. The place is never empty, so a source has three labelled lines: book,
// place and text.
QString ResultsDocumentOf(int sources)
{
    data::Recordset rs;
    QVector<QVariantList> rows;
    for (int i = 0; i < sources; ++i)
        rows.append(QVariantList{QVariant(i), QVariant(u"סימן "_s + QString::number(i + 1)), QVariant(),
                                 QVariant(u"אברהם בן תרח ☺ והוא איש"_s), QVariant(u"ספר"_s), QVariant(u"R"_s),
                                 QVariant(), QVariant(u"A"_s), QVariant()});
    rs.Reset({u"Num"_s, u"Point_To_Place"_s, u"File_Name"_s, u"Text"_s, u"Name"_s, u"SugSefer"_s, u"Author"_s,
              u"EzorSefer"_s, u"Bibliographic"_s},
             rows);
    return results::BuildResultsDocument(rs, {u"אברהם"_s}, true).document;
}

// A printer that passes the check and measures like the recording one, but refuses the
// document at its end, as a printer that went away during the job does.
class RefusingPrinter final : public print::PrinterDevice
{
public:
    // The flag belongs to the test, because the printer itself is given away in a unique_ptr and
    // can't be asked afterwards.
    explicit RefusingPrinter(bool &ended) : m_ended(ended) {}
    double Width() const override { return 11000; }
    double Height() const override { return 15000; }
    double TextWidth(const QString &text) const override { return double(text.size()) * Font().size * 10; }
    double TextHeight(const QString &) const override { return LineHeight(); }
    double TwipsToPixelsX(double twips) const override { return twips; }
    double Ascent(const settings::FontStyle &font) const override { return double(font.size) * 16; }

protected:
    double LineHeight() const override { return double(Font().size) * 20; }
    void DrawText(const print::PlacedText &, double) override {}
    void DrawLine(double, double, double, double) override {}
    void StartNewPage() override {}
    bool FinishDocument() override
    {
        // Noted before refusing, so that the test can tell a refusal at the end of the job from a
        // job that never got this far.
        m_ended = true;
        return false;
    }

private:
    bool &m_ended;
};

// Keeps a picture of the window for a person to look at. The result of saving isn't checked, so a
// picture that can't be written fails no test.
void Screenshot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR));
    w->grab().save(QStringLiteral(MAVRELON_TEST_OUTPUT_DIR "/") + name);
}

} // namespace

class TestOutputWindows final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_folder;

private slots:
    void initTestCase()
    {
        // The program folder is the temporary one, with its closing slash, so a bare File_Name
        // such as "full.txt" is found in it.
        core::InitialiseAfterStartup(core::State(), m_folder.path() + u'/', 1037);
        QFile file(m_folder.filePath(u"full.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Raw bytes, not a Unicode literal, since the file is read as Windows-1255. The line
        // breaks and the tab matter too: extractModeShowsTheCardText expects both lines run
        // together, with " #  " between them.
        file.write("\xF9\xEC\xE5\xED \xF2\xEC\xE9\xEB\xED\r\n\r\n\t\xE0\xE1\xF8\xE4\xED\r\n");
    }

    void copyPutsRtfPlainTextAndHtml()
    {
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(3));
        results::CopyToClipboard(view, false);
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime);
        QVERIFY(mime->data(u"text/rtf"_s).startsWith("{\\rtf1"));
        // The same RTF goes under both MIME names, as programs differ in which one they ask for.
        QCOMPARE(mime->data(u"application/rtf"_s), mime->data(u"text/rtf"_s));
        QVERIFY(mime->text().contains(u"אברהם בן תרח"_s));
        QVERIFY(mime->html().contains(u"dir=\"rtl\""_s));
        // The HTML is the view's: labels and values in two cells of a row, not the plain
        // text in paragraphs.
        QVERIFY(mime->html().contains(u"<table"_s));
        // Three sources with three labelled lines each (book, place, text) give nine label cells.
        QCOMPARE(mime->html().count(u"<td style=\"vertical-align:top;white-space:nowrap"_s), 3 * 3);
        QVERIFY(mime->html().contains(u"font-weight:bold\">ספר</span>"_s));
    }

    void saveWritesWindows1255WithCrLfToTheExactName()
    {
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(2));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"results"_s); // no extension
        // Setting a provider returns the one before it. It has to be put back before the test
        // ends, since this lambda holds a reference to the local path.
        const auto previous = results::SetSaveFileNameProvider([&](QWidget *) { return path; });
        ui::MessageRecorder messages;
        results::SaveToFile(nullptr, view, false);
        results::SetSaveFileNameProvider(previous);

        int form = 0, arg2 = 1;
        // Repeats the export on the view itself, so that ExportText() gives the text the saved
        // bytes are compared with.
        view.Export(form, arg2, 0, -1, -1, 0, false, QString());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        // The file is the exported text in Windows-1255 plus one closing line break, which the
        // view's own text doesn't include.
        QCOMPARE(bytes, core::cp1255::Encode(view.ExportText() + u"\r\n"_s));
        QVERIFY(bytes.endsWith("\r\n"));
        QVERIFY(bytes.contains("\xE0\xE1\xF8\xE4\xED")); // אברהם in Windows-1255
        // The smiling face has no Windows-1255 form: the user is told how many became "?".
        QCOMPARE(messages.messages.size(), 1);
        // Two sources with one smiling face each make 2 characters lost.
        QVERIFY(messages.messages.first().contains(u"2"_s));
        // The file bears the very name that was given, with no extension added, and nothing else
        // is left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"results"_s});
    }

    void cancelledSaveWritesNothing()
    {
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(1));
        // An empty name is what Qt's file dialog returns when the user cancels. That is no
        // failure, so no message may appear.
        const auto previous = results::SetSaveFileNameProvider([](QWidget *) { return QString(); });
        ui::MessageRecorder messages;
        results::SaveToFile(nullptr, view, false);
        results::SetSaveFileNameProvider(previous);
        QVERIFY(messages.messages.isEmpty());
    }

    void failedSaveKeepsTheOldFileAndSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"old.txt"_s);
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        // A file-size limit makes the write fail as a full disk would, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past the limit returns an error; by default the signal
        // would end the whole test program.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
        // the soft one again afterwards.
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        // Even at one byte a letter, 4096 letters are far beyond the 512 bytes allowed.
        const results::SaveResult result = results::WriteTextFile(path, QString(4096, u'א'));
        // Lifted before the checks: a failed check returns from the test at once, and the limit
        // would then hold for every file written later in this process.
        setrlimit(RLIMIT_FSIZE, &previous);

        QVERIFY(!result.written);
        QVERIFY(!result.error.isEmpty());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old contents"));
        // The failed attempt leaves no partial or temporary file next to the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"old.txt"_s});
    }

    void saveFailureIsReported()
    {
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(1));
        QTemporaryDir dir;
        // The name given is that of a folder, which can't be opened for writing as a file,
        // whatever rights the user has.
        const auto previous = results::SetSaveFileNameProvider([&](QWidget *) { return dir.path(); });
        ui::MessageRecorder messages;
        results::SaveToFile(nullptr, view, false);
        results::SetSaveFileNameProvider(previous);
        QCOMPARE(messages.messages.size(), 1);
        // U+2066 starts a left-to-right isolate, which keeps the path readable inside the Hebrew
        // sentence. The reason after the colon isn't compared.
        QVERIFY2(messages.messages.first().startsWith(u"לא ניתן לכתוב את \u2066"_s + dir.path() + u": "_s),
                 qPrintable(messages.messages.first()));
    }

    void printWithoutPrinterShowsTheMessage()
    {
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(1));
        // An empty pointer from the factory means that there is no printer.
        const auto previous = results::SetPrinterFactory([] { return std::unique_ptr<print::PrinterDevice>(); });
        ui::MessageRecorder messages;
        results::PrintView(nullptr, view, false, true, {});
        results::SetPrinterFactory(previous);
        QCOMPARE(messages.messages, QStringList{u"בעיה במדפסת, או שאין מדפסת מחוברת"_s});
        // The view must not keep a print width after the attempt; printPrintsHeadingAndBody asks
        // the same of a print that succeeds.
        QCOMPARE(view.PrintWidth(), 0);
    }

    void printRefusedByThePrinterShowsTheMessage_data()
    {
        QTest::addColumn<bool>("hebrewInterface");
        QTest::addColumn<QString>("message");
        QTest::newRow("Hebrew interface") << true << u"בעיה במדפסת, או שאין מדפסת מחוברת"_s;
        QTest::newRow("English interface") << false << u"There is a problem with the printer, or there is no printer"_s;
    }
    void printRefusedByThePrinterShowsTheMessage()
    {
        QFETCH(bool, hebrewInterface);
        QFETCH(QString, message);
        const bool hebrewBefore = core::State().HebrewInterface;
        core::State().HebrewInterface = hebrewInterface;
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(1));
        bool ended = false;
        const auto previous = results::SetPrinterFactory([&ended] {
            return std::unique_ptr<print::PrinterDevice>(std::make_unique<RefusingPrinter>(ended));
        });
        ui::MessageRecorder messages;
        // Starts as true, so the check below fails as well if the message never comes.
        bool hourglassAtMessage = true;
        // Looks at the hourglass at the moment of the message. Looking after PrintView() returns
        // couldn't show whether it was still up while the user was being told.
        messages.onMessage = [&](const QString &) { hourglassAtMessage = ui::HourglassShown(); };
        results::PrintView(nullptr, view, false, true, {});
        results::SetPrinterFactory(previous);
        // Put back before the checks, since a failed one leaves the test and later tests would run
        // in the wrong interface language.
        core::State().HebrewInterface = hebrewBefore;
        QVERIFY(ended);
        QCOMPARE(messages.messages, QStringList{message});
        QVERIFY(!hourglassAtMessage);
        QVERIFY(!ui::HourglassShown());
    }

    void printPrintsHeadingAndBody_data()
    {
        QTest::addColumn<bool>("withHeading");
        QTest::newRow("results print") << true;
        QTest::newRow("extract print") << false;
    }
    void printPrintsHeadingAndBody()
    {
        QFETCH(bool, withHeading);
        richtext::VoroZuve view;
        view.setCaption(ResultsDocumentOf(2));
        // Declared outside the factory because the device is given away to PrintView(); its trace
        // is read here after the printing.
        print::OperationLog log;
        const auto previous = results::SetPrinterFactory([&log] {
            auto device = std::make_unique<print::RecordingDevice>(11000, 15000);
            device->SetTrace(&log);
            return std::unique_ptr<print::PrinterDevice>(std::move(device));
        });
        // Filled in for both rows, so where the heading is missing, it is withHeading that left it
        // out and not a lack of names.
        print::QueryHeading heading;
        heading.TypedName = u"אברהם"_s;
        heading.ListNames = {u"אברהם"_s, u"אברם"_s};
        results::PrintView(nullptr, view, false, withHeading, heading);
        results::SetPrinterFactory(previous);

        QString printed;
        // One operation to a line, so a search finds only text drawn in a single piece; the checks
        // look for single words for that reason.
        for (const print::Operation &op : log)
            printed += op.text + u'\n';
        QCOMPARE(printed.contains(u"שאילתא:"_s), withHeading);
        QVERIFY(printed.contains(u"תרח"_s));
        QVERIFY(!log.isEmpty());
        QCOMPARE(log.last().kind, print::Operation::End);
        QCOMPARE(view.PrintWidth(), 0);
    }

    void extractModeShowsTheCardText()
    {
        core::State().ShowFullText = false;
        data::Recordset rs = Source(u"פרק ב"_s, u"full.txt"_s, u"טקסט הכרטיס"_s, u"R"_s, u"A"_s, QVariant(), QVariant());
        results::frmTaktzir w(rs);
        // Needed before the visibility checks: a child of a window that isn't shown counts as not
        // visible.
        w.show();
        QCOMPARE(w.windowTitle(), u"תקציר"_s);
        QCOMPARE(w.VoroZuve1()->Caption(), *results::BuildExtractDocument(rs, false, m_folder.path() + u'/', {}, true));
        QVERIFY(w.cmdFullText()->isVisible());
        QVERIFY(w.cmdFullText()->isEnabled());
        Screenshot(&w, u"frmTaktzir.png"_s);

        QTest::mouseClick(w.cmdFullText(), Qt::LeftButton);
        // The button changes the shared state and not only this window, so a window opened later
        // starts in full text unless the flag is set again.
        QVERIFY(core::State().ShowFullText);
        QCOMPARE(w.windowTitle(), u"טקסט מלא"_s);
        QVERIFY(!w.cmdFullText()->isVisible());
        QVERIFY(w.VoroZuve1()->Caption().endsWith(u" שלום עליכם #  אברהם"_s));
        Screenshot(&w, u"frmTaktzir-fulltext.png"_s);
    }

    void extractWithoutFileNameDisablesFullText()
    {
        core::State().ShowFullText = false;
        data::Recordset rs = Source(u""_s, QVariant(), u"x"_s, u"R"_s, u"A"_s, QVariant(), QVariant());
        results::frmTaktzir w(rs);
        w.show();
        QVERIFY(!w.cmdFullText()->isEnabled());
    }

    void fullTextModeOpensWithoutTheButton()
    {
        core::State().ShowFullText = true;
        data::Recordset rs = Source(u""_s, u"full.txt"_s, u"x"_s, u"R"_s, u"A"_s, QVariant(), QVariant());
        results::frmTaktzir w(rs);
        w.show();
        QVERIFY(!w.cmdFullText()->isVisible());
        QCOMPARE(w.windowTitle(), u"טקסט מלא"_s);
        // Put back because escapeClosesTheExtract and extractWithoutCurrentRecordOpensEmpty open
        // their windows without setting it.
        core::State().ShowFullText = false;
    }

    void escapeClosesTheExtract()
    {
        data::Recordset rs = Source(u""_s, QVariant(), u"x"_s, u"R"_s, u"A"_s, QVariant(), QVariant());
        results::frmTaktzir w(rs);
        w.show();
        w.VoroZuve1()->setFocus();
        // Sent to the text view, which has the focus in ordinary use, so the key must close the
        // window from there too.
        QTest::keyClick(w.VoroZuve1(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void extractWithoutCurrentRecordOpensEmpty()
    {
        data::Recordset rs = Source(u""_s, QVariant(), u"x"_s, u"R"_s, u"A"_s, QVariant(), QVariant());
        rs.MoveNext();
        results::frmTaktzir w(rs);
        QVERIFY(w.VoroZuve1()->Caption().isEmpty());
    }

    void bibliographyPanels_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("community");
        QTest::addColumn<QString>("kindWord");
        QTest::addColumn<QString>("communityWord");
        // The two codes are read apart: "S" as a kind is responsa, but "S" as a community in the
        // next row is Sepharad. An unknown kind such as "X" leaves its panel empty.
        QTest::newRow("responsa, Ashkenaz") << u"S"_s << u"A"_s << u"שו\"ת"_s << u"אשכנז"_s;
        QTest::newRow("other kind") << u"X"_s << u"S"_s << QString() << u"ספרד"_s;
    }
    void bibliographyPanels()
    {
        QFETCH(QString, kind);
        QFETCH(QString, community);
        QFETCH(QString, kindWord);
        QFETCH(QString, communityWord);
        data::Recordset rs = Source(u""_s, QVariant(), u"x"_s, kind, community, u"ר' משה"_s,
                                    u"נדפס לראשונה בשנת תק\"ה"_s);
        results::frmBibliography w(&rs);
        w.show();
        QCOMPARE(w.windowTitle(), u"ביבליוגרפיה"_s);
        QCOMPARE(w.pnlBook()->text(), u"ספר הזכרונות"_s);
        QCOMPARE(w.pnlAuthor()->text(), u"ר' משה"_s);
        QCOMPARE(w.pnlSugSefer()->text(), kindWord);
        QCOMPARE(w.pnlEzorSefer()->text(), communityWord);
        QCOMPARE(w.VoroZuve1()->Caption(), results::BuildBibliographyDocument(rs));
        Screenshot(&w, u"frmBibliography.png"_s);
        QTest::mouseClick(w.cmdClose(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }

    void bibliographyWithoutRecordIsEmpty()
    {
        // All the fields shown have values, so empty panels prove that the row already passed
        // isn't displayed.
        data::Recordset rs = Source(u""_s, QVariant(), u"x"_s, u"S"_s, u"A"_s, u"א"_s, u"ב"_s);
        rs.MoveNext();
        results::frmBibliography w(&rs);
        QVERIFY(w.pnlBook()->text().isEmpty());
        QVERIFY(w.pnlSugSefer()->text().isEmpty());
        QVERIFY(w.VoroZuve1()->Caption().isEmpty());
    }
};

// The widgets and the clipboard need an application object, which QTEST_MAIN creates.
QTEST_MAIN(TestOutputWindows)
#include "test_output_windows.moc"
