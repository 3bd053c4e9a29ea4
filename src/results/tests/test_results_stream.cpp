#include "print/PrintOutput.h"
#include "print/PrinterDevice.h"
#include "print/RecordingDevice.h"
#include "results/ResultsDocument.h"
#include "results/ResultsOutput.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "richtext/Markup.h"
#include "richtext/PrintMetrics.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace mavrelon;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(richtext::ExportKind)

namespace {

const QString MarkedName = u"אברהם"_s;

// Source n of the fixture: passages of different lengths (one line, a few, more than an
// extract shows), a place now and then missing, the marked name where `marked`.
results::SourceFields Source(int n, bool marked)
{
    static const QStringList words = {u"ויהי"_s, u"בימי"_s, u"שפוט"_s, u"השפטים"_s, u"ויהי רעב"_s,
                                      u"בארץ,"_s, u"וילך"_s, u"איש"_s, u"מבית לחם"_s, u"יהודה."_s};
    QString text;
    for (int k = 0; k < 3 + (n * 7) % 40; ++k) {
        text += words.at((n + k) % words.size());
        text += u' ';
        if (marked && k == 2)
            text += MarkedName + u' ';
    }
    const QVariant place = n % 5 == 0 ? QVariant() : QVariant(u"דף "_s + QString::number(n));
    return results::SourceFields{u"ספר "_s + QString::number(n), place, text.trimmed()};
}

// `count` sources, the marked name in those from `firstMarked` on (1-based; 0: in none).
QList<results::SourceFields> Sources(int count, int firstMarked)
{
    QList<results::SourceFields> all;
    for (int n = 1; n <= count; ++n)
        all.append(Source(n, firstMarked > 0 && n >= firstMarked));
    return all;
}

// The sources one after the other; the query fails after `failAfter` of them (-1: never).
results::ForEachSource Each(const QList<results::SourceFields> &sources, qsizetype failAfter = -1)
{
    return [&sources, failAfter](const std::function<void(const results::SourceFields &)> &source) {
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (i == failAfter)
                return false;
            source(sources.at(i));
        }
        return failAfter < 0 || failAfter >= sources.size();
    };
}

// The results document of the sources, whole.
richtext::Document Whole(const QList<results::SourceFields> &sources)
{
    const results::ResultsDocumentWriter writer({MarkedName}, true);
    QString markup = results::ResultsDocumentWriter::Header();
    qint32 number = 0;
    for (const results::SourceFields &source : sources)
        writer.AppendSource(markup, source, ++number);
    return richtext::ParseDocument(markup);
}

struct Streamed {
    qint32 count = 0;
    QString text;
    int pieces = 0;
    bool elsewhere = false;  // a piece was written on another thread than the caller's
};

Streamed Export(const results::ForEachSource &sources, const richtext::ExportRequest &request)
{
    Streamed out;
    const std::thread::id caller = std::this_thread::get_id();
    out.count = results::ExportResults(sources, {MarkedName}, true, request, [&](const QString &text) {
        out.text += text;
        ++out.pieces;
        out.elsewhere = out.elsewhere || std::this_thread::get_id() != caller;
    });
    return out;
}

// What each kind writes at its end and not before.
QString Ending(richtext::ExportKind kind)
{
    switch (kind) {
    case richtext::ExportKind::RichText: return u"}"_s;
    case richtext::ExportKind::PrintText: return QString::fromUtf16(richtext::HebrewLineMarker) + u"\r\n"_s;
    default: return {};
    }
}

// A printer whose every measure and drawing must come from the thread that made it: the
// print job's. Its metrics are for that thread alone (no ForAnotherThread), so the print
// text is laid out there too. Measures as the recording device does.
class OneThreadPrinter final : public print::PrinterDevice, public richtext::PrintMetrics
{
public:
    OneThreadPrinter() { SetTrace(&m_operations); }

    double Width() const override { return 11000; }
    double Height() const override { return 15000; }
    double TextWidth(const QString &text) const override { return TextWidth(text, Font()); }
    double TextHeight(const QString &text) const override { return TextHeight(text, Font()); }
    double TwipsToPixelsX(double twips) const override { return twips; }
    double Ascent(const settings::FontStyle &font) const override { return Here(double(font.size) * 16); }
    double TextWidth(const QString &text, const settings::FontStyle &style) const override
    {
        return Here(double(text.size()) * style.size * 10);
    }
    double TextHeight(const QString &, const settings::FontStyle &style) const override
    {
        return Here(double(style.size) * 20);
    }
    double TwipsPerPixel() const override { return 1; }

    const print::OperationLog &Operations() const { return m_operations; }
    bool Elsewhere() const { return m_elsewhere.load(); }

protected:
    double LineHeight() const override { return Here(double(Font().size) * 20); }
    void DrawText(const print::PlacedText &, double) override { Here(0); }
    void DrawLine(double, double, double, double) override { Here(0); }
    void StartNewPage() override { Here(0); }
    bool FinishDocument() override { return Here(1) > 0; }

private:
    double Here(double value) const
    {
        if (std::this_thread::get_id() != m_thread)
            m_elsewhere = true;
        return value;
    }

