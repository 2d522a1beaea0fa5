/*
 * Sorts positions rather than bookmarks: each order derives one key per entry of `among`, sorts
 * the indices of those keys and maps them back to positions in `bookmarks`. `apply` is the
 * outermost step and copies bookmarks only after the positions are known. Ranks and texts computed
 * ahead are read where they cover the bookmarks; otherwise the same kind of key is computed here.
 * Entries that tie keep their place in `among`, whichever path made the keys.
 */
#include "store/SortOrder.h"

#include "models/Text.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace {

// The stored spelling of each order. `rawValue` and `sortOrderFromRawValue` both read this table,
// so they stay inverse to each other; changing a spelling makes texts stored with the old one
// unreadable.
constexpr std::array<std::pair<SortOrder, const char16_t*>, 5> names{{
    {SortOrder::imported, u"imported"},
    {SortOrder::name, u"name"},
    {SortOrder::newest, u"newest"},
    {SortOrder::mostOpened, u"mostOpened"},
    {SortOrder::site, u"site"},
}};

// The smallest key there is: both orders that use it sort descending, so bookmarks without a date
// come last.
constexpr qint64 distantPast = std::numeric_limits<qint64>::min();

// An absent date and an invalid one get the same key, so such bookmarks tie and keep their given
// order.
qint64 timeKey(const std::optional<QDateTime>& date)
{
    return date && date->isValid() ? date->toMSecsSinceEpoch() : distantPast;
}

// Stable sort by precomputed keys, one per entry of `among`; the answer holds entries of `among`.
template <typename Key, typename Before>
QList<qsizetype> sortByKeys(const QList<qsizetype>& among, const std::vector<Key>& keys, Before before)
{
    // Sorts indices into `keys`, not the positions themselves. With `among` {7, 2, 5}, keys {10,
    // 30, 20} and a descending comparison, `order` becomes {1, 2, 0} and the answer {2, 5, 7}.
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return before(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
    });
    QList<qsizetype> result;
    result.reserve(among.size());
    for (const qsizetype i : order)
        result.append(among[i]);
    return result;
}

