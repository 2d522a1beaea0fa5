/*
 * Holds the visible bookmarks as a flat list and answers questions about them by role, from titles
 * and addresses to the text a screen reader speaks. A different list replaces the old one whole,
 * through a model reset. Dragged cards are packed as links and as plain text.
 */
#include "ui/views/BookmarkGridModel.h"

#include "ui/theme/BoundedText.h"
#include "ui/views/CollectionPresenter.h"

#include <QMimeData>
#include <QUrl>

void BookmarkGridModel::setList(VisibleList list)
{
    // The same bookmarks of the same library version in the same order: nothing to show anew.
    if (list.isSamePick(m_list)) {
        m_list = std::move(list);
        return;
    }
    // The list may change only between these two calls: the reset tells listeners to drop what
    // they hold by row, the accessible cards among them.
    beginResetModel();
    m_list = std::move(list);
    endResetModel();
}

// Scans from the front, so the cost grows with the list, and an id that is not shown costs a full
// pass.
std::optional<int> BookmarkGridModel::row(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).id == id)
            return int(i);
    }
    return std::nullopt;
}

int BookmarkGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant BookmarkGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    const Bookmark& bookmark = m_list.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return bookmark.displayTitle();
    case Qt::ToolTipRole:
        // Shortened for showing; UrlRole gives the whole address.
        return BoundedText::cut(bookmark.url.absoluteString());
    case UrlRole:
        return bookmark.url.absoluteString();
    case IdRole:
        return bookmark.id;
    case Qt::AccessibleTextRole:
        return CollectionPresenter::cardAccessibleLabel(bookmark);
    case Qt::AccessibleDescriptionRole:
        return CollectionPresenter::cardAccessibleHint();
    default:
        return {};
    }
}

Qt::ItemFlags BookmarkGridModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled;
}

QStringList BookmarkGridModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("text/plain")};
}

// The caller owns the result. Rows are read unchecked, so the indexes must belong to the current
// list.
QMimeData* BookmarkGridModel::mimeData(const QModelIndexList& indexes) const
{
    QList<QUrl> urls;
    QStringList texts;
    for (const QModelIndex& index : indexes) {
        const QString text = m_list.at(index.row()).url.absoluteString();
        urls.append(QUrl(text));
        texts.append(text);
    }
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    mime->setText(texts.join(QLatin1Char('\n')));
    return mime;
}
