// The view's cost of opening a long results document and of scrolling it, against
// floors measured in the same run: a plain text view given the same text, parsing the
// markup alone, and laying out every line. The text is that of the large database
// (MAVRELON_BENCH_DB) when there is one, else varied words made here: a document that
// repeats a few words would always hit the view's word-width cache.
#include "BenchDatabase.h"

#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "data/Query.h"
#include "results/ResultsDocument.h"
#include "richtext/Layout.h"
#include "richtext/Markup.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"
#include "richtext/VoroZuve.h"
#include "richtext/tests/Fixtures.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mavrelon;
using namespace mavrelon::richtext;

namespace {

QString Settings()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("settings.ini"));
}

struct Sources {
    QString markup;   // as the results window writes it
    QString plain;    // the same fields, one per line
};

QString PlainSource(int n, const QString &book, const QString &place, const QString &text)
{
    return QString::number(n) + u".\n" + book + u'\n' + place + u'\n' + text + u'\n';
}

Sources FromDatabase(int count)
{
    data::DataSource source;
    source.SetDatabaseName(mavrelon::bench::DatabasePath());
    const QString name = mavrelon::bench::CommonName(count);
    source.SetRecordSource(data::SourcesQuery(QStringLiteral("M"), {name}, {}, {}));
    source.Refresh();
    data::Recordset &rs = source.recordset();
    Sources s;
    int n = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        s.plain += PlainSource(++n, data::GetFieldText(rs, QStringLiteral("Name")),
                               data::GetFieldText(rs, QStringLiteral("Point_To_Place")),
                               data::GetFieldText(rs, QStringLiteral("Text")));
    s.markup = mavrelon::results::BuildResultsDocument(rs, {name}, true).document;
    return s;
}

QString RandomWord(QRandomGenerator &random, bool pointed)
{
    static const QString letters = QStringLiteral(u"אבגדהוזחטיכלמנסעפצקרשת");
    QString word;
    const int length = random.bounded(2, 8);
    for (int i = 0; i < length; ++i) {
        word += letters.at(random.bounded(int(letters.size())));
        if (pointed)
            word += QChar(char16_t(0x05B0 + random.bounded(10)));
    }
    return word;
}

Sources Synthetic(int count)
{
    QRandomGenerator random(1255);
    const QStringList names = {QStringLiteral(u"אברהם")};
    Sources s;
    s.markup = fixtures::ResultsHeader();
    for (int n = 1; n <= count; ++n) {
        QString text;
        const int words = random.bounded(30, 150);
        for (int i = 0; i < words; ++i)
            text += (i == words / 2 ? names.first() : RandomWord(random, random.bounded(8) == 0)) + u' ';
        text = text.trimmed();
        const QString book = RandomWord(random, false) + u' ' + RandomWord(random, false);
        const QString place = QStringLiteral(u"דף ") + QString::number(n);
        s.plain += PlainSource(n, book, place, text);
        s.markup += fixtures::SourceBlock(n, book, place, mavrelon::core::MarkNames(text, names, true));
    }
    return s;
}

const Sources &Sample(int count)
{
    static QHash<int, Sources> docs;
    auto it = docs.find(count);
    if (it == docs.end()) {
        const bool database = QFile::exists(mavrelon::bench::DatabasePath());
        it = docs.insert(count, database ? FromDatabase(count) : Synthetic(count));
    }
    return it.value();
}

const QString &Markup(int sources)
{
    return Sample(sources).markup;
}

// The floor of opening: a plain text view given the same text, and its first paint.
void PlainTextOpen(benchmark::State &state)
{
    const QString &plain = Sample(int(state.range(0))).plain;
    QPlainTextEdit view;
    view.setLayoutDirection(Qt::RightToLeft);
    view.resize(760, 620);
    for (auto _ : state) {
        view.setPlainText(plain);
        benchmark::DoNotOptimize(view.grab());
    }
}

void Parse(benchmark::State &state)
{
    const QString &markup = Markup(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDocument(markup));
}

// What a view would cost if it laid out every paragraph before showing the first.
void LayoutAll(benchmark::State &state)
{
    const Document doc = ParseDocument(Markup(int(state.range(0))));
    const ViewStyles styles = ReadViewStyles(Settings(), doc.StyleKey(), ColorSection::Results);
    for (auto _ : state) {
        ScreenMeasure measure(styles.fonts);
        LayoutOptions options;
        options.width = 700;
        options.limitExtracts = true;
        DocumentLayout layout(doc, measure, options);
        layout.LayoutAll();
        benchmark::DoNotOptimize(layout.TotalHeight());
    }
}

// Load the document and paint the first screen.
void OpenView(benchmark::State &state)
{
    const QString &markup = Markup(int(state.range(0)));
    VoroZuve view;
    view.setSettingsRoot(Settings());
    view.resize(760, 620);
    view.setResultsOption1(true);
    view.setResultsOption2(true);
    for (auto _ : state) {
        view.setCaption(markup);
        benchmark::DoNotOptimize(view.grab());
    }
}

// One page down and a paint, through the whole document.
void ScrollPage(benchmark::State &state)
{
    VoroZuve view;
    view.setSettingsRoot(Settings());
    view.resize(760, 620);
    view.setCaption(Markup(int(state.range(0))));
    view.setResultsOption2(true);
    view.grab();
    int pages = 0;
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, ++pages % 400 ? Qt::Key_PageDown : Qt::Key_Home, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &key);
        benchmark::DoNotOptimize(view.grab());
    }
}

} // namespace

BENCHMARK(Parse)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutAll)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenView)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTextOpen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollPage)->Arg(5000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
