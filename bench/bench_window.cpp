// The main window as a person feels it, drawn offscreen over a realistic library: a keystroke in
// the search field until the window has drawn its answer and the event loop is idle again, the CPU
// of a window that rests, an organize run from organize() to its end and an export of the whole
// library. Every event the main thread handles is timed, so each figure says how long the window
// stopped answering at most. References, measured in the same run: a whole-window paint of the same
// window; the idle CPU of a bare window of the same size; reading the organizer's items from the
// library; writing the exported bytes to a file.
#include "RealisticLibrary.h"
#include "Reference.h"

#include "export/HTMLExporter.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/FileSystem.h"
#include "platform/core/ProcessHeap.h"
#include "platform/core/Settings.h"
#include "platform/gui/SymbolFont.h"
#include "platform/testing/ScriptedFilePanels.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"
#include "ui/LibraryWindow.h"
#include "ui/app/FileActions.h"
#include "ui/library/LibraryView.h"
#include "ui/theme/AppStyle.h"
#include "ui/theme/FaviconView.h"
#include "ui/views/BookmarkCollectionView.h"
#include "ui/views/BookmarkGridView.h"

#include <QApplication>
#include <QCoroTask>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Times every event the main thread handles (the outermost one of nested deliveries) and counts
// the window's paints: a pass is one update request of a top-level window that painted anything.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::UpdateRequest && receiver->isWidgetType() &&
            static_cast<QWidget*>(receiver)->isWindow())
            m_requestPainted = false;
        if (type == QEvent::Paint) {
            ++paints;
            if (receiver == watched)
                ++watchedPaints;
            if (!m_requestPainted) {
                m_requestPainted = true;
                ++passes;
            }
        }
        if (m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        const Clock::time_point start = Clock::now();
        const bool handled = QApplication::notify(receiver, event);
        longest = std::max(longest, Clock::now() - start);
        --m_depth;
        ++events;
        return handled;
    }

    // Runs the event loop until a round of it handles nothing.
    void runUntilIdle()
    {
        for (;;) {
            const qint64 before = events;
            processEvents(QEventLoop::AllEvents);
            if (events == before)
                return;
        }
    }

    // Runs the event loop for a while, as a person would leave the window.
    void runFor(std::chrono::milliseconds duration)
    {
        QEventLoop loop;
        QTimer::singleShot(duration, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void resetCounts()
    {
        passes = 0;
        paints = 0;
        watchedPaints = 0;
        longest = {};
    }

    qint64 events = 0;
    qint64 passes = 0;                // window paints
    qint64 paints = 0;                // paint events of widgets
    const QObject* watched = nullptr; // and of this one
    qint64 watchedPaints = 0;
    Clock::duration longest{};

private:
    int m_depth = 0;
    bool m_requestPainted = true;
};

TimingApplication& app()
{
    return *static_cast<TimingApplication*>(QCoreApplication::instance());
}

// A store of the realistic library as the application keeps it (duplicates folded) and the main
// window over it, shown and active at the size it first opens with.
struct Window {
    QTemporaryDir folder;
    std::shared_ptr<ScriptedFilePanels> panels = std::make_shared<ScriptedFilePanels>();
    std::unique_ptr<LibraryStore> store;
    std::unique_ptr<LibraryWindow> window;

    explicit Window(int count) : count(count)
    {
        IconMemo::shared().setFetch(
            [](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
        LibraryStore::Dependencies dependencies;
        dependencies.libraryFolder = folder.path();
        dependencies.settings = Settings::inMemory();
        dependencies.browserSources = BrowserSources::unavailable();
        store = std::make_unique<LibraryStore>(true, std::move(dependencies));
        LibrarySnapshot library = RealisticLibrary::make(count);
        store->setCategories(library.categories);
        store->setBookmarks(LibraryStore::collapsed(library.bookmarks).first);
        window = std::make_unique<LibraryWindow>(*store, panels);
        window->resize(1180, 760);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
        store->prepareSearchRecords();
        store->searchRecords(); // made, as a moment after the start
        app().runUntilIdle();
    }

    QLineEdit& searchField() const { return *window->libraryView()->searchField(); }

    const int count;
};

std::unique_ptr<Window>& shared()
{
    static std::unique_ptr<Window> made;
    return made;
}

Window& window(int count)
{
    std::unique_ptr<Window>& made = shared();
    if (made && made->count != count)
        made.reset();
    if (!made)
        made = std::make_unique<Window>(count);
    return *made;
}

// The field's text after each keystroke of a typed query.
QStringList keystrokes(const QString& query)
{
    QStringList typed;
    for (qsizetype i = 1; i <= query.size(); ++i)
        typed.append(query.left(i));
    return typed;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Each keystroke of a few queries, from the key event to the search field until the event loop is
// idle with the answer drawn. Counted per keystroke: the window's paints. Reference: one paint of
// the whole window.
void keystroke(benchmark::State& state)
{
    Window& w = window(static_cast<int>(state.range(0)));
    const QStringList queries = {QString::fromUtf8(RealisticLibrary::frequentWord),
                                 QString::fromUtf8(RealisticLibrary::twoWords),
                                 QString::fromUtf8(RealisticLibrary::rareWord), QStringLiteral("recipe"),
                                 QStringLiteral("travel guide")};
    const Reference::Figure reference = Reference::median(15, [&] { w.window->repaint(); });

    std::vector<double> times, cpu, passes, cardPaints, handling;
    app().watched = w.window->pane()->grid()->viewport();
    double longest = 0;
    for (auto _ : state) {
        for (const QString& query : queries) {
            w.searchField().setFocus(Qt::OtherFocusReason);
            w.searchField().clear();
            app().runUntilIdle();
            for (const QString& typed : keystrokes(query)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.right(1));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed.right(1));
                app().resetCounts();
                Clock::time_point handled;
                const Reference::Figure figure = Reference::measure([&] {
                    QApplication::sendEvent(&w.searchField(), &press);
                    QApplication::sendEvent(&w.searchField(), &release);
                    handled = Clock::now();
                    app().runUntilIdle();
                });
                handling.push_back(figure.wall - seconds(Clock::now() - handled));
                // A person types a few keys a second: what one sets moving is over before the next.
                app().runFor(std::chrono::milliseconds(150));
                times.push_back(figure.wall);
                cpu.push_back(figure.cpu);
                passes.push_back(static_cast<double>(app().passes));
                cardPaints.push_back(static_cast<double>(app().watchedPaints));
                longest = std::max(longest, figure.wall);
            }
        }
        state.SetIterationTime(median(times));
    }
    w.searchField().clear();
    app().runUntilIdle();
    state.counters["keystrokes"] = static_cast<double>(times.size());
    state.counters["key_ms"] = median(handling) * 1e3;
    state.counters["max_ms"] = longest * 1e3;
    // Window paints (a small one of the search field alone among them), and of those the paints of
    // the cards: each keystroke that changes the answer paints them once.
    state.counters["paints"] = median(passes);
    state.counters["max_paints"] = *std::max_element(passes.begin(), passes.end());
    state.counters["card_paints"] = median(cardPaints);
    state.counters["max_card_paints"] = *std::max_element(cardPaints.begin(), cardPaints.end());
    app().watched = nullptr;
    Reference::report(state, {median(times), median(cpu)}, reference);
}
BENCHMARK(keystroke)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The share of a core the window takes while it is shown and active and nothing happens (its
// backdrop drifting), and while it is inactive or hidden. Reference: a bare window of the same size,
// shown and active as long.
void idleWindow(benchmark::State& state)
{
    constexpr auto rest = std::chrono::seconds(4);
    const double restSeconds = seconds(rest);
    Window& w = window(static_cast<int>(state.range(0)));
    app().runUntilIdle();
    double active = 0, inactive = 0, hidden = 0, paints = 0;
    for (auto _ : state) {
        w.window->activateWindow();
        (void)QTest::qWaitForWindowActive(w.window.get());
        app().runFor(std::chrono::milliseconds(500)); // drawn whole once activated
        app().resetCounts();
        const Reference::Figure figure = Reference::measure([&] { app().runFor(rest); });
        state.SetIterationTime(figure.wall);
        active = figure.cpu / restSeconds;
        paints = static_cast<double>(app().passes) / restSeconds;

        QWidget other;
        other.resize(200, 200);
        other.show();
        other.activateWindow();
        (void)QTest::qWaitForWindowActive(&other);
        app().runUntilIdle();
        inactive = Reference::measure([&] { app().runFor(rest); }).cpu / restSeconds;
        other.hide();

        w.window->hide();
        app().runUntilIdle();
        hidden = Reference::measure([&] { app().runFor(rest); }).cpu / restSeconds;
        w.window->show();
        w.window->activateWindow();
        (void)QTest::qWaitForWindowActive(w.window.get());
        app().runUntilIdle();
    }
    QWidget bare;
    bare.resize(w.window->size());
    bare.show();
    bare.activateWindow();
    (void)QTest::qWaitForWindowActive(&bare);
    app().runUntilIdle();
    const Reference::Figure reference = Reference::measure([&] { app().runFor(rest); });
    bare.hide();
    state.counters["active_cpu_pct"] = active * 100;
    state.counters["inactive_cpu_pct"] = inactive * 100;
    state.counters["hidden_cpu_pct"] = hidden * 100;
    state.counters["paints_per_s"] = paints;
    state.counters["bare_cpu_pct"] = reference.cpu / restSeconds * 100;
}
BENCHMARK(idleWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// An organize run with the built-in rule sorter, from organize() until the window has drawn the
// result, the library's bookmarks filed anew. Counted: the progress reports the store took, and the
// longest the main thread was busy at once. Reference: reading the run's items from the library.
void organizeRun(benchmark::State& state)
{
    Window& w = window(static_cast<int>(state.range(0)));
    LibraryStore& store = *w.store;
    const Reference::Figure reference = Reference::median(3, [&] {
        QList<OrganizerItem> items;
        items.reserve(store.bookmarks().size());
        for (const Bookmark& bookmark : store.bookmarks())
            items.append(LibraryStore::organizerItem(bookmark));
        benchmark::DoNotOptimize(items);
    });
    qint64 reports = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&store, &LibraryStore::progressChanged, [&reports] { ++reports; });
    Reference::Timings timings;
    std::vector<double> longest, reported;
    for (auto _ : state) {
        app().runUntilIdle();
        app().resetCounts();
        reports = 0;
        timings.time(state, [&] {
            store.organize();
            while (store.isOrganizing())
                app().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            app().runUntilIdle();
        });
        // What the run leaves to the pool (freeing its items and the library it replaced) is done a
        // moment later, while the window stays shown: its longest block counts too.
        app().runFor(BackgroundPool::releaseDelay + std::chrono::milliseconds(300));
        BackgroundPool::instance()->waitForDone();
        app().runUntilIdle();
        longest.push_back(seconds(app().longest));
        reported.push_back(static_cast<double>(reports));
    }
    QObject::disconnect(counting);
    state.counters["longest_block_ms"] = *std::max_element(longest.begin(), longest.end()) * 1e3;
    state.counters["progress_reports"] = median(reported);
    state.counters["categories"] = static_cast<double>(store.categories().size());
    Reference::report(state, timings.median(), reference);
}
BENCHMARK(organizeRun)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Exporting the whole library to a bookmark HTML file, from the command until the file is written
// and said, with the longest the main thread was busy at once. Reference: writing the same bytes.
void exportLibrary(benchmark::State& state)
{
    Window& w = window(static_cast<int>(state.range(0)));
    const QString file = w.folder.filePath(QStringLiteral("export.html"));
    w.panels->saveLocation = file;
    const QByteArray bytes =
        HTMLExporter::exportLibrary(w.store->bookmarks(), w.store->categories(), QStringLiteral("Tidewell"))
            .toUtf8();
    const Reference::Figure reference =
        Reference::median(3, [&] { FileSystem::writeAtomically(file, bytes); });
    bool said = false;
    const QMetaObject::Connection saying = QObject::connect(w.store.get(), &LibraryStore::toastChanged, [&] {
        said = said || (w.store->toast() && !w.store->toast()->message.isEmpty());
    });
    Reference::Timings timings;
    std::vector<double> longest;
    for (auto _ : state) {
        app().runUntilIdle();
        QFile::remove(file);
        app().resetCounts();
        said = false;
        timings.time(state, [&] {
            FileActions::exportLibrary(*w.store, *w.panels);
            while (!said)
                app().processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        });
        longest.push_back(seconds(app().longest));
    }
    QObject::disconnect(saying);
    state.counters["longest_block_ms"] = *std::max_element(longest.begin(), longest.end()) * 1e3;
    state.counters["file_MB"] = static_cast<double>(QFileInfo(file).size()) / 1e6;
    Reference::report(state, timings.median(), reference);
}
BENCHMARK(exportLibrary)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    ProcessHeap::prepare(); // as the application lays out its heap
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication application(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppStyle::install();
    SymbolFont::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    shared().reset();
    return 0;
}
