// The results document of a family with thousands of spellings. The floor is the same
// document for a family of one spelling, measured in the same run: the ratio is the cost
// of the family's size, and stays near 1 while each token costs one lookup.
#include "core/TextUtils.h"
#include "data/DataSource.h"
#include "results/ResultsDocument.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace mavrelon;

namespace {

// Spellings that all differ and all look like names: a stem and a number in Hebrew letters.
QStringList Family(int size)
{
    QStringList names;
    names.reserve(size);
    for (int i = 0; i < size; ++i) {
        QString name = QStringLiteral(u"משה");
        for (int n = i; n > 0; n /= 22)
            name += QChar(char16_t(u'א' + n % 22));
        names.append(name);
    }
    return names;
}

// 500 cards of 60 words, a fifth of them spellings of the family.
data::Recordset Sources(const QStringList &family)
{
    QVector<QVariantList> rows;
    for (int card = 0; card < 500; ++card) {
        QString text;
        for (int w = 0; w < 60; ++w) {
            if (w % 5 == 0)
                text += family.at((card * 60 + w) % family.size());
            else
                text += QStringLiteral(u"בְּשֵׁם");
            text += w % 7 == 6 ? QStringLiteral(u", ") : QStringLiteral(u" ");
        }
        rows.append(QVariantList{QStringLiteral(u"ספר הזכרונות"), QString(QStringLiteral(u"דף ") + QString::number(card)), text});
    }
    data::Recordset rs;
    rs.Reset({QStringLiteral("Name"), QStringLiteral("Point_To_Place"), QStringLiteral("Text")}, rows);
    return rs;
}

void ResultsDocument(benchmark::State &state)
{
    const QStringList family = Family(int(state.range(0)));
    data::Recordset sources = Sources(family);
    for (auto _ : state)
        benchmark::DoNotOptimize(results::BuildResultsDocument(sources, family, true));
    state.counters["spellings"] = double(family.size());
}

} // namespace

BENCHMARK(ResultsDocument)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
