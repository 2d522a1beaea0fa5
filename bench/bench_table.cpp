// The list mode's row order: the table sorts the visible list by a column each time the list
// changes. With 100,000 bookmarks it should cost well under a frame for dates and a few frames
// at most for the collated texts.
#include "LibraryGenerator.h"

#include "store/VisibleList.h"
#include "ui/views/BookmarkTableModel.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const VisibleList& list(int count)
{
    static std::map<int, VisibleList> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, VisibleList(LibraryGenerator::make(count).bookmarks)).first;
    return found->second;
}

void sortBy(benchmark::State& state, int column)
{
    const VisibleList& rows = list(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BookmarkTableModel::order(rows, column, Qt::AscendingOrder, false));
    state.SetItemsProcessed(state.iterations() * rows.size());
}

void BM_TableSortTitle(benchmark::State& state) { sortBy(state, BookmarkTableModel::title); }
void BM_TableSortSite(benchmark::State& state) { sortBy(state, BookmarkTableModel::site); }
void BM_TableSortAdded(benchmark::State& state) { sortBy(state, BookmarkTableModel::added); }

void BM_TableSetList(benchmark::State& state)
{
    const VisibleList& rows = list(int(state.range(0)));
    BookmarkTableModel model;
    for (auto _ : state)
        model.setList(rows, {}, false);
}

} // namespace

BENCHMARK(BM_TableSortTitle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortSite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortAdded)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSetList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
