// The language-model engine's own work around the model: the plan prompt (keyword count, site and
// folder counts, seeded sample) and the sorting phase's preparation (folder matches and lines) over
// 100,000 bookmarks. The model's time is the platform's and not measured here.
#include "LibraryGenerator.h"

#include "ai/FoundationModelOrganizer.h"
#include "ai/HeuristicOrganizer.h"
#include "store/LibraryStore.h"

#include <benchmark/benchmark.h>

namespace {

void planPrompt(benchmark::State& state)
{
    const QList<OrganizerItem> items = LibraryGenerator::organizerItems(int(state.range(0)));
    for (auto _ : state) {
        QString prompt = FoundationModelOrganizer::librarySummary(items);
        benchmark::DoNotOptimize(prompt);
    }
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(planPrompt)->Arg(100000)->Unit(benchmark::kMillisecond);

void sortingPreparation(benchmark::State& state)
{
    const QList<OrganizerItem> items = LibraryGenerator::organizerItems(int(state.range(0)));
    QList<ProposedCategory> categories;
    for (const auto& rule : HeuristicOrganizer::rules())
        categories.append({rule.name, {}, {}});
    qsizetype lines = 0;
    for (auto _ : state) {
        const QHash<QUuid, QString> direct = FoundationModelOrganizer::folderMatches(items, categories);
        QList<OrganizerItem> remaining;
        for (const OrganizerItem& item : items)
            if (!direct.contains(item.id))
                remaining.append(item);
        lines = FoundationModelOrganizer::makeUnits(remaining).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * items.size());
}
BENCHMARK(sortingPreparation)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
