// The widget work of the content pane beyond the query: taking a new visible list into the card
// grid (switching sidebar items, each keystroke of a search) and painting the cards in view while
// scrolling. With 100,000 bookmarks each should cost well under a frame.
#include "LibraryGenerator.h"

#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "platform/testing/ScriptedFilePanels.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"
#include "ui/theme/AmbientBackground.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/FaviconView.h"
#include "ui/theme/Palette.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridModel.h"
#include "ui/views/BookmarkGridView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Fixture {
    QTemporaryDir folder;
    ScriptedFilePanels panels;
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<BookmarkCollectionView> pane;

    explicit Fixture(int count)
    {
        IconMemo::shared().setFetch(
            [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
        LibraryStore::Dependencies dependencies;
        dependencies.libraryFolder = folder.path();
        dependencies.settings = Settings::inMemory();
        dependencies.browserSources = BrowserSources::unavailable();
        store = std::make_unique<LibraryStore>(true, std::move(dependencies));
        const LibrarySnapshot library = LibraryGenerator::make(count);
        store->setCategories(library.categories);
        store->setBookmarks(library.bookmarks);
        pane = std::make_unique<BookmarkCollectionView>(*store, panels);
        pane->resize(1180, 720);
    }
};

// Emptied before the application object goes: widgets must not outlive it.
std::map<int, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    return made;
}

Fixture& fixture(int count)
{
    auto& made = fixtures()[count];
    if (!made)
        made = std::make_unique<Fixture>(count);
    return *made;
}

// A new visible list into the grid: model reset, layout, header, window title. The list comes
// from the store's cache, so the query itself is not measured here.
void BM_TakeNewVisibleList(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const VisibleList all = f.store->visibleBookmarks();
    BookmarkGridModel& model = f.pane->grid()->gridModel();
    for (auto _ : state) {
        model.setList(VisibleList());
        model.setList(all);
        benchmark::DoNotOptimize(f.pane->grid()->columns());
    }
    state.SetLabel("two list swaps per iteration");
}
BENCHMARK(BM_TakeNewVisibleList)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// Switching sidebar items end to end through the pane (query cache hits after the first round).
void BM_SwitchSidebarItem(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    bool favorites = false;
    for (auto _ : state) {
        favorites = !favorites;
        f.store->setSelection(favorites ? SidebarItem::favorites() : SidebarItem::all());
    }
}
BENCHMARK(BM_SwitchSidebarItem)->Arg(100'000)->Unit(benchmark::kMicrosecond);

// One frame of scrolling: move by a page and paint what is in view.
void BM_ScrollAndPaint(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    f.store->setSelection(SidebarItem::all());
    BookmarkGridView& grid = *f.pane->grid();
    QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        QScrollBar* bar = grid.verticalScrollBar();
        page = (page + 1) % 200;
        bar->setValue(page * bar->pageStep());
        frame.fill(Qt::transparent);
        grid.viewport()->render(&frame);
        benchmark::DoNotOptimize(grid.lastPaintedRows());
    }
}
BENCHMARK(BM_ScrollAndPaint)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The ambient backdrop at a window's size. A new frame (arg 1) is what each tick of the drift or a
// change of tint costs: the mesh and the picture are made again; otherwise a repaint of an unchanged
// backdrop (something moved above it).
void BM_AmbientBackdropPaint(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const bool newFrame = state.range(2) != 0;
    AmbientBackground backdrop;
    backdrop.setIntensity(1.0);
    backdrop.resize(size);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    bool other = false;
    for (auto _ : state) {
        if (newFrame) {
            other = !other;
            backdrop.setTint(Palette::colors()[other ? 1 : 0]);
        }
        backdrop.render(&frame);
    }
    state.SetLabel(newFrame ? "new frame" : "unchanged");
}
BENCHMARK(BM_AmbientBackdropPaint)
    ->Args({860, 560, 0})
    ->Args({860, 560, 1})
    ->Args({1180, 760, 0})
    ->Args({1180, 760, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TIDEWELL_REDUCE_MOTION", "1");
    QApplication app(argc, argv);
    AppStyle::install();
    SymbolFont::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}
