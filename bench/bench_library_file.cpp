// Load and save of the library file: the library is read whole at start-up and written whole at
// every save, so both must stay fast at 100,000 bookmarks. The libraries are realistic ones (real
// host and address shapes, nested folders, tags, a few duplicates); the synthetic generator's,
// which holds almost no duplicates, keeps the fold's path for a library with nothing to fold.
//
// Each figure prints beside it a limit reference measured in the same run on the same bytes:
//   encode: a fresh buffer of the document's size written byte by byte (a copy of the bytes);
//   decode: simdjson's parse of the bytes into its document, which the decode starts with;
//   load:   reading the file and that parse;
//   save:   writing the same bytes atomically, with fsync.
// The references take memory as a plain program does; the library file's code asks for large pages
// (LargePages), so on a machine where first touches are costly it can beat the parse it starts with.
// The load also prints how much the resident set grows at the peak of a load (peak_MB), and the
// process CPU until the backup rotation that the application runs after its first paint is done
// (with_backup_cpu_ms).
#include "LibraryGenerator.h"
#include "RealisticLibrary.h"
#include "Reference.h"

#include "platform/core/FileSystem.h"
#include "store/LibraryFile.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstring>
#include <map>

namespace {

enum class Source { realistic, synthetic };

const LibrarySnapshot& library(int count, Source source = Source::realistic)
{
    static std::map<std::pair<int, Source>, LibrarySnapshot> cache;
    const auto key = std::make_pair(count, source);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache
                 .emplace(key, source == Source::realistic ? RealisticLibrary::make(count)
                                                           : LibraryGenerator::make(count))
                 .first;
    return it->second;
}

int count(const benchmark::State& state)
{
    return static_cast<int>(state.range(0));
}

void parse(const QByteArray& bytes)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    const bool padded = bytes.capacity() - bytes.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    if (parser.parse(bytes.constData(), static_cast<size_t>(bytes.size()), !padded).get(root) !=
        simdjson::SUCCESS)
        std::abort();
    benchmark::DoNotOptimize(root);
}

// Kilobytes of one line of /proc/self/status ("VmRSS", "VmHWM").
qint64 statusKB(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// Sets the peak of the resident set back to its present size; false where the system does not allow it.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void encode(benchmark::State& state)
{
    const LibrarySnapshot& snapshot = library(count(state));
    const QByteArray bytes = LibraryFile::encode(snapshot);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    const Reference::Figure reference = Reference::median(5, [&] {
        QByteArray copy(bytes.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
        benchmark::DoNotOptimize(copy.data());
    });
    Reference::Timings timings;
    for (auto _ : state)
        timings.time(state, [&] { benchmark::DoNotOptimize(LibraryFile::encode(snapshot)); });
    Reference::report(state, timings.median(), reference);
}

void decode(benchmark::State& state)
{
    const QByteArray bytes = LibraryFile::encode(library(count(state)));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    const Reference::Figure reference = Reference::median(5, [&] { parse(bytes); });
    Reference::Timings timings;
    for (auto _ : state)
        timings.time(state, [&] { benchmark::DoNotOptimize(LibraryFile::decode(bytes)); });
    Reference::report(state, timings.median(), reference);
}

// What start-up waits for: read the file, decode it, fold duplicate addresses. The loaded library
// is freed outside the timing, as the application keeps it for its lifetime.
void load(benchmark::State& state)
{
    QTemporaryDir folder;
    {
        Persistence persistence(folder.path());
        persistence.saveNow(library(count(state)));
    }
    const QString file = folder.filePath(Persistence::libraryFileName);
    // The peak over what the load holds at once (the file's bytes, the parse, the decoded library,
    // the folded one), measured once on this thread, without the backup rotation that follows it.
    if (resetPeak()) {
        const qint64 before = statusKB("VmRSS");
        FileSystem::ReadResult read = FileSystem::readFile(file);
        std::optional<LibrarySnapshot> snapshot = LibraryFile::decode(read.bytes);
        auto folded = LibraryStore::collapsed(snapshot->bookmarks);
        state.counters["peak_MB"] = static_cast<double>(statusKB("VmHWM") - before) / 1024;
        benchmark::DoNotOptimize(folded);
    }

    const Reference::Figure reference =
        Reference::median(5, [&] { parse(FileSystem::readFile(file).bytes); });

    // As the application loads: the backup rotation is held until the window has shown the library,
    // then queued. Also the process CPU until that rotation is done (with_backup_cpu_ms).
    Reference::Timings timings, withBackup;
    for (auto _ : state) {
        auto reader = std::make_unique<Persistence>(folder.path());
        std::optional<Persistence::LoadResult> result;
        std::pair<QList<Bookmark>, qsizetype> folded;
        withBackup.add(Reference::measure([&] {
            timings.time(state, [&] {
                result = reader->load(Persistence::Rotation::held).result();
                folded = LibraryStore::collapsed(std::get<Persistence::Loaded>(*result).snapshot.bookmarks);
            });
            reader->rotateBackup();
            reader.reset(); // waits for the backup rotation
        }));
    }
    Reference::report(state, timings.median(), reference);
    state.counters["with_backup_cpu_ms"] = withBackup.median().cpu * 1e3;
}

// What every save costs off the main thread: encode, then the atomic write (with fsync).
void save(benchmark::State& state)
{
    QTemporaryDir folder;
    Persistence persistence(folder.path());
    const LibrarySnapshot& snapshot = library(count(state));
    const QByteArray bytes = LibraryFile::encode(snapshot);
    const QString copy = folder.filePath(QStringLiteral("copy.json"));
    const Reference::Figure reference =
        Reference::median(5, [&] { FileSystem::writeAtomically(copy, bytes); });
    Reference::Timings timings;
    for (auto _ : state)
        timings.time(state, [&] { benchmark::DoNotOptimize(persistence.saveNow(snapshot)); });
    Reference::report(state, timings.median(), reference);
}

void fold(benchmark::State& state, Source source)
{
    const LibrarySnapshot& snapshot = library(count(state), source);
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryStore::collapsed(snapshot.bookmarks));
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(encode)->Apply(sizes)->UseManualTime();
BENCHMARK(decode)->Apply(sizes)->UseManualTime();
BENCHMARK_CAPTURE(fold, realistic, Source::realistic)->Apply(sizes);
BENCHMARK_CAPTURE(fold, synthetic, Source::synthetic)->Apply(sizes);
BENCHMARK(load)->Apply(sizes)->UseManualTime();
BENCHMARK(save)->Apply(sizes)->UseManualTime();
