// The start-up load: read the library file, apply what it holds, fold duplicates, replace generic
// category symbols, then start discovery and the sync loop.

#include "platform/core/AfterPendingEvents.h"
#include "platform/core/Settings.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"
#include "store/Persistence.h"
#include "store/SymbolPicker.h"

#include <QCoroFuture>

namespace {

const QString genericSymbol = QStringLiteral("folder");

QSet<QString> toSet(const std::optional<QStringList>& keys)
{
    if (!keys)
        return {};
    return QSet<QString>(keys->cbegin(), keys->cend());
}

} // namespace

QCoro::Task<> LibraryStore::runLoad(QPointer<LibraryStore> store)
{
    // The backup rotation waits until the window shows the library and can be searched.
    QFuture<Persistence::LoadResult> loading = store->m_persistence->load(Persistence::Rotation::held);
    // Libraries kept when earlier sessions ended with changes the library file could not take.
    QFuture<QStringList> keptLibraries = store->m_persistence->unsavedLibraries();
    const Persistence::LoadResult result = co_await loading;
    if (!store)
        co_return;
    const QStringList kept = co_await keptLibraries;
    if (!store)
        co_return;

    LibrarySnapshot snapshot; // the empty library, for every outcome that brings none
    std::optional<LoadProblem> problem;
    if (const auto* loaded = std::get_if<Persistence::Loaded>(&result)) {
        snapshot = loaded->snapshot;
        if (loaded->savingBlocked) {
            // The file came from a newer version and no copy of it could be made: writing would
            // downgrade it with nothing kept, so nothing is written in this run, as for a locked file.
            store->setSavesBlocked(true);
            problem = LoadProblem();
            problem->keptAt = store->m_persistence->libraryFilePath();
            problem->savingDisabled = true;
        }
    } else if (const auto* recovered = std::get_if<Persistence::Recovered>(&result)) {
        problem = LoadProblem();
        problem->keptAt = recovered->keptAt;
        // A backup that could not be read restored nothing: its date says nothing of the library.
        if (recovered->snapshot) {
            snapshot = *recovered->snapshot;
            problem->restoredFrom = recovered->backupDate;
            problem->restoredCount = recovered->snapshot->bookmarks.size();
        }
        problem->backupUnreadable = recovered->backupUnreadable;
        store->m_restoredOnLaunch = recovered->snapshot.has_value();
    } else if (const auto* locked = std::get_if<Persistence::Locked>(&result)) {
        store->setSavesBlocked(true);
        problem = LoadProblem();
        problem->keptAt = locked->url;
        problem->savingDisabled = true;
        if (!locked->reason.isEmpty())
            problem->reason = locked->reason;
    }
    // The newest kept library is told once: at the first start that finds it.
    if (!kept.isEmpty()) {
        const QString stamp = Persistence::unsavedStamp(kept.last());
        if (stamp > store->m_settings->string(unsavedNoticedKey).value_or(QString())) {
            if (!problem) {
                problem = LoadProblem();
                problem->keptAt = kept.last();
            }
            problem->unsavedAt = kept.last();
            store->m_settings->setString(unsavedNoticedKey, stamp);
        }
    }
    if (problem)
        store->setLoadProblem(problem);

    store->applySnapshot(snapshot);

    const auto [folded, foldedAway] = collapsed(store->m_bookmarks);
    if (foldedAway > 0)
        store->setBookmarks(folded);
    const qsizetype upgraded = store->upgradeGenericSymbols();

    // The search records (and after them the backup rotation) are started once the window has
    // drawn the library: on one core they would take the machine from that first paint. Asked for
    // ahead of the change that shows the library, so they come first among work queued behind it.
    AfterPendingEvents::run(store, [store] {
        store->prepareSearchRecords();
        rotateBackupAfter(store, store->searchRecordsReady());
    });
    store->setHasLoaded(true);
    if (store->m_settings->startedFromDefaults()) // said once, with the window showing
        store->showToast(QStringLiteral("exclamationmark.triangle"), unreadableSettingsMessage);
    if (foldedAway > 0 || upgraded > 0 || store->m_restoredOnLaunch)
        store->scheduleSave(); // schedules the search-index refresh too
    else
        store->scheduleSpotlightUpdate();
    store->m_saver->loadEnded(); // what the load changed is no change of the person's

    co_await store->discover();
    if (!store)
        co_return;
    store->startAutoSync();
    emit store->loadFinished();
}

QCoro::Task<> LibraryStore::rotateBackupAfter(QPointer<LibraryStore> store, QFuture<void> after)
{
    co_await after;
    if (!store)
        co_return;
    // A keystroke that waited for the records is answered and drawn first.
    AfterPendingEvents::run(store, [store] { store->m_persistence->rotateBackup(); });
}

void LibraryStore::applySnapshot(const LibrarySnapshot& snapshot)
{
    setBookmarks(snapshot.bookmarks);
    setCategories(snapshot.categories);
    setLastOrganized(snapshot.lastOrganized);
    setOrganizedBy(snapshot.organizedBy);
    setDeletedKeys(toSet(snapshot.deletedKeys));
    setSyncedSources(snapshot.syncedSources.value_or(QMap<QString, QDateTime>()));
    setSyncBlockedKeys(toSet(snapshot.syncBlockedKeys));
    setPreviousArrangement(snapshot.previousArrangement);
}

qsizetype LibraryStore::upgradeGenericSymbols()
{
    if (m_categories.isEmpty())
        return 0;
    QSet<QString> inUse;
    for (const BookmarkCategory& category : m_categories)
        inUse.insert(category.symbol);

    qsizetype changed = 0;
    const qsizetype count = m_categories.size();
    for (qsizetype i = 0; i < count; ++i) {
        const BookmarkCategory& category = m_categories.at(i);
        if (category.symbol != genericSymbol) // exactly "folder": letter case and spaces count
            continue;
        const QString symbol =
            m_symbolPicker->validated(genericSymbol, category.name, category.summary, inUse);
        if (symbol == genericSymbol)
            continue;
        // Each new symbol joins the names in use, so two generic categories get different ones.
        updateCategories([&](QList<BookmarkCategory>& categories) { categories[i].symbol = symbol; });
        inUse.insert(symbol);
        ++changed;
    }
    return changed;
}

void LibraryStore::startAutoSync()
{
    m_browserSources->startAutoSync(*this);
}