// By host, then lower-cased title, both in code-point order. The hosts are few, so each is ranked
// once and most comparisons are of two integers.
QList<qsizetype> sortedBySite(const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                              const SearchRanker::Records* records)
{
    const auto count = static_cast<size_t>(among.size());
    // The views in `hosts` and `titles` point either into these strings or into the records, so
    // both must outlive the sort.
    std::vector<QString> made; // texts computed here when there is no record
    std::vector<QStringView> hosts(count), titles(count);
    // An entry without a record keeps `noHost`, which turns `numbered` off below.
    std::vector<quint32> hostIDs(count, SearchRanker::Records::noHost);
    // One entry without a number is enough to rank all hosts by text instead, because a number and
    // a text cannot be compared.
    bool numbered = records != nullptr;                            // every host numbered by the records
    const bool ownList = records && records->builtFrom(bookmarks); // no bookmark needs reading
    for (size_t i = 0; i < count; ++i) {
        const qsizetype position = among[static_cast<qsizetype>(i)];
        const Bookmark& bookmark = bookmarks[position];
        qsizetype record = SearchRanker::Records::noRecord;
        if (records)
            record = ownList ? records->recordAt(position) : records->recordOf(bookmark, position);
        if (record != SearchRanker::Records::noRecord) {
            // The record's texts are views into its index; most keys come from its numbers.
            hostIDs[i] = records->hostID(record);
            hosts[i] = records->host(record);
            titles[i] = records->title(record);
        } else {
            // Two strings are added per entry at most, so 2 * count is enough and the vector does
            // not grow again.
            if (made.empty())
                made.reserve(2 * count); // views into `made` must not move: reserve once
            made.push_back(Text::composed(bookmark.host()));
            hosts[i] = made.back();
            made.push_back(Text::searchForm(bookmark.displayTitle()));
            titles[i] = made.back();
        }
        numbered = numbered && hostIDs[i] != SearchRanker::Records::noHost;
    }

    // Each distinct host is ranked once.
    std::vector<quint32> rankOf(count);
    // `numbered` can be true only with records present, so they may be dereferenced in this
    // branch.
    if (numbered) {
        // Indexed by host number, with `noHost` meaning not seen yet. For host numbers {4, 1, 4},
        // `distinct` is {4, 1}; if the name of 1 sorts before that of 4, the ranks are 0 for 1 and
        // 1 for 4, and `rankOf` becomes {1, 0, 1}.
        std::vector<quint32> rankByID(static_cast<size_t>(records->hosts().size()),
                                      SearchRanker::Records::noHost);
        std::vector<quint32> distinct;
        for (quint32 id : hostIDs)
            if (rankByID[id] == SearchRanker::Records::noHost) {
                // Only marks the number as seen, so it enters `distinct` once; the real rank is
                // written after the sort.
                rankByID[id] = 0;
                distinct.push_back(id);
            }
        const QStringList& names = records->hosts();
        std::sort(distinct.begin(), distinct.end(),
                  [&](quint32 a, quint32 b) { return Text::compareCodePoints(names[a], names[b]) < 0; });
        for (size_t rank = 0; rank < distinct.size(); ++rank)
            rankByID[distinct[rank]] = static_cast<quint32>(rank);
        for (size_t i = 0; i < count; ++i)
            rankOf[i] = rankByID[hostIDs[i]];
    } else {
        // Equal host texts fall together as one key, whether they came from a record or were made
        // here.
        QHash<QStringView, quint32> hostRanks;
        for (QStringView host : hosts)
            hostRanks.insert(host, 0);
        std::vector<QStringView> distinct;
        distinct.reserve(static_cast<size_t>(hostRanks.size()));
        for (auto it = hostRanks.cbegin(); it != hostRanks.cend(); ++it)
            distinct.push_back(it.key());
        std::sort(distinct.begin(), distinct.end(),
                  [](QStringView a, QStringView b) { return Text::compareCodePoints(a, b) < 0; });
        for (size_t rank = 0; rank < distinct.size(); ++rank)
            hostRanks[distinct[rank]] = static_cast<quint32>(rank);
        for (size_t i = 0; i < count; ++i)
            rankOf[i] = hostRanks.value(hosts[i]);
    }

    // Placed by host first (a counting sort over the few host ranks), then sorted by title within
    // each host: by the first units of the titles, packed four to a number, one number at a time
    // where they tie; titles that agree that far are compared on from there. Ties keep their place
    // in `among`.
    constexpr size_t parts = 8; // the first 32 units
    constexpr qsizetype packed = 4 * parts;
    std::vector<std::array<quint64, parts>> prefixes(count);
    // Part 0 covers units 0 to 3 of a title, part 1 units 4 to 7, and so on up to unit 31.
    for (size_t i = 0; i < count; ++i)
        for (size_t part = 0; part < parts; ++part)
            prefixes[i][part] = Text::codePointPrefix(titles[i], static_cast<qsizetype>(part) * 4);
    auto title = [&](quint32 i) { return titles[i]; };
    struct Entry {
        quint64 key;
        quint32 index; // in `among`
    };
    // After the sums, `start[r]` is where rank r begins and `start[r + 1]` where it ends. For
    // `rankOf` {1, 0, 1} the counts {0, 1, 2, 0} become {0, 1, 3, 3}: rank 0 fills slot 0, rank 1
    // slots 1 and 2. There are at most `count` ranks, so count + 1 slots suffice.
    std::vector<size_t> start(count + 1, 0);
    for (size_t i = 0; i < count; ++i)
        ++start[rankOf[i] + 1];
    for (size_t rank = 1; rank < start.size(); ++rank)
        start[rank] += start[rank - 1];
    // The write position of each rank, kept apart because `start` is still needed for the bounds
    // of the title sorts.
    std::vector<size_t> next(start.cbegin(), start.cend() - 1);
    std::vector<Entry> entries(count);
    for (size_t i = 0; i < count; ++i)
        entries[next[rankOf[i]]++].index = static_cast<quint32>(i);

    // Sorts one host's entries by one packed number and calls itself for each run that ties, at
    // most `parts` levels deep before the final comparison. The lambda receives itself as `self`
    // because it cannot name itself.
    auto sortLevel = [&](auto& self, Entry* first, Entry* last, size_t part) -> void {
        if (part == parts) { // the packed units agree
            std::sort(first, last, [&](const Entry& x, const Entry& y) {
                const QStringView a = title(x.index), b = title(y.index);
                // Lengths are capped at 33. Titles of 5 and 7 units, or of 32 and 40, are settled
                // here with the shorter first; titles of 40 and 50 units both count as 33 and are
                // compared from unit 32 on.
                const qsizetype la = std::min(a.size(), packed + 1), lb = std::min(b.size(), packed + 1);
                if (la != lb)
                    return la < lb;
                if (la > packed) {
                    const int order = Text::compareCodePoints(a.sliced(packed), b.sliced(packed));
                    if (order != 0)
                        return order < 0;
                }
                // `std::sort` is not stable, so the index in `among` decides between equal titles.
                // They all get this far, since they tie on every packed number.
                return x.index < y.index;
            });
            return;
        }
        // The key is loaded anew at each level, so an entry holds one number at a time and stays
        // small to move.
        for (Entry* e = first; e != last; ++e)
            e->key = prefixes[e->index][part];
        std::sort(first, last, [](const Entry& x, const Entry& y) { return x.key < y.key; });
        for (Entry* run = first; run != last;) {
            Entry* end = run + 1;
            while (end != last && end->key == run->key)
                ++end;
            if (end - run > 1)
                self(self, run, end, part + 1);
            run = end;
        }
    };
    // Ranks are dense from 0, so the first one starting at `count` ends the used ranks. With {0,
    // 1, 3, 3} the loop stops at rank 2.
    for (size_t rank = 0; rank + 1 < start.size() && start[rank] < count; ++rank)
        if (start[rank + 1] - start[rank] > 1)
            sortLevel(sortLevel, entries.data() + start[rank], entries.data() + start[rank + 1], 0);

    QList<qsizetype> result;
    result.reserve(among.size());
    for (const Entry& entry : entries)
        result.append(among[entry.index]);
    return result;
}

} // namespace

