// Organizing with the built-in rule sorter: a full organize run over 100,000 bookmarks (target:
// within 1 s on one core), and sorting 1,000 new bookmarks into 12 existing categories (50 ms).
// The items are built as a run builds them, outside the timed part.
#include "LibraryGenerator.h"

#include "ai/HeuristicOrganizer.h"
#include "store/LibraryStore.h"

#include <benchmark/benchmark.h>

namespace {

void organizeLibrary(benchmark::State& state)
{
    const QList<OrganizerItem> items = LibraryGenerator::organizerItems(int(state.range(0)));
    const HeuristicOrganizer sorter;
    qsizetype reports = 0;
    const ProgressCallback progress = [&reports](const OrganizeProgress&) { ++reports; };
    for (auto _ : state) {
        OrganizerResult result = sorter.organize(items, Granularity::balanced, progress);
        benchmark::DoNotOptimize(result);
    }
    state.counters["categories"] =
        double(sorter.organize(items, Granularity::balanced, {}).categories.size());
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(organizeLibrary)->Arg(100000)->Unit(benchmark::kMillisecond);

void sortNewIntoTwelve(benchmark::State& state)
{
    const QList<OrganizerItem> items = LibraryGenerator::organizerItems(1000);
    QList<ProposedCategory> categories;
    for (const auto& rule : HeuristicOrganizer::rules().mid(0, 11))
        categories.append({rule.name, rule.symbol, rule.summary});
    categories.append({QStringLiteral("Everything Else"), QStringLiteral("tray.full"), QString()});
    const HeuristicOrganizer sorter;
    for (auto _ : state) {
        QHash<QUuid, QString> answers = sorter.sortInto(categories, items);
        benchmark::DoNotOptimize(answers);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(sortNewIntoTwelve)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
