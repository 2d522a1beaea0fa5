/*
 * Turns the store's categories, tags, browsers and counts into a two-level tree of rows, and turns
 * drops on those rows back into store changes. Each selectable row keeps a position in m_items,
 * which links a row to its SidebarItem in both directions, so rows and list must be rebuilt
 * together. A drop first passes canDropMimeData(), then either reorders categories or goes through
 * dropURLs() to file bookmarks under a category or tag. The rows themselves aren't edited by a
 * drop; they change when rebuild() runs.
 */
#include "ui/library/SidebarModel.h"

#include "store/LibraryStore.h"
#include "ui/library/SidebarPresenter.h"
#include "ui/theme/BoundedText.h"

#include <QMimeData>

using namespace SidebarPresenter;

// Connects to no store signal: the rows stay as built here until someone calls rebuild().
SidebarModel::SidebarModel(LibraryStore& store, QObject* parent) : QStandardItemModel(parent), m_store(store)
{
    rebuild();
}

// The returned row belongs to no model yet; the caller must append it to the model or to a header,
// which then owns it. Its item, if it has one, is already in m_items by then.
QStandardItem* SidebarModel::makeRow(const QString& title, const QString& symbol, int tint, qsizetype count,
                                     RowKind kind, const std::optional<SidebarItem>& item)
{
    auto* row = new QStandardItem(title);
    row->setEditable(false);
    // The row paints its title cut to its width; a screen reader hears a line of it.
    row->setData(BoundedText::cut(title), Qt::AccessibleTextRole);
    row->setData(int(kind), KindRole);
    row->setData(symbol, SymbolRole);
    row->setData(tint, TintRole);
    row->setData(qint64(count), CountRole);
    // The count is painted beside the title: a screen reader hears it as the row's description.
    if (kind != RowKind::linkCheck)
        row->setData(countText(count), Qt::AccessibleDescriptionRole);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (item) {
        // The size is read before the append, so it is the position the item is about to take:
        // with four items in the list the row stores 4. Swapping the two lines would make each row
        // point at its successor.
        row->setData(int(m_items.size()), ItemIndexRole);
        m_items.append(*item);
        flags |= Qt::ItemIsSelectable;
    }
    // Categories can be dragged to reorder them and take drops of addresses; tags only take drops.
    if (kind == RowKind::category)
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (kind == RowKind::tag)
        flags |= Qt::ItemIsDropEnabled;
    row->setFlags(flags);
    if (kind == RowKind::category || kind == RowKind::tag)
        row->setToolTip(QString());
    return row;
}

// Clearing resets the model, so indexes held from before are invalid afterwards. To find a row
// again, keep its SidebarItem and pass it to indexOf().
void SidebarModel::rebuild()
{
    clear();
    m_items.clear();
    // Fetched once, so that the counts on all rows come from the same reading of the store.
    const auto counts = m_store.allCounts();
    for (const LibraryRow& row :
         libraryRows(counts, !m_store.categories().isEmpty(), m_store.isCheckingLinks()))
        appendRow(makeRow(row.title, row.symbol, int(row.tint), row.count,
                          row.item ? RowKind::library : RowKind::linkCheck, row.item));

    auto header = [this](const QString& title, const QString& key) {
        auto* item = new QStandardItem(title);
        item->setData(int(RowKind::header), KindRole);
        item->setData(key, HeaderKeyRole);
        // A drop between two category rows has this header as its parent, so the header must
        // accept drops for reordering to work.
        item->setFlags(key == QLatin1String("categories") ? Qt::ItemIsEnabled | Qt::ItemIsDropEnabled
                                                          : Qt::ItemIsEnabled);
        appendRow(item);
        return item;
    };
    // This header is added even when there are no categories, unlike the Tags and Browsers
    // headers, which depend on the presenter.
    QStandardItem* categories = header(QStringLiteral("Categories"), QStringLiteral("categories"));
    for (const BookmarkCategory& category : m_store.categories()) {
        const SidebarItem item = SidebarItem::category(category.id);
        QStandardItem* row = makeRow(category.name, category.symbol, int(Tint::palette),
                                     countOf(counts, item), RowKind::category, item);
        row->setData(qint64(category.colorIndex), ColorIndexRole);
        // Tips take rich text when it looks like markup; the description is shown as typed.
        if (!category.summary.isEmpty())
            row->setToolTip(QStringLiteral("<qt>") + BoundedText::cut(category.summary).toHtmlEscaped() +
                            QStringLiteral("</qt>"));
        categories->appendRow(row);
    }
    const QStringList tags = m_store.allTags();
    if (showsTags(tags)) {
        QStandardItem* section = header(QStringLiteral("Tags"), QStringLiteral("tags"));
        for (const QString& tag : tags) {
            const SidebarItem item = SidebarItem::tag(tag);
            section->appendRow(makeRow(tagTitle(tag), QStringLiteral("tag"), int(Tint::accent),
                                       countOf(counts, item), RowKind::tag, item));
        }
    }
    const QList<BrowserKind> sources = m_store.sourcesInLibrary();
    if (showsBrowsers(sources)) {
        QStandardItem* section = header(QStringLiteral("Browsers"), QStringLiteral("browsers"));
        for (const BrowserKind& kind : sources) {
            const SidebarItem item = SidebarItem::source(kind);
            QStandardItem* row = makeRow(kind.displayName(), kind.symbol(), int(Tint::accent),
                                         countOf(counts, item), RowKind::browser, item);
            // On a browser row this role holds the browser's id instead of a section key, so the
            // role alone doesn't mark a row as a header; KindRole has to be checked too.
            row->setData(kind.id(), HeaderKeyRole);
            section->appendRow(row);
        }
    }
}

