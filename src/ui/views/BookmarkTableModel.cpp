/*
 * Shows a visible list as table rows through a permutation: m_rows gives, for each row, a position
 * in m_list, and cells are read through it on demand. A new list arrives by setList() as a model
 * reset, while setSort() rearranges the same list as a layout change. Both take the permutation
 * from rowOrder(), which passes any ready-made ranks to order(), and both clear the id lookup that
 * rowOf() fills again when next asked.
 */
#include "ui/views/BookmarkTableModel.h"

#include "ui/theme/BoundedText.h"
#include "ui/theme/Palette.h"

#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

BookmarkTableModel::BookmarkTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset invalidates persistent indexes, so a view loses its selection and current row here and
// has to restore them by bookmark id. The list and the search flag must be set before rowOrder(),
// which reads both.
void BookmarkTableModel::setList(const VisibleList& list, const QList<BookmarkCategory>& categories,
                                 bool searching)
{
    beginResetModel();
    m_list = list;
    m_categories.clear();
    for (const BookmarkCategory& category : categories)
        m_categories.insert(category.id, category);
    m_searching = searching;
    m_rows = rowOrder();
    m_rowOfId.clear();
    endResetModel();
}

void BookmarkTableModel::setSort(int column, Qt::SortOrder order)
{
    // Returning early spares the views a layout change that would move nothing. During a search a
    // new sort is still remembered, and takes effect once a list is set with searching off.
    if (!isSortable(column) || (column == m_sortColumn && order == m_sortOrder))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    arrange();
}

void BookmarkTableModel::arrange()
{
    // A new row order keeps the selection: persistent indexes follow their bookmarks.
    emit layoutAboutToBeChanged();
    // The ids must be collected before m_rows is replaced, because bookmarkAt() reads through it.
    // Afterwards the old row numbers would name other bookmarks.
    const QModelIndexList before = persistentIndexList();
    QList<QUuid> ids;
    for (const QModelIndex& index : before)
        ids.append(bookmarkAt(index.row()).id);
    m_rows = rowOrder();
    m_rowOfId.clear();
    QModelIndexList after;
    // The two lists must match entry by entry. The bookmarks themselves have not changed, so each
    // id is found again, and the column is kept.
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf(ids.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

QList<qsizetype> BookmarkTableModel::rowOrder() const
{
    // Held here until order() returns, since that gets only a raw pointer. No ranks are fetched
    // when they would go unused: in a search or for the Added column.
    std::shared_ptr<const TextRanks> ranks;
    if (m_rankSource && !m_searching && (m_sortColumn == title || m_sortColumn == site))
        ranks = m_rankSource(m_sortColumn == title ? CollationKeys::Text::displayTitle
                                                   : CollationKeys::Text::host);
    return order(m_list, m_sortColumn, m_sortOrder, m_searching, ranks.get());
}

QList<qsizetype> BookmarkTableModel::order(const VisibleList& list, int column, Qt::SortOrder sortOrder,
                                           bool searching, const TextRanks* ranks)
{
    // Starts as the list's own order, 0, 1, 2 and so on, which is also the answer for a search or
    // an unsortable column.
    QList<qsizetype> rows(list.size());
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    if (searching || !isSortable(column))
        return rows;
    const bool ascending = sortOrder == Qt::AscendingOrder;
    if (column == added) {
        // Undated bookmarks sort before every dated one.
        std::vector<qint64> keys(size_t(list.size()));
        for (qsizetype i = 0; i < list.size(); ++i) {
            const auto& date = list.at(i).dateAdded;
            keys[size_t(i)] = date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        }
        // Descending swaps the operands instead of reversing the result, so equal dates keep their
        // list order both ways. Keys 5, 7, 5 give rows 0, 2, 1 ascending and 1, 0, 2 descending.
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            return ascending ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
        });
        return rows;
    }
    // The title and the host collate as in the name order; the ranks come made when they can.
    std::vector<quint32> keys(size_t(list.size()));
    bool known = ranks != nullptr;
    // When the ranks cover this list's library as a whole, they are read straight from the array
    // by library position. Otherwise each bookmark is asked for singly in the next loop.
    const std::vector<quint32>* all = known ? ranks->ranksFor(list.library()) : nullptr;
    for (qsizetype i = 0; all && i < list.size(); ++i)
        keys[size_t(i)] = (*all)[size_t(list.libraryPosition(i))];
    for (qsizetype i = 0; known && !all && i < list.size(); ++i) {
        const std::optional<quint32> rank = ranks->rank(list.at(i), list.libraryPosition(i));
        // One text without a rank ends the loop and discards the ranks gathered so far: ranks from
        // different collations cannot be compared, so the whole list is then collated afresh.
        known = rank.has_value();
        keys[size_t(i)] = rank.value_or(0);
    }
    if (!known) {
        std::vector<QString> texts;
        texts.reserve(size_t(list.size()));
        for (const Bookmark& bookmark : list)
            texts.push_back(column == title ? bookmark.displayTitle() : bookmark.host());
        keys = NameCollation::ranks(texts);
    }
    // Each element is a list position, already in row order.
    const std::vector<quint32> sorted = stableOrderByRank(keys, !ascending);
    for (size_t i = 0; i < sorted.size(); ++i)
        rows[qsizetype(i)] = qsizetype(sorted[i]);
    return rows;
}

