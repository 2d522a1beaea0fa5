/*
 * Holds the library and the state of the window in memory, and tells listeners of changes through
 * signals. The constructor fills in whatever services the caller left out, builds the persistence
 * and posts the load to the event loop; a preview store stops before the load. Setters replace a
 * value and announce it, and the update functions edit a list in place. The library setters do not
 * themselves ask for a save: that is scheduleSave()'s part, carried out by LibrarySaver, which
 * reads the library back through this store and also starts the delayed Spotlight update.
 */
#include "store/LibraryStore.h"

#include "platform/core/Clock.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/Paths.h"
#include "platform/core/Scheduler.h"
#include "platform/core/SearchIndex.h"
#include "platform/core/Settings.h"
#include "platform/core/SpotlightIndex.h"
#include "platform/core/UndoManager.h"
#include "platform/core/Workspace.h"
#include "services/PageTitle.h"
#include "services/SpotlightMirror.h"
#include "store/BrowserSources.h"
#include "store/OrganizeRuns.h"
#include "store/Persistence.h"
#include "store/SymbolPicker.h"

#include <QCoreApplication>
#include <QTimer>

#include <array>

// Passes empty dependencies on, so every service takes its default.
LibraryStore::LibraryStore(bool preview, QObject* parent) : LibraryStore(preview, Dependencies(), parent) {}

// A dependency left empty gets its default; for the workspace and the pasteboard that is none().
// Members are initialised in the order the class declares them, not in the order written here, so
// m_settings must stay declared before m_spotlight, and m_scheduler before m_organizeRunState,
// which use them. The saver is handed a store still under construction, which works because its
// constructor only keeps the reference.
LibraryStore::LibraryStore(bool preview, Dependencies dependencies, QObject* parent)
    : QObject(parent), m_isPreview(preview),
      m_clockSource(dependencies.clock ? std::move(dependencies.clock) : Clock::system()),
      m_scheduler(dependencies.scheduler ? std::move(dependencies.scheduler) : Scheduler::timers()),
      m_settings(dependencies.settings ? std::move(dependencies.settings) : Settings::standard()),
      m_spotlight(dependencies.spotlight
                      ? std::move(dependencies.spotlight)
                      : std::make_shared<SpotlightMirror>(SearchIndex::platform(), m_settings)),
      m_symbolPicker(dependencies.symbolPicker ? std::move(dependencies.symbolPicker)
                                               : SymbolPicker::standard()),
      m_organizeRuns(dependencies.organizeRuns ? std::move(dependencies.organizeRuns)
                                               : OrganizeRuns::standard()),
      m_browserSources(dependencies.browserSources ? std::move(dependencies.browserSources)
                                                   : BrowserSources::standard()),
      m_workspace(dependencies.workspace ? std::move(dependencies.workspace) : Workspace::none()),
      m_pasteboard(dependencies.pasteboard ? std::move(dependencies.pasteboard) : Pasteboard::none()),
      m_pageTitle(dependencies.pageTitle ? std::move(dependencies.pageTitle) : &PageTitle::fetch),
      m_hotKeyText(std::move(dependencies.hotKeyText)), m_saver(std::make_unique<LibrarySaver>(*this)),
      m_organizeRunState(std::make_unique<OrganizeRunState>(*this, m_scheduler)),
      m_linkCheckRuns(std::make_unique<LinkCheckRuns>(*this, std::move(dependencies.linkChecker)))
{
    // Reading the order never writes the key back, so an unknown text stays until the next choice.
    if (std::optional<QString> stored = m_settings->string(sortOrderKey))
        m_sortOrder = sortOrderFromRawValue(*stored).value_or(SortOrder::imported);

    // An empty folder means that the caller named none.
    const QString folder =
        dependencies.libraryFolder.isEmpty() ? Persistence::defaultDirectory() : dependencies.libraryFolder;
    // A factory given by the caller receives just the folder and the clock. The folder ownership,
    // the folders for unsaved libraries and the lock below apply only to the Persistence built
    // here.
    if (dependencies.persistence) {
        m_persistence = dependencies.persistence(folder, m_clockSource);
    } else {
        // A folder named by the person (through the variable) or by the caller is theirs; only the
        // application's own folder is ours. A store on a folder of its own keeps a library it cannot
        // save at a session's end there too.
        Persistence::Setup setup;
        // Both conditions count: a folder passed in by the caller makes this false even when the
        // environment names none, and the other way round.
        setup.ownsFolder = dependencies.libraryFolder.isEmpty() && !Paths::isLibraryFolderNamed();
        if (dependencies.libraryFolder.isEmpty())
            setup.unsavedFolders = Paths::unsavedLibraryFolders();
        setup.lock = std::move(dependencies.libraryLock);
        m_persistence = std::make_unique<Persistence>(folder, m_clockSource, std::move(setup));
    }

    // A preview store neither loads nor hooks into quitting; scheduleSave() and the Spotlight
    // update turn it away as well.
    if (m_isPreview)
        return;
    // Without an application object there is no quit signal to connect to, and the flush in the
    // destructor has to do. When both run, the second finds no waiting save and returns.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &LibraryStore::flushPendingSave);
    // The load starts when the main thread is next free, so creation returns at once.
    QTimer::singleShot(0, this, [this] { runLoad(QPointer<LibraryStore>(this)); });
}

