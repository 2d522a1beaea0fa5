#pragma once

#include "store/SidebarItem.h"

#include <QStandardItemModel>

class LibraryStore;

// The sidebar's rows: library rows at the top level, then the Categories, Tags and Browsers
// headers with their rows as children. Each row carries its SidebarItem; category rows reorder by
// dragging, and category and tag rows take dropped web addresses.
class SidebarModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum class RowKind { library, linkCheck, header, category, tag, browser };
    enum Role {
        KindRole = Qt::UserRole + 1,
        ItemIndexRole, // position in items()
        SymbolRole,
        TintRole,
        CountRole,
        HeaderKeyRole, // "categories", "tags", "browsers"
        ColorIndexRole,
    };
    static inline const QString categoryMimeType = QStringLiteral("application/x-tidewell-category-rows");

    explicit SidebarModel(LibraryStore& store, QObject* parent = nullptr);

    // Builds the rows afresh from the store.
    void rebuild();
    const QList<SidebarItem>& items() const { return m_items; }
    std::optional<SidebarItem> itemAt(const QModelIndex& index) const;
    QModelIndex indexOf(const SidebarItem& item) const;
    QModelIndex header(const QString& key) const;
    // The row that stands for a running link check; invalid when none runs.
    QModelIndex linkCheckRow() const;

    // Drops of addresses onto a category or tag row; false when refused.
    bool dropURLs(const QList<QUrl>& urls, const SidebarItem& target);

    Qt::DropActions supportedDropActions() const override
    {
        return Qt::MoveAction | Qt::CopyAction | Qt::LinkAction;
    }
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    QStandardItem* makeRow(const QString& title, const QString& symbol, int tint, qsizetype count,
                           RowKind kind, const std::optional<SidebarItem>& item);

    LibraryStore& m_store;
    QList<SidebarItem> m_items;
};