    const std::thread::id m_thread = std::this_thread::get_id();
    mutable std::atomic<bool> m_elsewhere = false;
    print::OperationLog m_operations;
};

} // namespace

// The results exported as they are read, with their markup made on a thread of its own:
// what comes out is the whole document's export, written on the caller's thread, however
// the sources end.
class TestResultsStream final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    richtext::ExportRequest Request(richtext::ExportKind kind, int threads) const
    {
        richtext::ExportRequest request;
        request.kind = kind;
        request.settingsRoot = m_dir.filePath(u"settings.ini"_s);
        request.width = 300;
        request.extractLines = 2;
        request.limitExtracts = true;
        request.layoutThreads = threads;
        return request;
    }

private slots:
    void initTestCase() { richtext::InstallFontSubstitutions(); }

    // Every kind, for documents that end at and around where the sources are handed on
    // in batches, laid out here and on several threads.
    void asWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        for (const int threads : {1, 4}) {
            for (const int count : {0, 1, 2, 8, 9, 17, 150})
                QTest::addRow("%d sources, %d layout threads", count, threads) << count << threads;
        }
    }
    void asWhole()
    {
        QFETCH(int, count);
        QFETCH(int, threads);
        const QList<results::SourceFields> sources = Sources(count, 1);
        const richtext::Document whole = Whole(sources);
        for (const richtext::ExportKind kind : {richtext::ExportKind::PlainText, richtext::ExportKind::RichText,
                                                richtext::ExportKind::PrintText, richtext::ExportKind::Html}) {
            const richtext::ExportRequest request = Request(kind, threads);
            const Streamed streamed = Export(Each(sources), request);
            QCOMPARE(streamed.count, qint32(count));
            QCOMPARE(streamed.text, count == 0 ? QString() : richtext::ExportDocument(whole, request));
            QVERIFY(!streamed.elsewhere);
            // Written as it goes (on layout threads, as fast as they go).
            if (count > 100 && threads == 1)
                QVERIFY(streamed.pieces > 10);
        }
    }

    // A query that fails after some rows: the export says so, and what it wrote is what
    // those rows had made final (every paragraph but the last source's extract, which
    // waits on the next source), without the export's ending; the RTF, nothing while
    // the colours written lack one still to come.
    void failsPartWay_data()
    {
        QTest::addColumn<richtext::ExportKind>("kind");
        QTest::addColumn<int>("failAfter");
        QTest::addColumn<bool>("held");
        const std::pair<richtext::ExportKind, const char *> kinds[] = {
            {richtext::ExportKind::PlainText, "text"},
            {richtext::ExportKind::RichText, "RTF"},
            {richtext::ExportKind::PrintText, "print text"}};
        for (const auto &[kind, name] : kinds) {
            // One source's marked name is in its extract, which is not written yet.
            for (const int failAfter : {0, 1, 2, 8, 9, 40})
                QTest::addRow("%s, after %d", name, failAfter)
                    << kind << failAfter << (kind == richtext::ExportKind::RichText && failAfter == 1);
        }
    }
    void failsPartWay()
    {
        QFETCH(richtext::ExportKind, kind);
        QFETCH(int, failAfter);
        QFETCH(bool, held);
        const QList<results::SourceFields> sources = Sources(60, 1);
        const richtext::ExportRequest request = Request(kind, 1);
        const Streamed streamed = Export(Each(sources, failAfter), request);
        QCOMPARE(streamed.count, -1);
        QVERIFY(!streamed.elsewhere);
        if (failAfter == 0 || held) {
            QCOMPARE(streamed.text, QString());
            return;
        }
        richtext::Document read = Whole(sources.first(failAfter));
        read.paragraphs.removeLast();
        const QString expected = richtext::ExportDocument(read, request);
        QVERIFY(expected.endsWith(Ending(kind)));
        QCOMPARE(streamed.text, expected.chopped(Ending(kind).size()));
    }

    // The RTF's colour table comes first: the RTF is held until no source still to come
    // can bring a colour not in it. Where the marked names' colour has not come after 64
    // sources, the sources are read a second time to learn where colours still come;
    // whether that happens hangs on what was written by then, as the sources are read
    // on one thread and written on another.
    void richTextColourComesLate_data()
    {
        QTest::addColumn<int>("firstMarked");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("readings");  // 0: not told (the layout threads' pace)
        QTest::newRow("first source") << 1 << 1 << 1;
        QTest::newRow("source 30") << 30 << 1 << 1;
        // Source 64's extract is written once source 65 has come.
        QTest::newRow("source 63") << 63 << 1 << 1;
        QTest::newRow("source 64") << 64 << 1 << 2;
        QTest::newRow("source 65") << 65 << 1 << 2;
        QTest::newRow("source 199") << 199 << 1 << 2;
        QTest::newRow("none") << 0 << 1 << 2;
        QTest::newRow("source 30, layout threads") << 30 << 4 << 0;
        QTest::newRow("source 100, layout threads") << 100 << 4 << 2;
        QTest::newRow("none, layout threads") << 0 << 4 << 2;
    }
    void richTextColourComesLate()
    {
        QFETCH(int, firstMarked);
        QFETCH(int, threads);
        QFETCH(int, readings);
        const QList<results::SourceFields> sources = Sources(200, firstMarked);
        const results::ForEachSource each = Each(sources);
        int read = 0;
        const results::ForEachSource counted = [&](const std::function<void(const results::SourceFields &)> &source) {
            ++read;
            return each(source);
        };
        const richtext::ExportRequest request = Request(richtext::ExportKind::RichText, threads);
        const Streamed streamed = Export(counted, request);
        QCOMPARE(streamed.count, 200);
        QCOMPARE(streamed.text, richtext::ExportDocument(Whole(sources), request));
        if (readings > 0)
            QCOMPARE(read, readings);
        // Out as it goes once every colour to come has come, or is known not to (on
        // layout threads, as fast as they go).
        if (firstMarked <= 65 && threads == 1)
            QVERIFY(streamed.pieces > 10);
    }

    // The second reading is not the first: it fails, or gives fewer sources (a query
    // that now finds fewer rows: past its end every colour may still come).
    void richTextSecondReading_data()
    {
        QTest::addColumn<int>("secondCount");
        QTest::addColumn<bool>("secondFails");
        QTest::newRow("fails at once") << 0 << true;
        QTest::newRow("fails part way") << 30 << true;
        QTest::newRow("fewer sources") << 90 << false;
    }
    void richTextSecondReading()
    {
        QFETCH(int, secondCount);
        QFETCH(bool, secondFails);
        const QList<results::SourceFields> sources = Sources(120, 0);
        const QList<results::SourceFields> second = sources.first(secondCount);
        int read = 0;
        const results::ForEachSource changing = [&](const std::function<void(const results::SourceFields &)> &source) {
            if (++read == 1)
                return Each(sources)(source);
            return secondFails ? Each(sources, secondCount)(source) : Each(second)(source);
        };
        const richtext::ExportRequest request = Request(richtext::ExportKind::RichText, 1);
        const Streamed streamed = Export(changing, request);
        QCOMPARE(read, 2);
        QVERIFY(!streamed.elsewhere);
        if (secondFails) {
            // Nothing was written: the RTF was held for the colour that never came.
            QCOMPARE(streamed.count, -1);
            QCOMPARE(streamed.text, QString());
        } else {
            QCOMPARE(streamed.count, 120);
            QCOMPARE(streamed.text, richtext::ExportDocument(Whole(sources), request));
        }
    }

    // The printer is measured and drawn on from the caller's thread alone, and is given
    // what it is given for the whole markup; a query that fails leaves the job undone.
    void printedOnTheCallersThread_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("failAfter");
        QTest::newRow("one source") << 1 << -1;
        QTest::newRow("many sources") << 150 << -1;
        QTest::newRow("fails part way") << 150 << 20;
    }
    void printedOnTheCallersThread()
    {
        QFETCH(int, count);
        QFETCH(int, failAfter);
        const QList<results::SourceFields> sources = Sources(count, 1);
        print::PrintSetup setup;
        setup.SettingsRoot = m_dir.filePath(u"settings.ini"_s);
        setup.Heading.SelectedNames = {MarkedName};
        richtext::ExportRequest request;
        request.limitExtracts = true;
        request.layoutThreads = 4;
        OneThreadPrinter streamed;
        bool printed = false;
        const qint32 result = results::PrintResults(Each(sources, failAfter), {MarkedName}, true, streamed, streamed,
                                                    request, setup, true, &printed);
        QVERIFY(!streamed.Elsewhere());
        if (failAfter >= 0) {
            QCOMPARE(result, -1);
            QVERIFY(!printed);
            return;
        }
        QCOMPARE(result, qint32(count));
        QVERIFY(printed);
        const results::ResultsDocumentWriter writer({MarkedName}, true);
        QString markup = results::ResultsDocumentWriter::Header();
        qint32 number = 0;
        for (const results::SourceFields &source : sources)
            writer.AppendSource(markup, source, ++number);
        OneThreadPrinter whole;
        QVERIFY(print::PrintMarkup(whole, whole, markup, request, setup, true));
        QCOMPARE(streamed.Operations().size(), whole.Operations().size());
        for (qsizetype i = 0; i < whole.Operations().size(); ++i)
            QCOMPARE(print::FormatOperation(streamed.Operations().at(i)), print::FormatOperation(whole.Operations().at(i)));
    }
};

QTEST_MAIN(TestResultsStream)
#include "test_results_stream.moc"
