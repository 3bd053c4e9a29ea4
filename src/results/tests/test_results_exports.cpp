#include "data/DataSource.h"
#include "data/Query.h"
#include "results/ResultsDocument.h"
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
};

QTEST_MAIN(TestResultsExports)
#include "test_results_exports.moc"
