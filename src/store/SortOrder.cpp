#include "store/SortOrder.h"

#include "models/Text.h"

#include <QCollator>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr std::array<std::pair<SortOrder, const char16_t*>, 5> names{{
    {SortOrder::imported, u"imported"},
    {SortOrder::name, u"name"},
    {SortOrder::newest, u"newest"},
    {SortOrder::mostOpened, u"mostOpened"},
    {SortOrder::site, u"site"},
}};

constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

qint64 timeKey(const std::optional<QDateTime>& date)
{
    return date && date->isValid() ? date->toMSecsSinceEpoch() : distantPast;
}

// Stable sort of positions 0..n−1 by precomputed keys.
template <typename Key, typename Before>
QList<qsizetype> sortByKeys(const std::vector<Key>& keys, Before before)
{
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
    });
    return QList<qsizetype>(order.begin(), order.end());
}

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

const std::array<SortOrder, 5>& allSortOrders()
{
    static constexpr std::array<SortOrder, 5> orders{SortOrder::imported, SortOrder::name, SortOrder::newest,
                                                     SortOrder::mostOpened, SortOrder::site};
    return orders;
}

QString title(SortOrder order)
{
    switch (order) {
    case SortOrder::imported:
        return QStringLiteral("As Imported");
    case SortOrder::name:
        return QStringLiteral("Name");
    case SortOrder::newest:
        return QStringLiteral("Newest First");
    case SortOrder::mostOpened:
        return QStringLiteral("Most Opened");
    case SortOrder::site:
        return QStringLiteral("Site");
    }
    return {};
}

QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks)
{
    const auto count = static_cast<size_t>(bookmarks.size());
    switch (order) {
    case SortOrder::imported:
        break;
    case SortOrder::name: {
        // Comparing collation keys is far cheaper than collating each pair.
        QCollator collator; // the default locale
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (const Bookmark& bookmark : bookmarks)
            keys.push_back(collator.sortKey(bookmark.displayTitle()));
        return sortByKeys(keys, [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    }
    case SortOrder::newest: {
        std::vector<qint64> keys;
        keys.reserve(count);
        for (const Bookmark& bookmark : bookmarks)
            keys.push_back(timeKey(bookmark.dateAdded));
        return sortByKeys(keys, [](qint64 a, qint64 b) { return a > b; });
    }
    case SortOrder::mostOpened: {
        std::vector<std::pair<qint64, qint64>> keys;
        keys.reserve(count);
        for (const Bookmark& bookmark : bookmarks)
            keys.emplace_back(bookmark.openCount, timeKey(bookmark.lastOpened));
        return sortByKeys(keys, [](const auto& a, const auto& b) { return a > b; });
    }
    case SortOrder::site: {
        std::vector<std::pair<QString, QString>> keys;
        keys.reserve(count);
        for (const Bookmark& bookmark : bookmarks)
            keys.emplace_back(Text::composed(bookmark.host()), Text::searchForm(bookmark.displayTitle()));
        return sortByKeys(keys, [](const auto& a, const auto& b) {
            const int host = Text::compareCodePoints(a.first, b.first);
            return host != 0 ? host < 0 : Text::compareCodePoints(a.second, b.second) < 0;
        });
    }
    }
    QList<qsizetype> same(bookmarks.size());
    std::iota(same.begin(), same.end(), qsizetype(0));
    return same;
}

QList<Bookmark> apply(SortOrder order, const QList<Bookmark>& bookmarks)
{
    if (order == SortOrder::imported || bookmarks.size() < 2)
        return bookmarks;
    const QList<qsizetype> positions = sortedPositions(order, bookmarks);
    QList<Bookmark> result;
    result.reserve(bookmarks.size());
    for (const qsizetype position : positions)
        result.append(bookmarks[position]);
    return result;
}
