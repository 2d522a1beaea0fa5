/*
 * Works out the bars' texts and the bookmarks their actions take, from the arguments alone and
 * with no state kept. Selections arrive as unordered id sets, so the functions returning bookmarks
 * walk an ordered list and test each id against the set.
 */
#include "ui/views/BulkBarsPresenter.h"

namespace BulkBarsPresenter {

QString selectedText(qsizetype count)
{
    return QStringLiteral("%1 selected").arg(count);
}

bool openAllEnabled(qsizetype selectionCount)
{
    // The limit itself passes: 20 is enabled, 21 is not, and so is 0.
    return selectionCount <= openAllLimit;
}

QString openAllHelp(qsizetype selectionCount)
{
    // The 20 in this text is written out, so it has to change together with openAllLimit.
    return openAllEnabled(selectionCount) ? QStringLiteral("Open all in your browser")
                                          : QStringLiteral("Select 20 or fewer to open them all");
}

QList<Bookmark> visibleSelection(const VisibleList& visible, const QSet<QUuid>& selection)
{
    QList<Bookmark> result;
    if (selection.isEmpty())
        return result;
    // With A, B, C visible and C, A, X selected, the result is A, C: the pane's order, without the
    // hidden X.
    for (const Bookmark& bookmark : visible) {
        if (selection.contains(bookmark.id))
            result.append(bookmark);
    }
    return result;
}

QList<QUrl> sharedLinks(const QList<Bookmark>& visibleSelection)
{
    QList<QUrl> result;
    result.reserve(visibleSelection.size());
    for (const Bookmark& bookmark : visibleSelection)
        result.append(bookmark.url.toQUrl());
    return result;
}

QList<Bookmark> openAllTargets(const QList<Bookmark>& library, const QSet<QUuid>& selection)
{
    QList<Bookmark> result;
    // Unlike visibleSelection(), this keeps selected bookmarks that the pane currently hides; ids
    // no longer in the library drop out.
    for (const Bookmark& bookmark : library) {
        if (selection.contains(bookmark.id))
            result.append(bookmark);
    }
    return result;
}

QSet<QUuid> allIds(const VisibleList& visible)
{
    QSet<QUuid> result;
    result.reserve(visible.size());
    for (const Bookmark& bookmark : visible)
        result.insert(bookmark.id);
    return result;
}

QString deleteAllTitle(qsizetype count)
{
    return QStringLiteral("Delete All %1").arg(count);
}

QString confirmTitle(qsizetype count)
{
    return QStringLiteral("Delete %1 broken bookmarks?").arg(count);
}

QString confirmAction(qsizetype count)
{
    return QStringLiteral("Delete %1").arg(count);
}

qsizetype workNetworkCount(const QList<Bookmark>& items)
{
    qsizetype count = 0;
    for (const Bookmark& bookmark : items) {
        // Bookmarks without a check or a reason are passed over. The match is on the reason's
        // exact wording and case, so rewording that text elsewhere would bring the count to 0.
        if (bookmark.linkCheck && bookmark.linkCheck->reason &&
            bookmark.linkCheck->reason->contains(QStringLiteral("work network"), Qt::CaseSensitive))
            ++count;
    }
    return count;
}

QString confirmMessage(const QList<Bookmark>& items)
{
    const qsizetype count = workNetworkCount(items);
    if (count == 0)
        return QStringLiteral("You can undo right after.");
    // Two such bookmarks among five give "2 of them may only work…".
    return QStringLiteral("%1 of them may only work on a company network. You can undo right after.")
        .arg(count);
}

QSet<QUuid> ids(const QList<Bookmark>& items)
{
    QSet<QUuid> result;
    for (const Bookmark& bookmark : items)
        result.insert(bookmark.id);
    return result;
}

} // namespace BulkBarsPresenter