LibraryStore::~LibraryStore()
{
    // Done in the destructor's body, while the members are still alive: the write goes through
    // m_persistence. A save still in its delay would otherwise be lost with its timer.
    m_saver->flushPendingSave();
    // Cancels the retry after a failed write too, so no timer of the saver is left to run for a
    // store that is gone.
    m_saver->stopTimers();
    if (m_spotlightWork)
        m_spotlightWork->cancel();
    // m_persistence's destructor waits for the writes still queued.
}

// Only the presence of the variable matters, so an empty value counts too. The constructor does
// not ask this itself; whoever creates the store passes the preview flag.
bool LibraryStore::isPreviewProcess()
{
    return qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
}

namespace {

// Much longer than the saver's 400 ms, so a run of edits can reach the file several times and the
// search index once.
constexpr auto spotlightDelay = std::chrono::seconds(5);

// One table serves both directions, so a name written by rawValue() is read back as the same
// sheet. A new sheet needs a row here and a larger array size; without the row it has no name and
// cannot be read back.
constexpr std::array<std::pair<LibraryStore::PresentedSheet, const char16_t*>, 4> sheetNames{{
    {LibraryStore::PresentedSheet::importSources, u"importSources"},
    {LibraryStore::PresentedSheet::newCategory, u"newCategory"},
    {LibraryStore::PresentedSheet::insights, u"insights"},
    {LibraryStore::PresentedSheet::tags, u"tags"},
}};

} // namespace

// A sheet missing from the table gives a null string.
QString LibraryStore::rawValue(PresentedSheet sheet)
{
    for (const auto& [value, name] : sheetNames)
        if (value == sheet)
            return QString::fromUtf16(name);
    return {};
}

// The match is exact, including case: "insights" is found, "Insights" gives none.
std::optional<LibraryStore::PresentedSheet> LibraryStore::presentedSheetFromRawValue(QStringView text)
{
    for (const auto& [value, name] : sheetNames)
        if (text == QStringView(name))
            return value;
    return std::nullopt;
}

// Returns a copy, so changing it leaves the store as it was; edits go through updateCategories().
// An ID that no category has gives none, the same as no ID at all.
std::optional<BookmarkCategory> LibraryStore::category(const std::optional<QUuid>& id) const
{
    if (!id)
        return std::nullopt;
    for (const BookmarkCategory& category : m_categories)
        if (category.id == *id)
            return category;
    return std::nullopt;
}

// --- The library ---

void LibraryStore::setBookmarks(const QList<Bookmark>& bookmarks)
{
    // Compared before the assignment, after which the two lists would be equal in any case.
    // Setting an equal list at version 7 moves the version to 8 without a signal.
    const bool differs = !(m_bookmarks == bookmarks);
    m_bookmarks = bookmarks;
    // Raised before the announcement: listeners query at once, and the caches key on the version.
    // Raised also for an equal list: the caches key on writes, not on contents.
    ++m_libraryVersion;
    if (differs)
        emit bookmarksChanged();
}

// Edits the list in place and announces it even if the function changed nothing, since no old list
// is kept to compare with. Several edits made in one call cost one version step and one signal.
// While the function runs the version is still the old one, so it should not rely on results
// cached under that version.
void LibraryStore::updateBookmarks(const std::function<void(QList<Bookmark>&)>& change)
{
    change(m_bookmarks);
    ++m_libraryVersion;
    emit bookmarksChanged();
}

// Leaves m_libraryVersion alone, as updateCategories() does, so a result that depends on
// categories cannot use that version as its only key.
void LibraryStore::setCategories(const QList<BookmarkCategory>& categories)
{
    assign(m_categories, categories, &LibraryStore::categoriesChanged);
}

// Announces every call, for the same reason as updateBookmarks().
void LibraryStore::updateCategories(const std::function<void(QList<BookmarkCategory>&)>& change)
{
    change(m_categories);
    emit categoriesChanged();
}

void LibraryStore::setLastOrganized(const std::optional<QDateTime>& date)
{
    assign(m_lastOrganized, date, &LibraryStore::lastOrganizedChanged);
}

void LibraryStore::setOrganizedBy(const std::optional<QString>& name)
{
    assign(m_organizedBy, name, &LibraryStore::organizedByChanged);
}

void LibraryStore::setPreviousArrangement(const std::optional<Arrangement>& arrangement)
{
    m_previousArrangement = arrangement;
    emit previousArrangementChanged(); // arrangements have no equality
}

void LibraryStore::setDeletedKeys(const QSet<QString>& keys)
{
    assign(m_deletedKeys, keys, &LibraryStore::deletedKeysChanged);
}

