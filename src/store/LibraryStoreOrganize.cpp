// What the store itself does around organizing runs: whether a run may start, stopping one, and
// the filing kept from before the last re-organize. The runs are in LibraryStoreOrganizeRuns.cpp.

#include "models/Dates.h"
#include "platform/core/Clock.h"
#include "store/LibraryStore.h"
#include "store/OrganizeRuns.h"

#include <QLocale>

void LibraryStore::organize()
{
    if (m_isOrganizing || m_bookmarks.isEmpty())
        return;
    m_organizeRuns->organize(*this);
}

void LibraryStore::sortUnsorted()
{
    if (m_isOrganizing)
        return;
    if (m_categories.isEmpty()) {
        organize();
        return;
    }
    m_organizeRuns->sortUnsorted(*this);
}

bool LibraryStore::organizesWithLanguageModel() const
{
    return m_organizeRuns->usesLanguageModel(*this);
}

void LibraryStore::cancelOrganize()
{
    if (m_organizeTask)
        m_organizeTask->cancel();
    ++m_organizeRun; // a cancelled run changes nothing afterwards
    m_clock = ProgressClock();
    const bool wasReorganizing = m_isReorganizing;
    setOrganizeTask(std::nullopt);
    setReorganizing(false);
    setOrganizing(false);

    if (wasReorganizing && m_previousArrangement) {
        applyArrangement(*m_previousArrangement);
        setPreviousArrangement(std::nullopt);
        scheduleSave();
        showToast(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Stopped. Your previous arrangement is back"));
    }
}

void LibraryStore::restorePreviousArrangement()
{
    if (m_isOrganizing || !m_previousArrangement)
        return;
    const Arrangement current = currentArrangement();
    const Arrangement restored = *m_previousArrangement;
    applyArrangement(restored);
    setPreviousArrangement(current);
    scheduleSave();

    showToast(QStringLiteral("arrow.uturn.backward"),
              QStringLiteral("Restored the arrangement from ") + Dates::abbreviatedDateTime(restored.savedAt, QLocale()),
              QStringLiteral("Switch Back"), [store = QPointer<LibraryStore>(this)] {
                  if (store)
                      store->restorePreviousArrangement();
              });
}

Arrangement LibraryStore::currentArrangement() const
{
    Arrangement arrangement;
    arrangement.categories = m_categories;
    QSet<QUuid> members;
    members.reserve(m_bookmarks.size());
    arrangement.placements.reserve(m_bookmarks.size());
    for (const Bookmark& bookmark : std::as_const(m_bookmarks)) {
        if (bookmark.categoryID)
            arrangement.placements.insert(bookmark.id, *bookmark.categoryID);
        if (bookmark.isManuallyPlaced)
            arrangement.manual.insert(bookmark.id);
        members.insert(bookmark.id);
    }
    arrangement.members = members;
    arrangement.lastOrganized = m_lastOrganized;
    arrangement.organizedBy = m_organizedBy;
    arrangement.savedAt = m_clockSource->now();
    return arrangement;
}

void LibraryStore::applyArrangement(const Arrangement& arrangement)
{
    QSet<QUuid> categoryIDs;
    for (const BookmarkCategory& category : arrangement.categories)
        categoryIDs.insert(category.id);

    setCategories(arrangement.categories);
    QList<Bookmark> bookmarks = m_bookmarks;
    for (Bookmark& bookmark : bookmarks) {
        const auto placed = arrangement.placements.constFind(bookmark.id);
        if (placed != arrangement.placements.cend()) {
            bookmark.categoryID = *placed;
            bookmark.isManuallyPlaced = arrangement.manual.contains(bookmark.id);
        } else if (arrangement.members && arrangement.members->contains(bookmark.id)) {
            // Unsorted at the time; one kept in Unsorted by hand keeps that mark.
            bookmark.categoryID.reset();
            bookmark.isManuallyPlaced = arrangement.manual.contains(bookmark.id);
        } else if (bookmark.categoryID && !categoryIDs.contains(*bookmark.categoryID)) {
            bookmark.categoryID.reset(); // added since, into a category the arrangement lacks
        }
    }
    setBookmarks(bookmarks);
    setLastOrganized(arrangement.lastOrganized);
    setOrganizedBy(arrangement.organizedBy);
    if (m_selection && m_selection->kind() == SidebarItem::Kind::category
        && !categoryIDs.contains(m_selection->categoryID()))
        setSelection(SidebarItem::all());
}
