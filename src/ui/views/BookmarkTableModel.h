#pragma once

#include "models/BookmarkCategory.h"
#include "store/Collation.h"
#include "store/VisibleList.h"

#include <QAbstractTableModel>
#include <QHash>

#include <functional>
#include <memory>

// The table's five columns over the pane's visible list, in a row order of its own (the column
// sort, or the list's order while searching). It holds positions into the list, never copies.
class BookmarkTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { title, site, category, tags, added, columnCount_ };
    enum Role {
        BookmarkIdRole = Qt::UserRole + 1,
        HostRole,
        FavoriteRole,
        CategoryColorRole,
        CategorySymbolRole
    };

    explicit BookmarkTableModel(QObject* parent = nullptr);

    // Where the Title and Site columns find the collation ranks of the list's library version (the
    // store's, made once per version); without one they collate the list themselves.
    using RankSource = std::function<std::shared_ptr<const TextRanks>(CollationKeys::Text)>;
    void setRankSource(RankSource source) { m_rankSource = std::move(source); }

    // Shows the list; `searching` keeps its order whatever the sort says.
    void setList(const VisibleList& list, const QList<BookmarkCategory>& categories, bool searching);
    void setSort(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    static bool isSortable(int column) { return column == title || column == site || column == added; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override { setSort(column, order); }

    const Bookmark& bookmarkAt(int row) const { return m_list.at(m_rows.at(row)); }
    // The rows as they stand, kept at the cost of a reference (shared until the model changes).
    struct Rows {
        VisibleList list;
        QList<qsizetype> order;
        qsizetype size() const { return order.size(); }
        QUuid idAt(qsizetype row) const { return list.at(order.at(row)).id; }
    };
    Rows rows() const { return {m_list, m_rows}; }
    // The row of a bookmark id, or -1.
    int rowOf(const QUuid& id) const;

    // The rows' positions in the list, in row order: a stable sort by the column's key. `ranks`
    // ranks the column's texts by library position; texts it does not know are collated here.
    static QList<qsizetype> order(const VisibleList& list, int column, Qt::SortOrder order, bool searching,
                                  const TextRanks* ranks = nullptr);
    // The cell texts.
    static QString tagsText(const Bookmark& bookmark);
    static QString addedText(const Bookmark& bookmark);

private:
    void arrange();
    QList<qsizetype> rowOrder() const;

    RankSource m_rankSource;
    VisibleList m_list;
    QHash<QUuid, BookmarkCategory> m_categories;
    QList<qsizetype> m_rows;
    mutable QHash<QUuid, int> m_rowOfId; // built on first lookup
    bool m_searching = false;
    int m_sortColumn = title;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
