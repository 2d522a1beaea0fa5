#pragma once

#include "models/Bookmark.h"
#include "store/Collation.h"
#include "store/SearchRanker.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// The orders of the library list without a search; each is stored by its case name.
enum class SortOrder { imported, name, newest, mostOpened, site };

QString rawValue(SortOrder order);
// The order whose case name equals the text exactly; none for any other text.
std::optional<SortOrder> sortOrderFromRawValue(QStringView text);

// Every order, in the sequence the menus list them.
const std::array<SortOrder, 5>& allSortOrders();
// The label of the order in the menus.
QString title(SortOrder order);

// Texts computed ahead that the orders may read instead of computing them again.
struct SortTexts {
    const SearchRanker::Records* records = nullptr; // host and lower-cased title for `site`
    const CollationKeys* names = nullptr;           // collation ranks for `name`
};

// The bookmarks in the order: a stable sort (bookmarks the order cannot tell apart keep their
// given order), or the list unchanged for `imported`. `name` compares display titles as people
// expect file names sorted (current locale, letter case ignored, "Item 2" before "Item 10");
// `site` compares host, then lower-cased title, by code point.
QList<Bookmark> apply(SortOrder order, const QList<Bookmark>& bookmarks, const SortTexts& texts = {});
// The same as positions in `bookmarks`.
QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks,
                                 const SortTexts& texts = {});
// The bookmarks at `among` (positions in `bookmarks`, in their given order) in the order, as
// positions in `bookmarks`; nothing is copied.
QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks,
                                 const QList<qsizetype>& among, const SortTexts& texts = {});
