// What the store itself does around organizing runs: whether a run may start, stopping one, the
// filing kept from before the last re-organize, the items a run works on, and applying what a run
// found to the library. The runs themselves are in OrganizeRunState.cpp.

#include "ai/PlatformHosts.h"
#include "models/Dates.h"
#include "models/Text.h"
#include "platform/core/Clock.h"
#include "platform/core/Settings.h"
#include "store/LibraryStore.h"
#include "store/OrganizeRuns.h"
#include "store/SymbolPicker.h"

#include <QLocale>

namespace {

// Expects the name already in lower case, as every entry of the set is; "Favorites" passed as it
// stands would not match.
bool isGenericFolder(const QString& lowered)
{
    static const QSet<QString> generic = {
        QStringLiteral("bookmarks bar"),    QStringLiteral("other bookmarks"),
        QStringLiteral("mobile bookmarks"), QStringLiteral("favorites"),
        QStringLiteral("bookmarks menu"),   QStringLiteral("bookmarks toolbar"),
        QStringLiteral("imported"),         QStringLiteral("reading list"),
        QStringLiteral("favourites bar"),   QStringLiteral("favorites bar"),
    };
    // The prefix test catches names that go on after the fixed words: "imported from old laptop"
    // is generic although the set holds just "imported".
    return generic.contains(lowered) || lowered.startsWith(QStringLiteral("imported from"));
}

// Maps lower-case names to ids, so that a name assigned as "Cooking" finds a category called
// "cooking". When two categories differ in case alone, the earlier one in the list gets the
// bookmarks.
QHash<QString, QUuid> lookupByName(const QList<BookmarkCategory>& categories)
{
    QHash<QString, QUuid> lookup;
    for (const BookmarkCategory& category : categories) {
        const QString key = category.name.toLower();
        // insert() would replace an existing entry and let the last category of a name win; the
        // check keeps the first.
        if (!lookup.contains(key))
            lookup.insert(key, category.id);
    }
    return lookup;
}

// `bookmarks` with each one not placed by hand in the category of `categories` it was assigned by
// name (unsorted when there is none of that name). A bookmark the person filed while the run
// worked stays where they put it.
QList<Bookmark> filedByName(QList<Bookmark> bookmarks, const QHash<QUuid, QString>& assignments,
                            const QList<BookmarkCategory>& categories)
{
    const QHash<QString, QUuid> lookup = lookupByName(categories);
    for (Bookmark& bookmark : bookmarks) {
        if (bookmark.isManuallyPlaced)
            continue;
        const auto assigned = assignments.constFind(bookmark.id);
        // No assignment means the run said nothing about this bookmark, so it keeps its category.
        // That differs from an assignment to an unknown name, which clears the category below.
        if (assigned == assignments.cend())
            continue;
        const auto id = lookup.constFind(assigned->toLower());
        bookmark.categoryID = id == lookup.cend() ? std::nullopt : std::optional<QUuid>(*id);
    }
    return bookmarks;
}

} // namespace

void LibraryStore::organize()
{
    // One run at a time: a request made while another run works is dropped, not queued. An empty
    // library has nothing to file.
    if (isOrganizing() || m_bookmarks.isEmpty())
        return;
    m_organizeRuns->organize(*this);
}

void LibraryStore::sortUnsorted()
{
    if (isOrganizing())
        return;
    // Sorting files into categories that exist. With none, a full organize is started instead,
    // which makes them.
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
    const bool wasReorganizing = m_organizeRunState->stop();

    // Having a kept arrangement is not enough to go back to it: one stays after a finished
    // re-organize to serve the undo. Only a stop that broke off a re-organize rolls the library
    // back.
    if (wasReorganizing && m_previousArrangement) {
        applyArrangement(*m_previousArrangement);
        // Cleared only after applyArrangement() has returned, because that call reads the kept
        // arrangement by reference.
        setPreviousArrangement(std::nullopt);
        scheduleSave();
        showToast(QStringLiteral("arrow.uturn.backward"),
                  QStringLiteral("Stopped. Your previous arrangement is back"));
    }
}