int BookmarkTableModel::rowOf(const QUuid& id) const
{
    // An empty map means not built yet. The second test keeps an empty table from trying to build
    // it at each lookup.
    if (m_rowOfId.isEmpty() && !m_rows.isEmpty()) {
        m_rowOfId.reserve(m_rows.size());
        for (qsizetype row = 0; row < m_rows.size(); ++row)
            m_rowOfId.insert(m_list.at(m_rows.at(row)).id, int(row));
    }
    return m_rowOfId.value(id, -1);
}

// Tags "work" and "qt" give "#work #qt"; a missing list gives an empty text.
QString BookmarkTableModel::tagsText(const Bookmark& bookmark)
{
    QStringList parts;
    for (const QString& tag : bookmark.tags.value_or(QStringList()))
        parts.append(QStringLiteral("#") + tag);
    return parts.join(QLatin1Char(' '));
}

QString BookmarkTableModel::addedText(const Bookmark& bookmark)
{
    if (!bookmark.dateAdded)
        return QStringLiteral("-");
    // Converted to local time before the date is taken, so the day is the user's: 23:30 UTC on May
    // 1 shows as May 2 at UTC+2.
    return QLocale().toString(bookmark.dateAdded->toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
}

int BookmarkTableModel::rowCount(const QModelIndex& parent) const
{
    // A table is flat, so a valid parent, which is a cell, has no rows below it.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BookmarkTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant BookmarkTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Bookmark& bookmark = bookmarkAt(index.row());
    // These roles describe the bookmark rather than a cell, so they answer the same from every
    // column.
    switch (role) {
    case BookmarkIdRole:
        return bookmark.id;
    case HostRole:
        return bookmark.host();
    case FavoriteRole:
        return bookmark.isFavorite;
    default:
        break;
    }
    // Null both for a bookmark without a category and for an id that is not among the categories
    // last set; the cell then stays empty.
    const auto category = [&]() -> const BookmarkCategory* {
        if (!bookmark.categoryID)
            return nullptr;
        const auto found = m_categories.constFind(*bookmark.categoryID);
        return found == m_categories.cend() ? nullptr : &*found;
    };
    // The cells paint their texts cut to their widths; a screen reader and a tooltip get a line.
    switch (index.column()) {
    case title:
        if (role == Qt::DisplayRole)
            return bookmark.displayTitle();
        if (role == Qt::AccessibleTextRole)
            return BoundedText::cut(bookmark.displayTitle());
        // The star after the title is painted; a screen reader says what it means.
        if (role == Qt::AccessibleDescriptionRole && bookmark.isFavorite)
            return QStringLiteral("Favorite");
        break;
    case site:
        if (role == Qt::DisplayRole)
            return bookmark.readableHost();
        if (role == Qt::AccessibleTextRole)
            return BoundedText::cut(bookmark.readableHost());
        break;
    // Qualified because the lambda above hides the enumerator of the same name.
    case Column::category:
        if (const BookmarkCategory* found = category()) {
            if (role == Qt::DisplayRole)
                return found->name;
            if (role == Qt::AccessibleTextRole)
                return BoundedText::cut(found->name);
            if (role == CategoryColorRole)
                return Palette::color(found->colorIndex);
            if (role == CategorySymbolRole)
                return found->symbol;
        }
        break;
    case tags:
        if (role == Qt::DisplayRole)
            return tagsText(bookmark);
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return BoundedText::cut(tagsText(bookmark));
        break;
    case added:
        if (role == Qt::DisplayRole)
            return addedText(bookmark);
        break;
    default:
        break;
    }
    return {};
}

QVariant BookmarkTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the titles must follow the order of the Column enum and number
    // columnCount_.
    static const char* const titles[] = {"Title", "Site", "Category", "Tags", "Added"};
    return section >= 0 && section < columnCount_ ? QString::fromLatin1(titles[section]) : QVariant();
}
