// The list mode's row order: the table sorts the visible list by a column each time the list
// changes. With 100,000 bookmarks it should cost well under a frame for dates and a few frames
// at most for the collated texts. The title and host ranks are the store's, made once per library
// version ("cold" runs make them too, as the first sort of a version does).
#include "LibraryGenerator.h"

#include "store/Collation.h"
#include "store/VisibleList.h"
#include "ui/views/BookmarkTableModel.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

const QList<Bookmark>& library(int count)
{
    static std::map<int, QList<Bookmark>> made;
    auto found = made.find(count);
    if (found == made.end())
        found = made.emplace(count, LibraryGenerator::make(count).bookmarks).first;
    return found->second;
}

CollationKeys::Text textOf(int column)
{
    return column == BookmarkTableModel::title ? CollationKeys::Text::displayTitle
                                               : CollationKeys::Text::host;
}

void sortBy(benchmark::State& state, int column)
{
    const VisibleList rows(library(int(state.range(0))));
    const CollationKeys keys(textOf(column), library(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(BookmarkTableModel::order(rows, column, Qt::AscendingOrder, false, &keys));
    state.SetItemsProcessed(state.iterations() * rows.size());
}

void sortCold(benchmark::State& state, int column)
{
    const VisibleList rows(library(int(state.range(0))));
    for (auto _ : state) {
        const CollationKeys keys(textOf(column), library(int(state.range(0))));
        benchmark::DoNotOptimize(BookmarkTableModel::order(rows, column, Qt::AscendingOrder, false, &keys));
    }
}

void BM_TableSortTitle(benchmark::State& state)
{
    sortBy(state, BookmarkTableModel::title);
}
void BM_TableSortSite(benchmark::State& state)
{
    sortBy(state, BookmarkTableModel::site);
}
void BM_TableSortAdded(benchmark::State& state)
{
    sortBy(state, BookmarkTableModel::added);
}
void BM_TableSortTitleCold(benchmark::State& state)
{
    sortCold(state, BookmarkTableModel::title);
}
void BM_TableSortSiteCold(benchmark::State& state)
{
    sortCold(state, BookmarkTableModel::site);
}

void BM_TableSetList(benchmark::State& state)
{
    const VisibleList rows(library(int(state.range(0))));
    const auto keys = std::make_shared<const CollationKeys>(CollationKeys::Text::displayTitle,
                                                            library(int(state.range(0))));
    BookmarkTableModel model;
    model.setRankSource([&](CollationKeys::Text) -> std::shared_ptr<const TextRanks> { return keys; });
    for (auto _ : state)
        model.setList(rows, {}, false);
}

} // namespace

BENCHMARK(BM_TableSortTitle)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortSite)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortAdded)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortTitleCold)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSortSiteCold)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSetList)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