// Swaps the library's filing with the kept one, so a second call undoes the first. This is what
// lets the "Switch Back" button call the same method again.
void LibraryStore::restorePreviousArrangement()
{
    if (isOrganizing() || !m_previousArrangement)
        return;
    // Both values are taken before anything changes: the snapshot must show the filing being left,
    // and the copy must outlive setPreviousArrangement(), since the message below still reads its
    // date.
    const Arrangement current = currentArrangement();
    const Arrangement restored = *m_previousArrangement;
    applyArrangement(restored);
    setPreviousArrangement(current);
    scheduleSave();

    // The button may be pressed long after this call, so the callback holds a guarded pointer and
    // does nothing when the store is gone.
    showToast(QStringLiteral("arrow.uturn.backward"),
              QStringLiteral("Restored the arrangement from ") +
                  Dates::abbreviatedDateTime(restored.savedAt, QLocale()),
              QStringLiteral("Switch Back"), [store = QPointer<LibraryStore>(this)] {
                  if (store)
                      store->restorePreviousArrangement();
              });
}

// Takes a snapshot that applyArrangement() can put back. It records where bookmarks are and not
// the bookmarks themselves, so going back neither revives deleted ones nor undoes edits to titles.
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
        // Every bookmark goes into the members, with or without a category. One that is a member
        // without a placement was unsorted at the time; one that is not a member was added later.
        members.insert(bookmark.id);
    }
    arrangement.members = members;
    arrangement.lastOrganized = m_lastOrganized;
    arrangement.organizedBy = m_organizedBy;
    arrangement.savedAt = m_clockSource->now();
    return arrangement;
}

