#pragma once

#include "store/VisibleList.h"

#include <QAbstractListModel>

// The visible bookmarks as a list model; rows index the shared visible list, nothing is copied.
class BookmarkGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, UrlRole };
    using QAbstractListModel::QAbstractListModel;

    void setList(VisibleList list);
    const VisibleList& list() const { return m_list; }
    const Bookmark& bookmark(int row) const { return m_list.at(row); }
    // The row of the bookmark with that id; none when it is not shown. Searches from the start.
    std::optional<int> row(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    VisibleList m_list;
};
