// What a person waits for while browsing the library: a keystroke in the search field, the
// forgiving second reading, filters, a change of sort order or sidebar item, the sidebar counts and
// the insights sheet. All run on the main thread, so each should fit in a frame or two.
#include "LibraryGenerator.h"
#include "RealisticLibrary.h"
#include "Reference.h"

#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Settings.h"
#include "store/LibraryInsights.h"
#include "store/LibraryStore.h"
#include "store/SearchRanker.h"
#include "ui/search/QuickSearchModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <map>
#include <memory>

namespace {

// One store per library kind and size, filled once (preview mode: nothing is loaded or saved).
enum class Kind { synthetic, realistic };

LibraryStore& store(int count, Kind kind = Kind::synthetic)
{
    static QTemporaryDir folder;
    static std::map<std::pair<Kind, int>, std::unique_ptr<LibraryStore>> stores;
    auto it = stores.find({kind, count});
    if (it == stores.end()) {
        LibraryStore::Dependencies dependencies;
        dependencies.libraryFolder = folder.path();
        dependencies.settings = Settings::inMemory();
        auto made = std::make_unique<LibraryStore>(true, std::move(dependencies));
        const LibrarySnapshot library =
            kind == Kind::synthetic ? LibraryGenerator::make(count) : RealisticLibrary::make(count);
        made->setCategories(library.categories);
        made->setBookmarks(library.bookmarks);
        it = stores.emplace(std::make_pair(kind, count), std::move(made)).first;
    }
    return *it->second;
}

// The search field's text after each keystroke of a typed query.
QStringList keystrokes(const QString& query)
{
    QStringList typed;
    for (qsizetype i = 1; i <= query.size(); ++i)
        if (query[i - 1] != u' ')
            typed.append(query.left(i));
    return typed;
}

// The ranker over all bookmarks with warm records, as positions (Quick Open and the menu-bar
// search take the first 8; the visible list keeps positions too).
void rankTyped(benchmark::State& state, const QString& query)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const QString typed = keystrokes(query)[state.range(1)];
    const SearchRanker::Records& records = s.searchRecords();
    state.SetLabel(typed.toStdString());
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<qsizetype> ranked =
            SearchRanker::rankedPositions(s.bookmarks(), typed, s.categories(), records);
        found = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["found"] = static_cast<double>(found);
}

// "swift ui" is in no bookmark of the synthetic library: every keystroke of 4 letters or more in
// a word runs the typo-tolerant pass over all of it after the exact one.
void rankNothingFoundTypoPass(benchmark::State& state)
{
    rankTyped(state, QStringLiteral("swift ui"));
}

void rankTravelGuide(benchmark::State& state)
{
    rankTyped(state, QStringLiteral("travel guide"));
}

void rankQuery(benchmark::State& state, const char* query)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const QString text = QString::fromUtf8(query);
    const SearchRanker::Records& records = s.searchRecords();
    qsizetype found = 0;
    for (auto _ : state) {
        const QList<qsizetype> ranked =
            SearchRanker::rankedPositions(s.bookmarks(), text, s.categories(), records);
        found = ranked.size();
        benchmark::DoNotOptimize(ranked);
    }
    state.counters["found"] = static_cast<double>(found);
}

