// The view's cost of opening a long results document and of scrolling it, against a
// floor measured in the same run: parsing the markup alone, and laying out every line.
#include "richtext/Layout.h"
#include "richtext/Markup.h"
#include "richtext/TextMeasure.h"
#include "richtext/ViewSettings.h"
#include "richtext/VoroZuve.h"
#include "richtext/tests/Fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mavrelon::richtext;

namespace {

QString Settings()
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("settings.ini"));
}

const QString &Markup(int sources)
{
    static QHash<int, QString> docs;
    auto it = docs.find(sources);
    if (it == docs.end())
        it = docs.insert(sources, fixtures::ResultsDocument(sources, 60));
    return it.value();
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
