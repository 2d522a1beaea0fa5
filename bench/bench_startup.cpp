// Start-up as a person waits for it: the application started as a new process on a realistic
// library, drawn offscreen, until its window answers a first keystroke with results. The
// application reports each step (StartupProbe); this program times them from the outside.
// Reference: read the same library file and parse it as JSON (simdjson), nothing else. Beside the
// peak memory: the file's size and the peak of a bare Qt window drawn offscreen (BareWindow.cpp), so
// what the library itself costs stands out. Then the peak memory of a session that organizes its
// library, or imports a bookmark file (new bookmarks, or the browser export of its own), beside the
// same session's peak before it.
#include "RealisticLibrary.h"
#include "Reference.h"

#include "platform/core/FileSystem.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

struct Steps {
    // Seconds from the start of the process: library in, drawn, search records made, keys handled,
    // results drawn.
    double loaded = 0, painted = 0, records = 0, typed = 0, answered = 0;
    double peakMB = 0;    // until it answered
    double endPeakMB = 0; // of the whole run, the work queued at the end included
    double cpu = 0;       // seconds of the application's threads until it answered
    double actedMB = 0;   // the peak once the action asked for after the answer was done and drawn
    double acted = 0;     // when that was
    qint64 added = 0;     // bookmarks an import added
    bool complete = false;
};

double megabytes(const QByteArray& kibibytes)
{
    return kibibytes.toDouble() * 1024 / 1e6;
}

// The peak memory of a bare Qt window in a new process, in MB.
double bareWindowPeakMB()
{
    QProcess bare;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    bare.setProcessEnvironment(environment);
    bare.start(QStringLiteral(TIDEWELL_BARE_WINDOW), {});
    bare.waitForFinished(60000);
    return megabytes(bare.readAllStandardOutput().trimmed());
}

// `then`: an action the application takes once it answered (StartupProbe), or none.
Steps launch(const QTemporaryDir& home, const QString& typed, const QString& then = {})
{
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("TIDEWELL_LIBRARY_DIR"), home.filePath(QStringLiteral("library")));
    environment.insert(QStringLiteral("TIDEWELL_STARTUP_PROBE"), typed);
    if (!then.isEmpty())
        environment.insert(QStringLiteral("TIDEWELL_STARTUP_PROBE_THEN"), then);
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.setStandardErrorFile(QProcess::nullDevice());

    Steps steps;
    const auto start = std::chrono::steady_clock::now();
    auto since = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Another build of the application can be timed in its place, to compare two side by side.
    const QString program = qEnvironmentVariable("TIDEWELL_BENCH_APP", QStringLiteral(TIDEWELL_APP));
    app.start(program, {});
    while (app.state() != QProcess::NotRunning || app.canReadLine()) {
        if (!app.canReadLine() && !app.waitForReadyRead(60000))
            break;
        while (app.canReadLine()) {
            const QByteArray line = app.readLine().trimmed();
            const QList<QByteArray> figures = line.split(' ');
            if (line == "loaded")
                steps.loaded = since();
            else if (line == "painted")
                steps.painted = since();
            else if (line == "records")
                steps.records = since();
            else if (line == "typed")
                steps.typed = since();
            else if (line.startsWith("answered")) {
                steps.answered = since();
                steps.peakMB = megabytes(figures.value(1));
                steps.cpu = figures.value(2).toDouble() / 1e3;
            } else if (line.startsWith("organized") || line.startsWith("imported")) {
                steps.acted = since();
                steps.actedMB = megabytes(figures.value(1));
                steps.added = figures.value(2).toLongLong();
            } else if (line.startsWith("ended")) {
                steps.endPeakMB = megabytes(figures.value(1));
            }
        }
        if (steps.endPeakMB > 0)
            break;
    }
    app.waitForFinished(60000);
    steps.complete = steps.answered > 0;
    // Made before the first keystroke, the records were waited for in none of it.
    if (steps.records == 0)
        steps.records = steps.answered;
    return steps;
}