// The main window's visible list as the search text changes (the cache misses on every read).
void visibleSearch(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const QString typed = keystrokes(QStringLiteral("swift ui"))[state.range(1)];
    s.setSelection(SidebarItem::all());
    s.searchRecords();
    state.SetLabel(typed.toStdString());
    for (auto _ : state) {
        s.setSearchText(typed);
        s.forgetQueryCache(SearchCache::Part::visibleList);
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    s.setSearchText(QString());
}

// All Bookmarks in each sort order (name, newest, mostOpened, site).
void visibleSorted(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const auto order = static_cast<SortOrder>(state.range(1));
    state.SetLabel(rawValue(order).toStdString());
    s.setSearchText(QString());
    s.setSelection(SidebarItem::all());
    s.setSortOrder(order);
    s.searchRecords(); // warm, as after the first search or site sort of this library version
    for (auto _ : state) {
        s.forgetQueryCache(SearchCache::Part::visibleList);
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    s.setSortOrder(SortOrder::imported);
}

// The first sort by name of a library version when no title was seen before (every key made).
void nameCold(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    s.setSearchText(QString());
    s.setSelection(SidebarItem::all());
    s.setSortOrder(SortOrder::name);
    for (auto _ : state) {
        s.forgetQueryCache(SearchCache::Part::visibleList);
        s.forgetQueryCache(SearchCache::Part::nameKeys);
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    s.setSortOrder(SortOrder::imported);
}

// A sidebar item that narrows: the recent set, and a category sorted by name.
void visibleNarrowed(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const bool recent = state.range(1) == 0;
    s.setSearchText(QString());
    s.setSelection(recent ? SidebarItem::recent() : SidebarItem::category(s.categories().first().id));
    s.setSortOrder(recent ? SortOrder::imported : SortOrder::name);
    state.SetLabel(recent ? "recent" : "category by name");
    for (auto _ : state) {
        s.forgetQueryCache(SearchCache::Part::visibleList);
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    s.setSelection(SidebarItem::all());
    s.setSortOrder(SortOrder::imported);
}

void counts(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.forgetQueryCache(SearchCache::Part::counts);
        benchmark::DoNotOptimize(s.allCounts());
    }
}

// Every record made anew (on several threads when the machine has them), as a library loaded or
// replaced whole needs.
void searchRecords(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.forgetQueryCache(SearchCache::Part::records);
        benchmark::DoNotOptimize(s.searchRecords());
    }
    // The memory the records hold, as the allocator counts it.
    s.forgetQueryCache(SearchCache::Part::records);
    const size_t before = mallinfo2().uordblks;
    s.searchRecords();
    state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - before) / 1e6;
}

// The first keystroke after the start-up load: the records were made off the main thread while the
// window came up (prepareSearchRecords()), so the keystroke only takes them over.
void firstKeystrokeAfterLoad(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    s.setSelection(SidebarItem::all());
    for (auto _ : state) {
        state.PauseTiming();
        s.setSearchText(QString());
        s.forgetQueryCache(SearchCache::Part::visibleList);
        s.forgetQueryCache(SearchCache::Part::records);
        s.prepareSearchRecords();
        BackgroundPool::instance()->waitForDone(); // the person types a moment later
        state.ResumeTiming();
        s.setSearchText(QStringLiteral("t"));
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    s.setSearchText(QString());
}

// The first search after one bookmark changed: its record is made again, the others taken over.
void searchRecordsAfterAnEdit(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    s.searchRecords();
    qint64 opened = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.updateBookmarks([&opened](QList<Bookmark>& bookmarks) {
            bookmarks[7].openCount = ++opened;
            bookmarks[9].title = QStringLiteral("Edited %1").arg(opened);
        });
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.searchRecords());
    }
}

// A keystroke in the search field of the main window over a realistic library, as a person types
// the query: the search before it was answered, then this one changes the text and the list is read.
// Reference: a plain substring scan of the same record texts for the typed text (ref_found counts
// the places found, not the bookmarks).
void keystroke(benchmark::State& state, const char* query)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)), Kind::realistic);
    const QStringList typed = keystrokes(QString::fromUtf8(query));
    const qsizetype at = state.range(1);
    const QString text = typed[at];
    const QString before = at > 0 ? typed[at - 1] : QString();
    s.setSelection(SidebarItem::all());
    s.setSortOrder(SortOrder::imported);
    const SearchRanker::Records& records = s.searchRecords();
    state.SetLabel(text.toStdString());

    // The reference: the plainest fast scan of the same texts, the records' titles and addresses
    // lying one after another, for every place the lower-cased query stands (vectorised on its first
    // two units).
    const QString needle = Text::searchForm(text);
    const QStringView all = records.allText();
    qsizetype contained = 0;
    const Reference::Figure reference = Reference::median(15, [&] {
        contained = 0;
        for (qsizetype at = Text::indexOf(all, needle); at >= 0; at = Text::indexOf(all, needle, at + 1))
            ++contained;
        benchmark::DoNotOptimize(contained);
    });

    Reference::Timings timings;
    qsizetype found = 0;
    for (auto _ : state) {
        s.setSearchText(before);
        s.forgetQueryCache(SearchCache::Part::visibleList);
        s.visibleBookmarks();
        timings.time(state, [&] {
            s.setSearchText(text);
            found = s.visibleBookmarks().size();
        });
    }
    s.setSearchText(QString());
    state.counters["found"] = static_cast<double>(found);
    state.counters["ref_found"] = static_cast<double>(contained);
    Reference::report(state, timings.median(), reference);
}