// Puts a snapshot back over today's bookmarks. Say it placed A in X and had B unsorted, and C was
// added later: A returns to X, B loses its category, and C keeps its own if the snapshot has that
// category, else becomes unsorted.
void LibraryStore::applyArrangement(const Arrangement& arrangement)
{
    QSet<QUuid> categoryIDs;
    for (const BookmarkCategory& category : arrangement.categories)
        categoryIDs.insert(category.id);

    setCategories(arrangement.categories);
    QList<Bookmark> bookmarks = m_bookmarks;
    for (Bookmark& bookmark : bookmarks) {
        const auto placed = arrangement.placements.constFind(bookmark.id);
        // The members are optional. For a snapshot without them, a bookmark lacking a placement
        // cannot be told from a later one, so it is treated as added since and keeps a category
        // that still exists.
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
    // A selected category that is not in the arrangement would leave the window on something that
    // no longer exists, so the selection falls back to all bookmarks.
    if (m_selection && m_selection->kind() == SidebarItem::Kind::category &&
        !categoryIDs.contains(m_selection->categoryID()))
        setSelection(SidebarItem::all());
}

// --- The items of a run ---

EnginePreference LibraryStore::enginePreference() const
{
    // A setting that is missing and one whose text is not a known value both end up as automatic,
    // so a damaged setting never stops a run.
    const std::optional<QString> stored = m_settings->string(engineKey);
    return stored ? enginePreferenceFromRawValue(*stored).value_or(EnginePreference::automatic)
                  : EnginePreference::automatic;
}

Granularity LibraryStore::granularity() const
{
    const std::optional<QString> stored = m_settings->string(granularityKey);
    return stored ? granularityFromRawValue(*stored).value_or(Granularity::balanced) : Granularity::balanced;
}

qsizetype LibraryStore::unsortedCount() const
{
    return counts().unsorted;
}

QString LibraryStore::meaningfulFolder(const QStringList& path)
{
    // Generic names are dropped before the last two are taken, so they use up neither place. The
    // path "Bookmarks Bar", "Work", "Dev", "Tools" keeps three names, mid(1) leaves two, and the
    // result is "Dev / Tools".
    QStringList kept;
    for (const QString& name : path)
        if (!isGenericFolder(name.toLower()))
            kept.append(name);
    // The maximum with zero covers short paths: one kept name gives -1, so mid(0) returns it
    // whole. A path of generic names alone gives an empty string.
    return kept.mid(std::max<qsizetype>(0, kept.size() - 2)).join(QStringLiteral(" / "));
}

OrganizerItem LibraryStore::organizerItem(const Bookmark& bookmark)
{
    return {bookmark.id, bookmark.displayTitle(), bookmark.host(), meaningfulFolder(bookmark.originalPath)};
}

// --- Learned hosts and applying results ---

QHash<QString, QUuid> LibraryStore::learnedHosts() const
{
    return learnedHosts(m_bookmarks, m_categories);
}

// Lets bookmarks placed by hand teach where their host belongs. A host is learned only when all of
// its hand placements agree. Works on the lists it is given and not on the store, so a run can use
// it with its own copies.
QHash<QString, QUuid> LibraryStore::learnedHosts(const QList<Bookmark>& bookmarks,
                                                 const QList<BookmarkCategory>& categories)
{
    QHash<QString, std::optional<QUuid>> votes; // none: a conflict
    for (const Bookmark& bookmark : bookmarks) {
        // A bookmark kept in Unsorted by hand names no category, so it neither votes nor causes a
        // conflict.
        if (!bookmark.isManuallyPlaced || !bookmark.categoryID)
            continue;
        const QString host = bookmark.host();
        if (PlatformHosts::contains(host))
            continue;
        const auto vote = votes.constFind(host);
        // A conflict is final. Placements of one host in X, then Y, then X again set the vote to
        // X, then to none, and the third finds an empty vote and leaves it so.
        if (vote == votes.cend())
            votes.insert(host, bookmark.categoryID);
        else if (*vote && **vote != *bookmark.categoryID)
            votes[host] = std::nullopt;
    }
    QSet<QUuid> existing;
    for (const BookmarkCategory& category : categories)
        existing.insert(category.id);
    QHash<QString, QUuid> learned;
    // Drops hosts in conflict and those whose category is not in the given list, so a learned id
    // always names one of the given categories.
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        if (it.value() && existing.contains(*it.value()))
            learned.insert(it.key(), *it.value());
    return learned;
}

// Files by host each bookmark not placed by hand and returns how many moved. This also moves
// bookmarks that already have another category, not just unsorted ones.
qsizetype LibraryStore::applyLearnedHosts(const QHash<QString, QUuid>& hosts)
{
    if (hosts.isEmpty())
        return 0;
    QList<Bookmark> bookmarks = m_bookmarks;
    qsizetype changed = 0;
    for (Bookmark& bookmark : bookmarks) {
        if (bookmark.isManuallyPlaced)
            continue;
        const auto learned = hosts.constFind(bookmark.host());
        // An empty category compares as different from any id, so an unsorted bookmark is moved
        // and counted; one already in the right place is not.
        if (learned != hosts.cend() && bookmark.categoryID != *learned) {
            bookmark.categoryID = *learned;
            ++changed;
        }
    }
    // Without a change the bookmarks are not set again and no save is scheduled.
    if (changed > 0) {
        setBookmarks(bookmarks);
        scheduleSave();
    }
    return changed;
}

void LibraryStore::applySorting(const QHash<QUuid, QString>& assignments)
{
    // The catch-all category is made only when an assignment names it, and before the filing:
    // without it those bookmarks would find no category of that name and become unsorted.
    const bool needsCatchAll = std::any_of(assignments.cbegin(), assignments.cend(),
                                           [](const QString& name) { return name == CatchAll::name; });
    const bool hasCatchAll = std::any_of(m_categories.cbegin(), m_categories.cend(),
                                         [](const BookmarkCategory& c) { return c.name == CatchAll::name; });
    if (needsCatchAll && !hasCatchAll) {
        BookmarkCategory catchAll;
        catchAll.id = QUuid::createUuid();
        catchAll.name = CatchAll::name;
        catchAll.symbol = CatchAll::symbol;
        catchAll.summary = CatchAll::summary;
        catchAll.colorIndex = int(m_categories.size() % paletteColorCount);
        updateCategories([&catchAll](QList<BookmarkCategory>& categories) { categories.append(catchAll); });
    }
    // Reads the categories after the update above, so that a catch-all just added is found by
    // name.
    setBookmarks(filedByName(m_bookmarks, assignments, m_categories));
}

// Builds the list a run leads to: first the present categories that bookmarks in `keeping` still
// use, then the proposals whose names are not taken. It changes nothing in the store, so callers
// must set the result themselves.
QList<BookmarkCategory> LibraryStore::makeCategories(const QList<ProposedCategory>& proposals,
                                                     const QList<Bookmark>& keeping) const
{
    QSet<QUuid> keptIDs;
    for (const Bookmark& bookmark : keeping)
        if (bookmark.categoryID)
            keptIDs.insert(*bookmark.categoryID);
    QList<BookmarkCategory> result;
    QSet<QString> usedNames;
    QSet<int> usedColors;
    QSet<QString> usedSymbols;
    for (const BookmarkCategory& category : m_categories) {
        if (!keptIDs.contains(category.id))
            continue;
        result.append(category);
        usedNames.insert(category.name.toLower());
        usedColors.insert(category.colorIndex);
        usedSymbols.insert(category.symbol);
    }
    for (const ProposedCategory& given : proposals) {
        // What an engine proposes enters cut to a length a person can read, as any name does.
        const ProposedCategory proposed{Text::cutToLongestName(given.name), given.symbol,
                                        Text::cutToLongestName(given.summary)};
        // Compared after the cut, so two long proposals that become equal once cut count as one,
        // and the first wins.
        const QString key = proposed.name.toLower();
        if (usedNames.contains(key))
            continue;
        usedNames.insert(key);
        // Searches all present categories, also those skipped above. A proposal named like one of
        // them takes over its id, color and symbol, so whatever refers to that id stays valid.
        const auto existing =
            std::find_if(m_categories.cbegin(), m_categories.cend(),
                         [&key](const BookmarkCategory& c) { return c.name.toLower() == key; });
        const bool found = existing != m_categories.cend();
        int color = -1;
        if (found) {
            color = existing->colorIndex;
        } else {
            // Takes the lowest free color: with 0, 1 and 3 in use, it stops at 2. Once the palette
            // is used up, colors repeat by position in the result.
            for (int index = 0; index < paletteColorCount && color < 0; ++index)
                if (!usedColors.contains(index))
                    color = index;
            if (color < 0)
                color = int(result.size() % paletteColorCount);
        }
        usedColors.insert(color);
        const QString symbol =
            found ? existing->symbol
                  : m_symbolPicker->validated(proposed.symbol, proposed.name, proposed.summary, usedSymbols);
        usedSymbols.insert(symbol);
        BookmarkCategory category;
        category.id = found ? existing->id : QUuid::createUuid();
        category.name = proposed.name;
        category.symbol = symbol;
        category.colorIndex = color;
        category.summary = proposed.summary;
        result.append(category);
    }
    return result;
}

// Shows a run's work as it comes in. A plan replaces the categories and empties them of bookmarks
// not placed by hand; each batch of placements then fills them by name.
void LibraryStore::applyPartial(const PartialUpdate& update, const QList<Bookmark>& keeping)
{
    // Partial results are of use only during a run; one that comes after its end would overwrite
    // the final filing.
    if (!isOrganizing())
        return;
    if (const auto* plan = std::get_if<QList<ProposedCategory>>(&update)) {
        const QList<BookmarkCategory> categories = makeCategories(*plan, keeping);
        setCategories(categories);
        QList<Bookmark> bookmarks = m_bookmarks;
        for (Bookmark& bookmark : bookmarks)
            if (!bookmark.isManuallyPlaced)
                bookmark.categoryID.reset();
        setBookmarks(bookmarks);
        if (m_selection && m_selection->kind() == SidebarItem::Kind::category &&
            std::none_of(categories.cbegin(), categories.cend(),
                         [this](const BookmarkCategory& c) { return c.id == m_selection->categoryID(); }))
            setSelection(SidebarItem::all());
        return;
    }
    setBookmarks(filedByName(m_bookmarks, std::get<QHash<QUuid, QString>>(update), m_categories));
    scheduleSave();
}

// Applies a result without learned hosts: the empty map makes filed() skip that step.
void LibraryStore::apply(const OrganizerResult& result, const QList<Bookmark>& keeping)
{
    const QList<BookmarkCategory> categories = makeCategories(result.categories, keeping);
    applyFiling(categories, filed(m_bookmarks, categories, result.assignments, {}), result.engineName);
}

// Computes a filing from its arguments alone and touches no store state, so it can run on another
// thread. Bookmarks placed by hand keep their place as long as their category exists.
LibraryStore::Filing LibraryStore::filed(QList<Bookmark> bookmarks, const QList<BookmarkCategory>& categories,
                                         const QHash<QUuid, QString>& assignments,
                                         const QHash<QString, QUuid>& learned)
{
    const QHash<QString, QUuid> lookup = lookupByName(categories);
    QSet<QUuid> ids;
    for (const BookmarkCategory& category : categories)
        ids.insert(category.id);
    // A result names a few categories many times over: each name is looked up once.
    QHash<QString, std::optional<QUuid>> named;
    // Remembers misses as well as hits: a name without a category is stored as none and not looked
    // up again.
    const auto categoryNamed = [&lookup, &named](const QString& name) {
        auto known = named.constFind(name);
        if (known == named.cend()) {
            const auto id = lookup.constFind(name.toLower());
            known = named.insert(name, id == lookup.cend() ? std::nullopt : std::optional<QUuid>(*id));
        }
        return *known;
    };

    Filing filing;
    for (Bookmark& bookmark : bookmarks) {
        if (!bookmark.isManuallyPlaced) {
            const auto assigned = assignments.constFind(bookmark.id);
            if (assigned != assignments.cend())
                bookmark.categoryID = categoryNamed(*assigned);
        }
        // No bookmark may point at a category the result dropped (one filed by hand during the
        // run, say): it becomes unsorted, as when its category is deleted.
        if (bookmark.categoryID && !ids.contains(*bookmark.categoryID)) {
            // The hand mark goes along with the category, because the placement it stood for is
            // gone. The bookmark is then open to the learned hosts below.
            bookmark.categoryID.reset();
            bookmark.isManuallyPlaced = false;
        }
        if (bookmark.categoryID)
            ++filing.counts[*bookmark.categoryID];
        // A learned host has the last word over the engine's assignment, but not over a placement
        // by hand.
        if (!learned.isEmpty() && !bookmark.isManuallyPlaced) {
            const auto site = learned.constFind(bookmark.host());
            if (site != learned.cend())
                bookmark.categoryID = *site;
        }
    }
    filing.bookmarks = std::move(bookmarks);
    return filing;
}

void LibraryStore::applyFiling(QList<BookmarkCategory> categories, Filing filing, const QString& engineName)
{
    QSet<QUuid> ids;
    for (const BookmarkCategory& category : categories)
        ids.insert(category.id);
    // What the filing counted off the main thread is kept for the version setBookmarks() makes, so
    // that the windows reading them as it announces the change find them counted.
    if (filing.libraryCounts)
        m_searchCache.keepCounts(m_libraryVersion + 1, std::move(*filing.libraryCounts));
    setBookmarks(std::move(filing.bookmarks));

    const QHash<QUuid, qsizetype>& counts = filing.counts;
    // Larger categories come first and the catch-all last, whatever its size. Counts of 3, 8 and 3
    // give 8, 3, 3, and the stable sort keeps the two equal ones in their earlier order. A
    // category without bookmarks counts as zero.
    std::stable_sort(categories.begin(), categories.end(),
                     [&counts](const BookmarkCategory& a, const BookmarkCategory& b) {
                         const bool aLast = a.name == CatchAll::name;
                         const bool bLast = b.name == CatchAll::name;
                         if (aLast != bLast)
                             return bLast;
                         return counts.value(a.id) > counts.value(b.id);
                     });
    setCategories(categories);
    setLastOrganized(m_clockSource->now());
    setOrganizedBy(engineName);
    if (m_selection && m_selection->kind() == SidebarItem::Kind::category &&
        !ids.contains(m_selection->categoryID()))
        setSelection(SidebarItem::all());
    scheduleSave();
}
