// Load and save of synthetic libraries: the library is read whole at start-up and written whole
// at every save, so both must stay fast at 100,000 bookmarks.
#include "LibraryGenerator.h"

#include "store/LibraryFile.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const LibrarySnapshot& library(int count)
{
    static std::map<int, LibrarySnapshot> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.emplace(count, LibraryGenerator::make(count)).first;
    return it->second;
}

void encode(benchmark::State& state)
{
    const LibrarySnapshot& snapshot = library(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryFile::encode(snapshot));
}

void decode(benchmark::State& state)
{
    const QByteArray bytes = LibraryFile::encode(library(static_cast<int>(state.range(0))));
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryFile::decode(bytes));
}

// What start-up waits for: read the file, decode it, fold duplicate addresses. The loaded library
// is freed outside the timing, as the application keeps it for its lifetime.
void load(benchmark::State& state)
{
    QTemporaryDir folder;
    Persistence persistence(folder.path());
    persistence.saveNow(library(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto reader = std::make_unique<Persistence>(folder.path());
        Persistence::LoadResult result = reader->load().result();
        auto folded = LibraryStore::collapsed(std::get<Persistence::Loaded>(result).snapshot.bookmarks);
        state.PauseTiming();
        reader.reset(); // waits for the backup rotation, which runs after start-up
        { [[maybe_unused]] auto discard = std::move(folded); }
        { [[maybe_unused]] auto discard = std::move(result); }
        state.ResumeTiming();
    }
}

// What every save costs off the main thread: encode, then the atomic write (with fsync).
void save(benchmark::State& state)
{
    QTemporaryDir folder;
    Persistence persistence(folder.path());
    const LibrarySnapshot& snapshot = library(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(persistence.saveNow(snapshot));
}

void fold(benchmark::State& state)
{
    const LibrarySnapshot& snapshot = library(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(LibraryStore::collapsed(snapshot.bookmarks));
}

} // namespace

BENCHMARK(encode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(decode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(fold)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(save)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