void insights(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LibraryInsights(s.bookmarks(), s.categories(), LibraryInsights::sheetTopSiteCount));
        benchmark::DoNotOptimize(LibraryInsights::rediscover(s.bookmarks(),
                                                             LibraryInsights::sheetRediscoverYears,
                                                             LibraryInsights::sheetRediscoverCount, now));
    }
}

// A keystroke in Quick Open (the tray search is the same model): rank, keep the eight best and
// copy them out. Beside it, as its limit, the main window's search list for the same text,
// measured in the same run ("windowSearchMs").
void paletteKeystroke(benchmark::State& state)
{
    LibraryStore& s = store(static_cast<int>(state.range(0)));
    const QString typed = keystrokes(QStringLiteral("swift ui"))[state.range(1)];
    s.searchRecords();
    state.SetLabel(typed.toStdString());
    QuickSearchModel model(s, QuickSearchModel::Flavor::quickOpen);
    for (auto _ : state) {
        model.setQuery(typed);
        benchmark::DoNotOptimize(model.results());
    }
    s.setSelection(SidebarItem::all());
    constexpr int rounds = 5;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        s.setSearchText(typed);
        s.forgetQueryCache(SearchCache::Part::visibleList);
        benchmark::DoNotOptimize(s.visibleBookmarks());
    }
    state.counters["windowSearchMs"] = static_cast<double>(timer.nsecsElapsed()) / 1e6 / rounds;
    s.setSearchText(QString());
}

void keystrokeArgs(benchmark::internal::Benchmark* b, const QString& query)
{
    const auto count = keystrokes(query).size();
    for (int size : {10000, 100000})
        for (qsizetype i = 0; i < count; ++i)
            b->Args({size, static_cast<int64_t>(i)});
}

} // namespace

BENCHMARK(rankNothingFoundTypoPass)
    ->Apply([](auto* b) { keystrokeArgs(b, QStringLiteral("swift ui")); }) -> Unit(benchmark::kMillisecond);
BENCHMARK(rankTravelGuide)->Apply([](auto* b) {
                              keystrokeArgs(b, QStringLiteral("travel guide"));
                          }) -> Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, tolerant, "recipse")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, tolerantTwoWords, "bicylce gardne")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, filters, "site:github #work react")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rankQuery, filtersOnly, "site:github #work")
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(paletteKeystroke)
    ->Apply([](auto* b) { keystrokeArgs(b, QStringLiteral("swift ui")); }) -> Unit(benchmark::kMillisecond);
void realisticKeystrokeArgs(benchmark::internal::Benchmark* b, const char* query)
{
    const auto count = keystrokes(QString::fromUtf8(query)).size();
    for (qsizetype i = 0; i < count; ++i)
        b->Args({100000, static_cast<int64_t>(i)});
}

BENCHMARK_CAPTURE(keystroke, frequentWord, RealisticLibrary::frequentWord)
    ->Apply([](auto* b) { realisticKeystrokeArgs(b, RealisticLibrary::frequentWord); })
        -> Unit(benchmark::kMillisecond) -> UseManualTime();
BENCHMARK_CAPTURE(keystroke, twoWords, RealisticLibrary::twoWords)
    ->Apply([](auto* b) { realisticKeystrokeArgs(b, RealisticLibrary::twoWords); })
        -> Unit(benchmark::kMillisecond) -> UseManualTime();
BENCHMARK_CAPTURE(keystroke, rareWord, RealisticLibrary::rareWord)
    ->Apply([](auto* b) { realisticKeystrokeArgs(b, RealisticLibrary::rareWord); })
        -> Unit(benchmark::kMillisecond) -> UseManualTime();
BENCHMARK_CAPTURE(keystroke, typo, RealisticLibrary::typo)
    ->Apply([](auto* b) { realisticKeystrokeArgs(b, RealisticLibrary::typo); })
        -> Unit(benchmark::kMillisecond) -> UseManualTime();
BENCHMARK(visibleSearch)
    ->Apply([](auto* b) { keystrokeArgs(b, QStringLiteral("swift ui")); }) -> Unit(benchmark::kMillisecond);
BENCHMARK(visibleSorted)->ArgsProduct({{10000, 100000}, {1, 2, 3, 4}})->Unit(benchmark::kMillisecond);
BENCHMARK(nameCold)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(visibleNarrowed)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(counts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchRecords)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(firstKeystrokeAfterLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(searchRecordsAfterAnEdit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(insights)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
