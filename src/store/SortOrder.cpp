#include "store/SortOrder.h"

#include <array>

namespace {

constexpr std::array<std::pair<SortOrder, const char16_t*>, 5> names{{
    {SortOrder::imported, u"imported"},
    {SortOrder::name, u"name"},
    {SortOrder::newest, u"newest"},
    {SortOrder::mostOpened, u"mostOpened"},
    {SortOrder::site, u"site"},
}};

} // namespace

QString rawValue(SortOrder order)
{
    for (const auto& [value, name] : names)
        if (value == order)
            return QString::fromUtf16(name);
    return {};
}

std::optional<SortOrder> sortOrderFromRawValue(QStringView text)
{
    for (const auto& [value, name] : names)
        if (text == QStringView(name))
            return value;
    return std::nullopt;
}