// An empty set is left out of the snapshot that LibrarySaver writes, whereas the deleted keys are
// written even when empty.
void LibraryStore::setSyncBlockedKeys(const QSet<QString>& keys)
{
    assign(m_syncBlockedKeys, keys, &LibraryStore::syncBlockedKeysChanged);
}

void LibraryStore::setSyncedSources(const QMap<QString, QDateTime>& sources)
{
    assign(m_syncedSources, sources, &LibraryStore::syncedSourcesChanged);
}

// --- Background work ---

void LibraryStore::setDiscovering(bool discovering)
{
    assign(m_isDiscovering, discovering, &LibraryStore::isDiscoveringChanged);
}

void LibraryStore::setImporting(bool importing)
{
    assign(m_isImporting, importing, &LibraryStore::isImportingChanged);
}

void LibraryStore::setSyncLoop(const std::optional<TaskHandle>& task)
{
    assign(m_syncLoop, task, &LibraryStore::syncLoopChanged);
}

// Each call starts the wait again: changes at 0, 2 and 4 seconds lead to one update at 9 seconds.
// scheduleSave() calls this only while saving is not blocked.
void LibraryStore::scheduleSpotlightUpdate()
{
    if (m_isPreview || !m_hasLoaded)
        return;
    if (m_spotlightWork)
        m_spotlightWork->cancel();
    // The lists are read when the wait ends, not now, so the update covers everything changed in
    // between; a scheduled save, by contrast, carries the snapshot of its own call. The guarded
    // pointer covers a scheduler that outlives the store.
    m_spotlightWork = m_scheduler->after(spotlightDelay, [store = QPointer<LibraryStore>(this)] {
        if (store)
            store->m_spotlight->update(store->m_bookmarks, store->m_categories);
    });
}

// --- Interface state ---

void LibraryStore::setSelection(const std::optional<SidebarItem>& selection)
{
    assign(m_selection, selection, &LibraryStore::selectionChanged);
}

void LibraryStore::setSearchText(const QString& text)
{
    assign(m_searchText, text, &LibraryStore::searchTextChanged);
}

// The IDs are stored without looking them up in m_bookmarks, and the same goes for the keyboard
// focus, the selection anchor and the tag editor's targets. Readers must allow for an ID whose
// bookmark is gone.
void LibraryStore::setSelectedBookmarks(const QSet<QUuid>& ids)
{
    assign(m_selectedBookmarks, ids, &LibraryStore::selectedBookmarksChanged);
}

void LibraryStore::setKeyboardFocus(const std::optional<QUuid>& id)
{
    assign(m_keyboardFocus, id, &LibraryStore::keyboardFocusChanged);
}

void LibraryStore::setSortOrder(SortOrder order)
{
    assign(m_sortOrder, order, &LibraryStore::sortOrderChanged);
    // The leading :: is needed because the class's own rawValue(), which takes a sheet, hides the
    // one for sort orders. The constructor reads this key back at the next start.
    m_settings->setString(sortOrderKey, ::rawValue(order)); // every assignment, also in preview mode
}

void LibraryStore::setPresentedSheet(const std::optional<PresentedSheet>& sheet)
{
    assign(m_presentedSheet, sheet, &LibraryStore::presentedSheetChanged);
}

void LibraryStore::setQuickOpenPresented(bool presented)
{
    assign(m_isQuickOpenPresented, presented, &LibraryStore::isQuickOpenPresentedChanged);
}

// A counter instead of a flag, so a second request is a change as well and nobody has to reset
// anything between the two.
void LibraryStore::requestSearchFocus()
{
    ++m_searchFocusRequests;
    emit searchFocusRequestsChanged();
}

// The caller supplies the new number here, unlike requestSearchFocus(), which counts by itself.
void LibraryStore::setTipsRequests(qint64 requests)
{
    assign(m_tipsRequests, requests, &LibraryStore::tipsRequestsChanged);
}

void LibraryStore::setLoadProblem(const std::optional<LoadProblem>& problem)
{
    m_loadProblem = problem;
    emit loadProblemChanged(); // load problems have no equality
}

// Until this is true, scheduleSave(), retrySave() and the Spotlight update return at once, which
// keeps a library that is not fully loaded from being written over the file.
void LibraryStore::setHasLoaded(bool loaded)
{
    assign(m_hasLoaded, loaded, &LibraryStore::hasLoadedChanged);
}

// While this is true, scheduleSave() still counts changes but takes no snapshot, and
// saveBeforeQuit() compares that count with the one at the load to tell whether quitting would
// lose anything.
void LibraryStore::setSavesBlocked(bool blocked)
{
    assign(m_savesBlocked, blocked, &LibraryStore::savesBlockedChanged);
}

void LibraryStore::setSelectionAnchor(const std::optional<QUuid>& id)
{
    assign(m_selectionAnchor, id, &LibraryStore::selectionAnchorChanged);
}

// Kept apart from the selected bookmarks: setSelectedBookmarks() does not touch this set.
void LibraryStore::setTagEditorTargets(const QSet<QUuid>& ids)
{
    assign(m_tagEditorTargets, ids, &LibraryStore::tagEditorTargetsChanged);
}
