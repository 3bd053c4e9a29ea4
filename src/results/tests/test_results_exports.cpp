#include "data/DataSource.h"
#include "data/Query.h"
#include "print/PrintOutput.h"
#include "print/RecordingDevice.h"
#include "results/ResultsDocument.h"
#include "results/ResultsOutput.h"
#include "richtext/Exports.h"
#include "richtext/FontResolver.h"
#include "richtext/Markup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mavrelon;
using namespace Qt::StringLiterals;

namespace {

const QString SampleDb = QStringLiteral(MAVRELON_PROGRAM_DIR "/Velmora.mdb");

QStringList AllNames(const QString &type)
{
    data::DataSource names;
    names.SetDatabaseName(SampleDb);
    names.SetRecordSource(data::NamesListQuery(type));
    QStringList all;
    if (!names.Refresh())
        return all;
    for (data::Recordset &rs = names.recordset(); !rs.Eof(); rs.MoveNext())
        all.append(data::GetFieldText(rs, u"Name"_s));
    return all;
}

bool RunSources(data::DataSource &sources, const QString &type, const QStringList &names)
{
    sources.SetDatabaseName(SampleDb);
    sources.SetRecordSource(data::SourcesQuery(type, names, {}, {}));
    return sources.Refresh();
}

// The queries of the comparisons: every source of a type, one source, none.
void AddQueries()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("expected");  // sources: -1 many, else exactly
    QTest::newRow("every man's source") << u"M"_s << AllNames(u"M"_s) << -1;
    QTest::newRow("every woman's source") << u"F"_s << AllNames(u"F"_s) << -1;
    // The first man's name with exactly one card.
    for (const QString &name : AllNames(u"M"_s)) {
        data::DataSource one;
        if (RunSources(one, u"M"_s, {name}) && one.recordset().RecordCount() == 1) {
            QTest::newRow("one source") << u"M"_s << QStringList{name} << 1;
            break;
        }
    }
    QTest::newRow("no source") << u"M"_s << QStringList{u"שםשאיננו"_s} << 0;
}

} // namespace