// A value that is not in the table gives a null string.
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

// The array is static, so the reference stays valid. A new order also needs an entry in `names`, a
// label in `title` and a case in `sortedPositions`.
const std::array<SortOrder, 5>& allSortOrders()
{
    static constexpr std::array<SortOrder, 5> orders{SortOrder::imported, SortOrder::name, SortOrder::newest,
                                                     SortOrder::mostOpened, SortOrder::site};
    return orders;
}

QString title(SortOrder order)
{
    // Without a default case, the compiler can warn when an order has no label.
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

// Ranks the whole list by passing every position, in ascending order, to the overload below.
QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks, const SortTexts& texts)
{
    QList<qsizetype> all(bookmarks.size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    return sortedPositions(order, bookmarks, all, texts);
}

QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks,
                                 const QList<qsizetype>& among, const SortTexts& texts)
{
    const auto count = static_cast<size_t>(among.size());
    switch (order) {
    case SortOrder::imported:
        // The given order is the answer, so `among` is returned as it came.
        break;
    case SortOrder::name: {
        // Ranks made once per library version; texts they do not cover are collated here.
        std::vector<quint32> ranks(count);
        // Ranks are usable only if they were made for the current default locale, since another
        // language may sort the same titles differently.
        bool known = texts.names && texts.names->locale() == QLocale().name();
        const std::vector<quint32>* all = known ? texts.names->ranksFor(bookmarks) : nullptr;
        // The full table is indexed by position in `bookmarks`, while `ranks` is indexed by place
        // in `among`.
        for (size_t i = 0; all && i < count; ++i)
            ranks[i] = (*all)[static_cast<size_t>(among[static_cast<qsizetype>(i)])];
        // Without a full table each bookmark is looked up singly; the first one without a rank
        // ends the loop and sends all of them to the collation below.
        for (size_t i = 0; known && !all && i < count; ++i) {
            const qsizetype position = among[static_cast<qsizetype>(i)];
            const std::optional<quint32> rank = texts.names->rank(bookmarks[position], position);
            known = rank.has_value();
            ranks[i] = rank.value_or(0);
        }
        // Ranks are made again for every title, not just the missing ones: a rank has meaning only
        // against others from the same run.
        if (!known) {
            std::vector<QString> titles;
            titles.reserve(count);
            for (const qsizetype position : among)
                titles.push_back(bookmarks[position].displayTitle());
            ranks = NameCollation::ranks(titles);
        }
        QList<qsizetype> result;
        result.reserve(among.size());
        for (const quint32 i : stableOrderByRank(ranks))
            result.append(among[i]);
        return result;
    }
    case SortOrder::newest: {
        std::vector<qint64> keys;
        keys.reserve(count);
        for (const qsizetype position : among)
            keys.push_back(timeKey(bookmarks[position].dateAdded));
        return sortByKeys(among, keys, [](qint64 a, qint64 b) { return a > b; });
    }
    // Pairs compare by open count first, then by last opening. Of (3, no date), (5, early) and (3,
    // late), the order is (5, early), (3, late), (3, no date).
    case SortOrder::mostOpened: {
        std::vector<std::pair<qint64, qint64>> keys;
        keys.reserve(count);
        for (const qsizetype position : among)
            keys.emplace_back(bookmarks[position].openCount, timeKey(bookmarks[position].lastOpened));
        return sortByKeys(among, keys, [](const auto& a, const auto& b) { return a > b; });
    }
    case SortOrder::site:
        return sortedBySite(bookmarks, among, texts.records);
    }
    return among;
}

QList<Bookmark> apply(SortOrder order, const QList<Bookmark>& bookmarks, const SortTexts& texts)
{
    // Nothing can move in these cases, so the list is returned without working out positions.
    if (order == SortOrder::imported || bookmarks.size() < 2)
        return bookmarks;
    const QList<qsizetype> positions = sortedPositions(order, bookmarks, texts);
    QList<Bookmark> result;
    result.reserve(bookmarks.size());
    for (const qsizetype position : positions)
        result.append(bookmarks[position]);
    return result;
}
