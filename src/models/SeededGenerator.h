#pragma once

#include <QList>

#include <cstdint>
#include <utility>

// A small pseudo-random generator (SplitMix64) whose sequence depends only on its seed, so a seeded
// shuffle gives the same order on every machine and every run. A value: drawing advances the very
// generator drawn from.
class SeededGenerator {
public:
    static constexpr std::uint64_t increment = 0x9E3779B97F4A7C15ULL;

    explicit SeededGenerator(std::uint64_t seed) : m_state(seed + increment) {}

    std::uint64_t next();
    // A number from 0 to bound − 1, without bias (bound ≥ 1).
    std::uint64_t below(std::uint64_t bound);

    // Shuffles in place; a list of c elements takes exactly c − 1 bounded draws.
    template <typename T> void shuffle(QList<T>& list)
    {
        qsizetype i = 0;
        for (qsizetype remaining = list.size(); remaining > 1; --remaining, ++i) {
            const auto j = i + static_cast<qsizetype>(below(static_cast<std::uint64_t>(remaining)));
            if (i != j)
                std::swap(list[i], list[j]);
        }
    }

    std::uint64_t state() const { return m_state; }

private:
    std::uint64_t m_state;
};