void startup(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir home;
    // To profile the application by hand: keep the folder and say where it is.
    if (qEnvironmentVariableIsSet("TIDEWELL_BENCH_KEEP_HOME")) {
        home.setAutoRemove(false);
        std::fprintf(stderr, "home: %s\n", qPrintable(home.path()));
    }
    LibrarySnapshot library = RealisticLibrary::make(count);
    library.bookmarks = LibraryStore::collapsed(library.bookmarks).first; // as the library keeps it
    const QString file = home.filePath(QStringLiteral("library/library.json"));
    FileSystem::createFolder(home.filePath(QStringLiteral("library")));
    FileSystem::writeAtomically(file, LibraryFile::encode(library));
    const qint64 bytes = FileSystem::readAll(file)->size();
    state.counters["bookmarks"] = static_cast<double>(library.bookmarks.size());
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;

    const Reference::Figure reference = Reference::median(5, [&] {
        const QByteArray read = *FileSystem::readAll(file);
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        const auto error = parser.parse(read.constData(), static_cast<size_t>(read.size()), true).get(root);
        benchmark::DoNotOptimize(error);
    });

    const double bareMB = bareWindowPeakMB();
    std::vector<double> answered, cpu, loaded, painted, records, typed, peak, endPeak;
    for (auto _ : state) {
        const Steps steps = launch(home, QStringLiteral("t"));
        if (!steps.complete) {
            state.SkipWithError("the application did not answer the keystroke");
            return;
        }
        state.SetIterationTime(steps.answered);
        answered.push_back(steps.answered);
        cpu.push_back(steps.cpu);
        loaded.push_back(steps.loaded);
        painted.push_back(steps.painted);
        records.push_back(steps.records);
        typed.push_back(steps.typed);
        peak.push_back(steps.peakMB);
        endPeak.push_back(steps.endPeakMB);
    }
    // What bounds the answer: the keystroke is handled once the window is drawn, and its search
    // reads the records.
    state.counters["loaded_ms"] = median(loaded) * 1e3;
    state.counters["painted_ms"] = median(painted) * 1e3;
    state.counters["records_ms"] = median(records) * 1e3;
    state.counters["typed_ms"] = median(typed) * 1e3;
    state.counters["peak_MB"] = median(peak);
    state.counters["end_peak_MB"] = median(endPeak);
    state.counters["bare_window_MB"] = bareMB;
    Reference::report(state, {median(answered), median(cpu)}, reference);
}

// The peak memory of a session that organizes its library, or imports a browser's export the size
// of the library, after the first answered keystroke, until the window has drawn the outcome.
// Reference: the peak of the same run until the keystroke was answered.
// `seed`: of the imported file; the library's own (7) makes it the browser export of the very
// bookmarks the library holds, another adds as many new ones.
void sessionMemory(benchmark::State& state, bool importing, quint64 seed = 11)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir home;
    if (qEnvironmentVariableIsSet("TIDEWELL_BENCH_KEEP_HOME")) { // as startup() does
        home.setAutoRemove(false);
        std::fprintf(stderr, "home: %s\n", qPrintable(home.path()));
    }
    LibrarySnapshot library = RealisticLibrary::make(count);
    library.bookmarks = LibraryStore::collapsed(library.bookmarks).first;
    const QByteArray encoded = LibraryFile::encode(library);
    const QString exported = home.filePath(QStringLiteral("bookmarks.html"));
    if (importing) {
        const QByteArray html = RealisticLibrary::bookmarkHTML(count, seed);
        FileSystem::writeAtomically(exported, html);
        state.counters["import_file_MB"] = static_cast<double>(html.size()) / 1e6;
    }
    std::vector<double> acted, peak, before, added;
    for (auto _ : state) {
        // Each run from the same library: the last one saved what it did.
        QDir(home.filePath(QStringLiteral("library"))).removeRecursively();
        FileSystem::createFolder(home.filePath(QStringLiteral("library")));
        FileSystem::writeAtomically(home.filePath(QStringLiteral("library/library.json")), encoded);
        const Steps steps =
            launch(home, QStringLiteral("t"),
                   importing ? QStringLiteral("import=") + exported : QStringLiteral("organize"));
        if (steps.acted == 0) {
            state.SkipWithError("the application did not finish the action");
            return;
        }
        state.SetIterationTime(steps.acted - steps.answered);
        acted.push_back(steps.acted - steps.answered);
        peak.push_back(steps.actedMB);
        before.push_back(steps.peakMB);
        added.push_back(static_cast<double>(steps.added));
    }
    state.counters["peak_MB"] = median(peak);
    state.counters["ref_peak_MB"] = median(before); // until the keystroke was answered
    if (importing)
        state.counters["added"] = median(added);
    state.counters["median_ms"] = median(acted) * 1e3;
}

void organizeMemory(benchmark::State& state)
{
    sessionMemory(state, false);
}

void importMemory(benchmark::State& state)
{
    sessionMemory(state, true);
}

void reimportMemory(benchmark::State& state)
{
    sessionMemory(state, true, 7);
}

} // namespace

BENCHMARK(startup)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(organizeMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(importMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(reimportMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
