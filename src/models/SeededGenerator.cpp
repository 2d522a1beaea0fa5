/*
 * Steps a 64-bit state by a fixed increment and mixes it into each output; below() scales an
 * output to a bound and redraws where that would favour some results.
 */
#include "models/SeededGenerator.h"

std::uint64_t SeededGenerator::next()
{
    m_state += increment;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t SeededGenerator::below(std::uint64_t bound)
{
    unsigned __int128 m = static_cast<unsigned __int128>(next()) * bound;
    auto low = static_cast<std::uint64_t>(m);
    if (low < bound) {
        // With bound 3 the threshold is 1, so only low = 0 is redrawn.
        const std::uint64_t threshold = (0 - bound) % bound; // (2^64 − bound) mod bound
        while (low < threshold) {
            m = static_cast<unsigned __int128>(next()) * bound;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}
