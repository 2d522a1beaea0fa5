#pragma once

#include "models/Bookmark.h"
#include "store/VisibleList.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

// What the selection bar and the broken-links bar say and which bookmarks their actions take,
// apart from any widget.
namespace BulkBarsPresenter {

// Open All is refused above this many selected bookmarks (the whole selection counts).
inline constexpr qsizetype openAllLimit = 20;

// "3 selected".
QString selectedText(qsizetype count);
bool openAllEnabled(qsizetype selectionCount);
// "Open all in your browser", or "Select 20 or fewer to open them all" above the limit.
QString openAllHelp(qsizetype selectionCount);

// The selected bookmarks the pane shows, in the pane's order (Copy Links and Share).
QList<Bookmark> visibleSelection(const VisibleList& visible, const QSet<QUuid>& selection);
QList<QUrl> sharedLinks(const QList<Bookmark>& visibleSelection);
// The selected bookmarks still in the library, in library order (Open All).
QList<Bookmark> openAllTargets(const QList<Bookmark>& library, const QSet<QUuid>& selection);
// The ids of all shown bookmarks (Select All).
QSet<QUuid> allIds(const VisibleList& visible);

// --- The broken-links bar ---
QString deleteAllTitle(qsizetype count); // "Delete All 3"
QString confirmTitle(qsizetype count);   // "Delete 3 broken bookmarks?"
QString confirmAction(qsizetype count);  // "Delete 3"
// Bookmarks whose recorded failure says the host may be on a work network only.
qsizetype workNetworkCount(const QList<Bookmark>& items);
QString confirmMessage(const QList<Bookmark>& items);
QSet<QUuid> ids(const QList<Bookmark>& items);

} // namespace BulkBarsPresenter
