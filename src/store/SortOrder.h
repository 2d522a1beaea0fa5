#pragma once

#include "models/Bookmark.h"
#include "store/SearchRanker.h"

#include <QCollatorSortKey>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// The orders of the library list without a search; each is stored by its case name.
enum class SortOrder { imported, name, newest, mostOpened, site };

QString rawValue(SortOrder order);
// The order whose case name equals the text exactly; none for any other text.
std::optional<SortOrder> sortOrderFromRawValue(QStringView text);

// Every order, in the sequence the menus list them.
const std::array<SortOrder, 5>& allSortOrders();
// The label of the order in the menus.
QString title(SortOrder order);

// The collation keys of the display titles for the `name` order, in the default locale. Making a
// key costs far more than comparing two, so the store keeps them per library version and takes
// over the keys of titles that did not change.
class NameKeys {
public:
    NameKeys() = default;
    explicit NameKeys(const QList<Bookmark>& bookmarks) : NameKeys(bookmarks, NameKeys()) {}
    NameKeys(const QList<Bookmark>& bookmarks, NameKeys&& previous);

    // The key of `bookmark`, which stands at `position` in the list sorted; none when unknown.
    const QCollatorSortKey* find(const Bookmark& bookmark, qsizetype position) const;
    const QString& locale() const { return m_locale; }
    qsizetype reused() const { return m_reused; }

private:
    QString m_locale;
    std::vector<QCollatorSortKey> m_keys;
    struct Source { // what a key was made from
        QString title;
        QString url;
        bool taken = false; // moved into a newer set of keys
    };
    std::vector<Source> m_sources;
    std::vector<QUuid> m_ids;      // by position in the list the keys were made for
    std::vector<size_t> m_slots;
    QHash<QUuid, size_t> m_index;
    qsizetype m_reused = 0;
};

// Texts computed ahead that the orders may read instead of computing them again.
struct SortTexts {
    const SearchRanker::Records* records = nullptr; // host and lower-cased title for `site`
    const NameKeys* names = nullptr;                // collation keys for `name`
};

// The bookmarks in the order: a stable sort (bookmarks the order cannot tell apart keep their
// given order), or the list unchanged for `imported`. `name` compares display titles as people
// expect file names sorted (current locale, letter case ignored, "Item 2" before "Item 10");
// `site` compares host, then lower-cased title, by code point.
QList<Bookmark> apply(SortOrder order, const QList<Bookmark>& bookmarks, const SortTexts& texts = {});
// The same as positions in `bookmarks`.
QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks, const SortTexts& texts = {});
// The bookmarks at `among` (positions in `bookmarks`, in their given order) in the order, as
// positions in `bookmarks`; nothing is copied.
QList<qsizetype> sortedPositions(SortOrder order, const QList<Bookmark>& bookmarks, const QList<qsizetype>& among,
                                 const SortTexts& texts = {});
