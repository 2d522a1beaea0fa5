#pragma once

// A limit reference for a benchmark: the simplest work that reads and writes the same data as the
// measured one, timed in the same run, so the ratio between the two holds on a busy machine. Each
// figure is kept as wall time and as the CPU time of the whole process (every thread), which a
// machine shared with other work disturbs less.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace Reference {

struct Figure {
    double wall = 0; // seconds
    double cpu = 0;  // seconds of every thread of the process
};

inline double processCPU()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work> Figure measure(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = processCPU();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processCPU() - cpu};
}

// The medians of a few figures.
class Timings {
public:
    void add(const Figure& figure) { m_figures.push_back(figure); }

    // Times one iteration of a benchmark that uses manual time.
    template <typename Work> void time(benchmark::State& state, Work&& work)
    {
        const Figure figure = measure(work);
        state.SetIterationTime(figure.wall);
        add(figure);
    }

    Figure median() const
    {
        if (m_figures.empty())
            return {};
        std::vector<double> wall, cpu;
        for (const Figure& f : m_figures) {
            wall.push_back(f.wall);
            cpu.push_back(f.cpu);
        }
        return {middle(wall), middle(cpu)};
    }

private:
    static double middle(std::vector<double>& values)
    {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                         values.end());
        return values[values.size() / 2];
    }

    std::vector<Figure> m_figures;
};

// The median figure of `runs` timings of `work`.
template <typename Work> Figure median(int runs, Work&& work)
{
    Timings timings;
    for (int i = 0; i < runs; ++i)
        timings.add(measure(work));
    return timings.median();
}

// Prints the figure's medians, the reference's and their ratio beside the benchmark's own columns.
inline void report(benchmark::State& state, const Figure& figure, const Figure& reference)
{
    state.counters["median_ms"] = figure.wall * 1e3;
    state.counters["cpu_ms"] = figure.cpu * 1e3;
    state.counters["ref_ms"] = reference.wall * 1e3;
    state.counters["ref_cpu_ms"] = reference.cpu * 1e3;
    state.counters["x_ref"] = reference.wall > 0 ? figure.wall / reference.wall : 0;
}

} // namespace Reference
