/*
 * Converts the two settings enumerations to and from their stored texts, and picks the category
 * count to aim at. Each enumeration has one table that serves both directions through nameOf() and
 * valueOf(), so a text written by one is read back by the other. A new enumerator needs a row in
 * its table.
 */
#include "ai/OrganizerTypes.h"

#include <array>

namespace {

constexpr std::array<std::pair<Granularity, const char16_t*>, 3> granularityNames{{
    {Granularity::fewer, u"fewer"},
    {Granularity::balanced, u"balanced"},
    {Granularity::more, u"more"},
}};

constexpr std::array<std::pair<EnginePreference, const char16_t*>, 3> engineNames{{
    {EnginePreference::automatic, u"automatic"},
    {EnginePreference::appleIntelligence, u"appleIntelligence"},
    {EnginePreference::builtIn, u"builtIn"},
}};

template <typename T, std::size_t N>
QString nameOf(const std::array<std::pair<T, const char16_t*>, N>& names, T value)
{
    for (const auto& [candidate, name] : names)
        if (candidate == value)
            return QString::fromUtf16(name);
    // A value without a row gives a null string.
    return {};
}

template <typename T, std::size_t N>
std::optional<T> valueOf(const std::array<std::pair<T, const char16_t*>, N>& names, QStringView text)
{
    // The match is exact, including case: "Fewer" gives none.
    for (const auto& [candidate, name] : names)
        if (text == QStringView(name))
            return candidate;
    return std::nullopt;
}

} // namespace

QString rawValue(Granularity granularity)
{
    return nameOf(granularityNames, granularity);
}

std::optional<Granularity> granularityFromRawValue(QStringView text)
{
    return valueOf(granularityNames, text);
}

std::pair<int, int> categoryRange(Granularity granularity, qsizetype bookmarkCount)
{
    // Below 80 bookmarks the granularity has no effect.
    if (bookmarkCount < 30)
        return {3, 5};
    if (bookmarkCount < 80)
        return {4, 7};
    // Here "more" counts as balanced: 100 bookmarks give 6 to 10 either way.
    if (bookmarkCount < 200)
        return granularity == Granularity::fewer ? std::pair{5, 8} : std::pair{6, 10};
    switch (granularity) {
    case Granularity::fewer:
        return {5, 8};
    case Granularity::balanced:
        return {8, 12};
    case Granularity::more:
        return {12, 18};
    }
    return {8, 12};
}

QString rawValue(EnginePreference preference)
{
    return nameOf(engineNames, preference);
}

std::optional<EnginePreference> enginePreferenceFromRawValue(QStringView text)
{
    return valueOf(engineNames, text);
}
