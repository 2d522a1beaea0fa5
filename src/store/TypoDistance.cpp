#include "store/TypoDistance.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace SearchRanker {

namespace {

// The optimal-string-alignment distances from all of a to each prefix of b (the table's last row),
// computed three rows at a time so memory stays linear whatever the lengths. Valid until the next
// call on this thread.
const int* distanceTable(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength)
{
    const auto width = static_cast<size_t>(bLength + 1);
    thread_local std::vector<int> rows;
    rows.resize(3 * width);
    int* before = rows.data();       // row i − 2
    int* previous = before + width;  // row i − 1
    int* current = previous + width; // row i
    for (size_t j = 0; j < width; ++j)
        current[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= aLength; ++i) {
        std::swap(before, previous);
        std::swap(previous, current); // `current` now holds row i − 3, overwritten below
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= bLength; ++j) {
            const auto at = static_cast<size_t>(j);
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int best = std::min({previous[at] + 1, current[at - 1] + 1, previous[at - 1] + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                best = std::min(best, before[at - 2] + 1);
            current[at] = best;
        }
    }
    return current;
}

} // namespace

bool closeToWord(const char32_t* word, qsizetype n, const char32_t* letters, qsizetype length)
{
    const qsizetype tolerance = n > 6 ? 2 : 1;
    const qsizetype shortest = std::max<qsizetype>(1, n - tolerance);
    if (length < n - tolerance || length == 0)
        return false;
    if (letters[0] != word[0] && !(n >= 2 && letters[0] == word[1]))
        return false;
    // One table against the longest prefix holds the distance to every shorter prefix in its
    // last row.
    const qsizetype longest = std::min(length, n + tolerance);
    const int* lastRow = distanceTable(word, n, letters, longest);
    for (qsizetype prefix = shortest; prefix <= longest; ++prefix)
        if (lastRow[prefix] <= tolerance)
            return true;
    return false;
}

int typoDistance(const char32_t* a, qsizetype aLength, const char32_t* b, qsizetype bLength)
{
    if (aLength == 0)
        return static_cast<int>(bLength);
    if (bLength == 0)
        return static_cast<int>(aLength);
    return distanceTable(a, aLength, b, bLength)[bLength];
}

} // namespace SearchRanker