// The exports of real results documents carry the cards' own text.
class TestResultsExports final : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        if (!QFile::exists(SampleDb))
            QSKIP("the sample database is not built");
        richtext::InstallFontSubstitutions();
    }

    // Every source of the sample database, at widths from narrow (every text wraps,
    // many times) to wide: the plain export's value after "תמליל" is the card's text as
    // the results document holds it, character for character.
    void plainValueIsTheCardText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("width");
        for (const QString &type : {u"M"_s, u"F"_s}) {
            for (double width : {120.0, 260.0, 900.0})
                QTest::addRow("%s, %g pixels", qPrintable(type), width) << type << width;
        }
    }
    void plainValueIsTheCardText()
    {
        QFETCH(QString, type);
        QFETCH(double, width);
        // Every name of the type asks for every card linked to one of them.
        data::DataSource names;
        names.SetDatabaseName(SampleDb);
        names.SetRecordSource(data::NamesListQuery(type));
        QVERIFY(names.Refresh());
        QStringList all;
        for (data::Recordset &rs = names.recordset(); !rs.Eof(); rs.MoveNext())
            all.append(data::GetFieldText(rs, u"Name"_s));
        data::DataSource sources;
        sources.SetDatabaseName(SampleDb);
        sources.SetRecordSource(data::SourcesQuery(type, all, {}, {}));
        QVERIFY(sources.Refresh());
        const results::ResultsDocument built = results::BuildResultsDocument(sources.recordset(), all, true);
        QVERIFY(built.count > 10);

        richtext::ExportRequest request;
        request.kind = richtext::ExportKind::PlainText;
        request.settingsRoot = m_dir.filePath(u"settings.ini"_s);
        request.width = width;
        request.extractLines = 32000;
        request.limitExtracts = true;
        const QString plain = richtext::ExportDocument(richtext::ParseDocument(built.document), request);
        QStringList values;
        for (const QString &line : plain.split(u"\r\n"_s)) {
            if (line.startsWith(results::TamlilString() + u'\t'))
                values.append(line.mid(results::TamlilString().size() + 1));
        }
        QCOMPARE(values.size(), built.count);
        data::Recordset &rs = sources.recordset();
        int i = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
            // The view reads a card's own line breaks and tabs as blanks, and blanks at
            // either end of a paragraph are not shown, so not exported.
            QString card = results::CleanDocumentText(data::GetFieldText(rs, u"Text"_s));
            card.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
            card = card.trimmed();
            QCOMPARE(values.at(i), card);
        }
    }

    // The results exported a source at a time are the whole document's export, byte for
    // byte, in every form, with extracts cut short and whole.
    void streamedAsWhole_data()
    {
        AddQueries();
    }
    void streamedAsWhole()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        QFETCH(int, expected);
        data::DataSource sources;
        QVERIFY(RunSources(sources, type, names));
        data::Recordset &rs = sources.recordset();
        QVERIFY(expected < 0 ? rs.RecordCount() > 10 : rs.RecordCount() == expected);
        const QString markup = results::BuildResultsDocument(rs, names, true).document;
        const richtext::Document doc = richtext::ParseDocument(markup);
        for (const richtext::ExportKind kind : {richtext::ExportKind::PlainText, richtext::ExportKind::RichText,
                                                richtext::ExportKind::PrintText, richtext::ExportKind::Html}) {
            for (const int lines : {2, 32000}) {
                richtext::ExportRequest request;
                request.kind = kind;
                request.settingsRoot = m_dir.filePath(u"settings.ini"_s);
                request.width = 400;
                request.extractLines = lines;
                request.limitExtracts = true;
                QString streamed;
                int pieces = 0;
                const qint32 count =
                    results::ExportResults(results::RecordsOf(rs), names, true, request, [&](const QString &text) {
                        streamed += text;
                        ++pieces;
                    });
                QCOMPARE(count, qint32(rs.RecordCount()));
                // With no source there is nothing to export.
                QCOMPARE(streamed, count == 0 ? QString() : richtext::ExportDocument(doc, request));
                // Written as it goes, not in one piece at the end.
                if (expected < 0)
                    QVERIFY(pieces > 10);
            }
        }
    }

    // Where no name is marked, the marked names' colour never comes: the RTF still comes
    // out as it goes (its sources read a second time from within the first reading) and
    // is the whole document's RTF; with the names marked it is out before that.
    void richTextWithoutMarkedNames_data()
    {
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<bool>("readTwice");
        QTest::newRow("no name marked") << QStringList{} << true;
        QTest::newRow("every name marked") << AllNames(u"M"_s) << false;
    }
    void richTextWithoutMarkedNames()
    {
        QFETCH(QStringList, marked);
        QFETCH(bool, readTwice);
        data::DataSource sources;
        QVERIFY(RunSources(sources, u"M"_s, AllNames(u"M"_s)));
        data::Recordset &rs = sources.recordset();
        QVERIFY(rs.RecordCount() > 100);
        const richtext::Document doc =
            richtext::ParseDocument(results::BuildResultsDocument(rs, marked, true).document);
        richtext::ExportRequest request;
        request.kind = richtext::ExportKind::RichText;
        request.settingsRoot = m_dir.filePath(u"settings.ini"_s);
        request.limitExtracts = true;
        const results::ForEachSource all = results::RecordsOf(rs);
        int readings = 0;
        const results::ForEachSource counted = [&](const std::function<void(const results::SourceFields &)> &source) {
            ++readings;
            return all(source);
        };
        QString streamed;
        int pieces = 0;
        const qint32 count = results::ExportResults(counted, marked, true, request, [&](const QString &text) {
            streamed += text;
            ++pieces;
        });
        QCOMPARE(count, qint32(rs.RecordCount()));
        QCOMPARE(streamed, richtext::ExportDocument(doc, request));
        QCOMPARE(readings, readTwice ? 2 : 1);
        QVERIFY(pieces > 10);
        // The promise the RTF is held on: no source names a colour outside the set.
        const results::ResultsDocumentWriter writer(marked, true);
        qint32 number = 0;
        all([&](const results::SourceFields &source) {
            QString piece;
            writer.AppendSource(piece, source, ++number);
            QCOMPARE(richtext::ColorCodes(piece) & ~results::ResultsDocumentWriter::Colors, 0u);
        });
    }

    // The printer is given what it is given for the whole markup.
    void printedAsWhole_data()
    {
        AddQueries();
    }
    void printedAsWhole()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, names);
        data::DataSource sources;
        QVERIFY(RunSources(sources, type, names));
        data::Recordset &rs = sources.recordset();
        const QString markup = results::BuildResultsDocument(rs, names, true).document;
        print::PrintSetup setup;
        setup.SettingsRoot = m_dir.filePath(u"settings.ini"_s);
        setup.Heading.SelectedNames = names;
        richtext::ExportRequest request;
        request.limitExtracts = true;
        print::RecordingDevice whole(11000, 15000);
        QVERIFY(print::PrintMarkup(whole, whole, markup, request, setup, true));
        print::RecordingDevice streamed(11000, 15000);
        bool printed = false;
        const qint32 count = results::PrintResults(results::RecordsOf(rs), names, true, streamed, streamed, request,
                                                   setup, true, &printed);
        QCOMPARE(count, qint32(rs.RecordCount()));
        if (count == 0) {
            // Nothing to print: the printer is not touched.
            QVERIFY(!printed);
            QVERIFY(streamed.Operations().isEmpty());
            return;
        }
        QVERIFY(printed);
        QCOMPARE(streamed.Operations().size(), whole.Operations().size());
        for (qsizetype i = 0; i < whole.Operations().size(); ++i)
            QCOMPARE(print::FormatOperation(streamed.Operations().at(i)), print::FormatOperation(whole.Operations().at(i)));
    }
};

QTEST_MAIN(TestResultsExports)
#include "test_results_exports.moc"