// Gives nothing for an invalid index and for rows without an item, such as headers and the
// link-check row.
std::optional<SidebarItem> SidebarModel::itemAt(const QModelIndex& index) const
{
    const QVariant position = index.data(ItemIndexRole);
    if (!index.isValid() || !position.isValid() || position.toInt() < 0 || position.toInt() >= m_items.size())
        return std::nullopt;
    return m_items.at(position.toInt());
}

QModelIndex SidebarModel::indexOf(const SidebarItem& item) const
{
    const qsizetype position = m_items.indexOf(item);
    if (position < 0)
        return {};
    // Rows are found by their stored position, not by comparing items again. The search has to be
    // recursive, because category, tag and browser rows are children of their headers.
    const QModelIndexList found =
        match(index(0, 0), ItemIndexRole, int(position), 1, Qt::MatchExactly | Qt::MatchRecursive);
    // An empty result yields an invalid index here instead of failing.
    return found.value(0);
}

QModelIndex SidebarModel::linkCheckRow() const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (RowKind(index(row, 0).data(KindRole).toInt()) == RowKind::linkCheck)
            return index(row, 0);
    }
    return {};
}

QModelIndex SidebarModel::header(const QString& key) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (index(row, 0).data(HeaderKeyRole).toString() == key &&
            index(row, 0).data(KindRole).toInt() == int(RowKind::header))
            return index(row, 0);
    return {};
}

bool SidebarModel::dropURLs(const QList<QUrl>& urls, const SidebarItem& target)
{
    // The selection is read here, before it may be cleared below, so the ids to file are settled
    // first.
    const auto drop = resolveDrop(m_store.bookmarks(), urls, m_store.selectedBookmarks());
    if (!drop)
        return false;
    if (drop->clearsSelection)
        m_store.setSelectedBookmarks({});
    if (target.kind() == SidebarItem::Kind::category)
        m_store.move(drop->ids, target.categoryID());
    else if (target.kind() == SidebarItem::Kind::tag)
        m_store.addTags({target.tagText()}, QSet<QUuid>(drop->ids.begin(), drop->ids.end()));
    else
        return false;
    return true;
}

// The first type is the one QMimeData reads as URLs, the second is the private one for reordering
// categories.
QStringList SidebarModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), categoryMimeType};
}

// Other kinds of rows are skipped, and with none left the null result keeps the view from starting
// a drag. Row numbers count within the Categories header, so they equal positions in the store's
// list: the first and third categories give "0,2". The caller owns the returned data.
QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList rows;
    for (const QModelIndex& index : indexes)
        if (index.data(KindRole).toInt() == int(RowKind::category))
            rows.append(QString::number(index.row()));
    if (rows.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(categoryMimeType, rows.join(u',').toUtf8());
    return data;
}

// Qt passes row -1 for a drop onto the parent itself and 0 or more for a gap between its children.
// Categories need a gap under their header, addresses need a row to land on, so the two tests on
// row are opposites.
bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                   const QModelIndex& parent) const
{
    if (!data)
        return false;
    const auto kind = RowKind(parent.data(KindRole).toInt());
    // Tested first, so data that carries both formats counts as a reorder.
    if (data->hasFormat(categoryMimeType))
        return parent.isValid() && kind == RowKind::header &&
               parent.data(HeaderKeyRole).toString() == QLatin1String("categories") && row >= 0;
    if (data->hasUrls())
        return parent.isValid() && row < 0 && (kind == RowKind::category || kind == RowKind::tag);
    return false;
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    if (data->hasFormat(categoryMimeType)) {
        QSet<qsizetype> positions;
        // Undoes the join in mimeData(). With categories A, B and C, dragging A below C brings
        // position 0 and row 3, although A ends up at position 2.
        for (const QByteArray& part : data->data(categoryMimeType).split(','))
            positions.insert(part.toLongLong());
        // Positions and destination both count from before the move, as the store expects. The move
        // waits for the drop event to end: it rebuilds every row, and the view must not remove the
        // dragged originals itself (hence false).
        QMetaObject::invokeMethod(
            this, [this, positions, row] { m_store.moveCategories(positions, row); }, Qt::QueuedConnection);
        return false;
    }
    // The row under the pointer is the parent here, and its item is the target of the drop.
    const auto target = itemAt(parent);
    return target && dropURLs(data->urls(), *target);
}
