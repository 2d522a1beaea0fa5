#pragma once

#include "ai/OrganizeProgress.h"
#include "ai/OrganizerTypes.h"
#include "import/BookmarkFilter.h"
#include "import/DetectedSource.h"
#include "import/RawBookmark.h"
#include "models/Arrangement.h"
#include "models/Bookmark.h"
#include "models/BookmarkCategory.h"
#include "models/LibrarySnapshot.h"
#include "platform/core/ImportError.h"
#include "platform/core/TaskHandle.h"
#include "platform/core/UndoManager.h"
#include "store/Announce.h"
#include "store/LibrarySaver.h"
#include "store/LinkCheckRuns.h"
#include "store/OrganizeRunState.h"
#include "store/SearchCache.h"
#include "store/SidebarItem.h"
#include "store/SortOrder.h"
#include "store/UndoPatch.h"
#include "store/VisibleList.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringView>
#include <QTimeZone>
#include <QUrl>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BrowserSources;
class Clock;
class LibraryLock;
class LinkChecker;
class OrganizeRuns;
class Pasteboard;
class Persistence;
class Scheduler;
class Settings;
class SpotlightIndex;
class SymbolPicker;
class Workspace;

// The one store of the running application: the library in memory, the interface state the
// windows share, and the handles of background work. It lives on the main thread; every field is
// read and written there. Each observed field has a change signal that fires only when a newly
// assigned value differs from the held one, except for `previousArrangement`, `loadProblem` and
// `toastAction`, which announce every assignment; a change in place always announces. Every write
// of `bookmarks` raises `libraryVersion`, the version key of the query caches.
//
// The library changes only through store operations. Those of later subsystems are members of
// this class too (in their own source files) or call the library setters below; each calls
// scheduleSave() after its change and follows the undo contract (performUndoable()).
class LibraryStore final : public QObject {
    Q_OBJECT
public:
    // The sheet shown over the main window.
    enum class PresentedSheet { importSources, newCategory, insights, tags };
    static QString rawValue(PresentedSheet sheet);
    static std::optional<PresentedSheet> presentedSheetFromRawValue(QStringView text);

    // A start-up load that did not go cleanly; shown as a banner. No equality: every assignment
    // announces.
    struct LoadProblem {
        QUuid id = QUuid::createUuid();
        QString keptAt;                         // the file the problem refers to, left untouched
        std::optional<QDateTime> restoredFrom;  // the backup's date, only when it was restored
        std::optional<qsizetype> restoredCount; // bookmarks in the restored backup, before folding
        bool backupUnreadable = false; // the library starts empty: its backup could not be read either
        bool savingDisabled = false;
        // Why the file could not be read, as the system words it, when that says nothing of the file
        // (the disk, the network, the memory at hand); none otherwise.
        std::optional<QString> reason;
        // A library kept when an earlier session ended with changes the library file could not
        // take (LibraryStore::saveAtSessionEnd()), told once; none when there is no new one.
        std::optional<QString> unsavedAt;
    };

    struct Toast {
        QUuid id = QUuid::createUuid();
        QString symbol;
        QString message;
        std::optional<QString> actionTitle; // none: no button
        friend bool operator==(const Toast&, const Toast&) = default;
    };

    using LibraryState = ::LibraryState;
    using BookmarkEdit = ::BookmarkEdit;
    using UndoPatch = ::UndoPatch;

    // Cache key of the visible list, filled by the library queries.
    using VisibleKey = SearchCache::VisibleKey;

    // What the store works with. Empty members get the application's own.
    struct Dependencies {
        QString libraryFolder; // empty: Persistence::defaultDirectory()
        // Makes the store's Persistence on the library folder; empty: the application's own.
        std::function<std::unique_ptr<Persistence>(const QString& folder, std::shared_ptr<Clock> clock)>
            persistence;
        // The library's lock (SingleInstance::lock()): the store's Persistence takes it before it
        // writes into the library folder, and writes nothing while another process holds it.
        // Empty: writes without one.
        std::shared_ptr<LibraryLock> libraryLock;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<Settings> settings;
        std::shared_ptr<SpotlightIndex> spotlight;
        std::shared_ptr<SymbolPicker> symbolPicker;
        std::shared_ptr<OrganizeRuns> organizeRuns;
        std::shared_ptr<BrowserSources> browserSources;
        std::shared_ptr<LinkChecker> linkChecker;
        std::shared_ptr<Workspace> workspace;   // empty: opens nothing (the windowing layer supplies one)
        std::shared_ptr<Pasteboard> pasteboard; // empty: keeps nothing (the windowing layer supplies one)
        // The title of the page at an address; empty: PageTitle::fetch.
        std::function<QCoro::Task<std::optional<QString>>(QUrl)> pageTitle;
        // The global hot key as the platform writes it (the windowing layer can supply it from
        // QKeySequence; the core library does not link QtGui).
        QString hotKeyText = QStringLiteral("Ctrl+Alt+B");
    };

    static constexpr int undoLevelCap = 50;      // levels a window's undo manager keeps at most
    static constexpr int paletteColorCount = 12; // colours of the category palette
    static inline const QString sortOrderKey = QStringLiteral("sortOrder");
    static inline const QString shownFirstRunTipKey = QStringLiteral("shownFirstRunTip");
    // The toast after the load when the settings file could not be read and was set aside.
    static inline const QString unreadableSettingsMessage =
        QStringLiteral("Your settings couldn't be read, so Tidewell started from the defaults");

    // Outside preview mode the start-up load begins once the main thread's event loop runs.
    explicit LibraryStore(bool preview, QObject* parent = nullptr);
    LibraryStore(bool preview, Dependencies dependencies, QObject* parent = nullptr);
    ~LibraryStore() override; // writes a save still waiting in its delay

    // Preview mode, as the application decides it: the environment names a test configuration.
    static bool isPreviewProcess();

    // --- The library ---
    const QList<Bookmark>& bookmarks() const { return m_bookmarks; }
    quint64 libraryVersion() const { return m_libraryVersion; }
    const QList<BookmarkCategory>& categories() const { return m_categories; }
    const std::optional<QDateTime>& lastOrganized() const { return m_lastOrganized; }
    const std::optional<QString>& organizedBy() const { return m_organizedBy; }
    const std::optional<Arrangement>& previousArrangement() const { return m_previousArrangement; }
    const QSet<QString>& deletedKeys() const { return m_deletedKeys; }
    const QSet<QString>& syncBlockedKeys() const { return m_syncBlockedKeys; }
    const QMap<QString, QDateTime>& syncedSources() const { return m_syncedSources; }

    // The first category with that id; none for none or an unknown id.
    std::optional<BookmarkCategory> category(const std::optional<QUuid>& id) const;

    // --- Background work ---
    bool isDiscovering() const { return m_isDiscovering; }
    bool isImporting() const { return m_isImporting; }
    bool isOrganizing() const { return m_organizeRunState->isOrganizing(); }
    bool isReorganizing() const { return m_organizeRunState->isReorganizing(); }
    qint64 organizeRun() const { return m_organizeRunState->organizeRun(); }
    const OrganizeProgress& progress() const { return m_organizeRunState->progress(); }
    const ProgressClock& progressClock() const { return m_organizeRunState->progressClock(); }
    const std::optional<TaskHandle>& organizeTask() const { return m_organizeRunState->organizeTask(); }
    bool isCheckingLinks() const { return m_linkCheckRuns->isCheckingLinks(); }
    qint64 linkCheckDone() const { return m_linkCheckRuns->linkCheckDone(); }
    qint64 linkCheckTotal() const { return m_linkCheckRuns->linkCheckTotal(); }
    const std::optional<TaskHandle>& linkCheckTask() const { return m_linkCheckRuns->linkCheckTask(); }
    const std::optional<TaskHandle>& saveWork() const { return m_saver->saveWork(); }
    const std::optional<TaskHandle>& syncLoop() const { return m_syncLoop; }
    const std::optional<TaskHandle>& spotlightWork() const { return m_spotlightWork; }

    // --- Interface state; the windows assign these directly ---
    const std::optional<SidebarItem>& selection() const { return m_selection; }
    void setSelection(const std::optional<SidebarItem>& selection);
    const QString& searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    const QSet<QUuid>& selectedBookmarks() const { return m_selectedBookmarks; }
    void setSelectedBookmarks(const QSet<QUuid>& ids);
    const std::optional<QUuid>& keyboardFocus() const { return m_keyboardFocus; }
    void setKeyboardFocus(const std::optional<QUuid>& id);
    SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(SortOrder order); // also writes the setting, every time
    const std::optional<PresentedSheet>& presentedSheet() const { return m_presentedSheet; }
    void setPresentedSheet(const std::optional<PresentedSheet>& sheet);
    bool isQuickOpenPresented() const { return m_isQuickOpenPresented; }
    void setQuickOpenPresented(bool presented);
    qint64 searchFocusRequests() const { return m_searchFocusRequests; }
    void requestSearchFocus(); // one more request
    qint64 tipsRequests() const { return m_tipsRequests; }
    const std::optional<LoadProblem>& loadProblem() const { return m_loadProblem; }
    void setLoadProblem(const std::optional<LoadProblem>& problem);
    const std::optional<Toast>& toast() const { return m_toast; }
    // While a run sorts or finishes, the window shows its pill in the toast's place: a toast raised
    // meanwhile waits, and its time starts when the pill goes. So does a toast the person holds
    // (holdToast).
    static bool showsSortingPill(bool isOrganizing, OrganizeProgress::Phase phase);
    bool isToastHeld() const
    {
        return showsSortingPill(isOrganizing(), progress().phase) || (m_toast && m_toast->id == m_heldToast);
    }
    bool hasToastAction() const { return static_cast<bool>(m_toastAction); }
    bool hasLoaded() const { return m_hasLoaded; }
    bool savesBlocked() const { return m_savesBlocked; }
    bool isPreview() const { return m_isPreview; }
    const std::optional<QUuid>& selectionAnchor() const { return m_selectionAnchor; }
    const QSet<QUuid>& tagEditorTargets() const { return m_tagEditorTargets; }

    // The main window's undo manager, held weakly; undo steps are recorded only while it is set.
    // The window caps it first: manager.capLevelsOfUndo(LibraryStore::undoLevelCap).
    UndoManager* undoManager() const { return m_undoManager; }
    void setUndoManager(UndoManager* manager) { m_undoManager = manager; }

    // --- Saving: forwards to LibrarySaver, which says what each does ---
    // Called after every change of library data; does nothing in preview mode, before the load,
    // or while blocked.
    void scheduleSave() { m_saver->scheduleSave(); }
    void flushPendingSave() { m_saver->flushPendingSave(); }
    const std::optional<QString>& saveProblem() const { return m_saver->saveProblem(); }
    static constexpr std::chrono::seconds saveRetryInterval = LibrarySaver::retryInterval;
    void retrySave() { m_saver->retrySave(); }
    bool saveBeforeQuit() { return m_saver->saveBeforeQuit(); }
    using SessionEnd = LibrarySaver::SessionEnd;
    SessionEnd saveAtSessionEnd() { return m_saver->saveAtSessionEnd(); }
    // Refreshes the system search index 5 s later, replacing a refresh still waiting.
    void scheduleSpotlightUpdate();
    // The settings key of the stamp of the newest kept library told at a start.
    static inline const QString unsavedNoticedKey = QStringLiteral("unsavedLibraryNoticed");

    // --- Toasts ---
    void showToast(const QString& symbol, const QString& message,
                   const std::optional<QString>& action = std::nullopt, std::function<void()> perform = {});
    void runToastAction();
    // After a finished organize run: offers the tip once per user, 3 s later.
    void showFirstRunTipLater();
    QString firstRunTipMessage() const;
    // Called when a run starts or ends or its phase changes: the toast's time stops while the
    // sorting pill shows and starts again in full when it goes.
    void updateToastHold();
    // While the pointer is over the toast `id` or its action has the keyboard focus, the toast
    // stays: its time stops, and starts again in full once it is let go. A later toast is not held.
    void holdToast(const QUuid& id, bool held);

    // --- Undo ---
    LibraryState currentState() const;
    static UndoPatch patch(const LibraryState& from, const LibraryState& to)
    {
        return UndoPatch::between(from, to);
    }
    // Step 1 of the undo contract: closes any open step and opens one named `name`.
    void beginUndo(const QString& name);
    // Step 4: closes the open step and registers its patch unless empty.
    void finishPendingUndo();
    // The whole contract for an operation that changes the library synchronously.
    void performUndoable(const QString& name, const std::function<void()>& change);
    bool hasPendingUndo() const { return m_pendingUndo.has_value(); }

    // --- Discovery, import, browser sync and adding links ---
    // (LibraryStoreImport.cpp, LibraryStoreSync.cpp, LibraryStoreLinks.cpp)
    static inline const QString autoSyncKey = QStringLiteral("autoSync");
    static constexpr int maxLinksPerAdd = 50;

    // The bookmark stores found by the last finished discovery.
    const QList<DetectedSource>& detectedSources() const { return m_detectedSources; }
    void setDetectedSources(const QList<DetectedSource>& sources);
    // Finds the browsers' bookmark stores again, off the main thread, and publishes them.
    QCoro::Task<> discover();

    // What reading a list of sources gave: the bookmarks of all of them, source after source, the
    // links the readers left out, and the error of each source that could not be read (with its
    // path), in the order given.
    struct SourcesRead {
        QList<RawBookmark> bookmarks;
        BookmarkFilter::Refused refused;
        QList<std::pair<QString, ImportError>> failures;
        bool failed(const QString& path) const;
    };
    // An import's toast: the sentence, then the links the readers left out when there are any
    // ("; 1 address was too long to keep"). The closing toast of a run that files an import says
    // the same.
    static QString importToast(const QString& sentence, const BookmarkFilter::Refused& refused);
    // Shows an import's toast. An organize or sorting run started while it is the store's toast
    // takes over what it left out (takeImportRefusals()): the run's pill takes the toast's place at
    // once and its closing toast replaces it, so that toast tells it again. Files imported one after
    // another replace each other's toasts at once, so the latest carries what the earlier ones left out.
    void showImportToast(const QString& symbol, const QString& sentence,
                         const BookmarkFilter::Refused& refused);
    // What the import toast on show (with those it replaced) left out, handed over once; nothing
    // when another toast took its place or it has gone.
    BookmarkFilter::Refused takeImportRefusals();
    // Reads each source by its kind; a source that cannot be read contributes nothing. Blocks:
    // never call it on the main thread.
    static SourcesRead readSourcesReporting(const QList<DetectedSource>& sources);
    static QList<RawBookmark> readSources(const QList<DetectedSource>& sources);
    // The one way raw bookmarks enter the library, by URL::dedupKey(): deleted keys are skipped,
    // sync-blocked keys too when `fromSync` (any other merge lifts their block), bookmarks already
    // present gain the source, an empty title and an earlier date; the rest are appended.
    // Returns how many bookmarks it created. Schedules the save; records no undo step.
    // The raw bookmarks are taken over when this call holds the only copy of the list (std::move).
    qsizetype merge(QList<RawBookmark> raw, bool fromSync);
    // The keys of every bookmark together with the deleted keys.
    QSet<QString> libraryKeys() const;
    // When an imported store last changed (DetectedSource::storeDate): what sync compares and records.
    static std::optional<QDateTime> modificationDate(const QString& path);
    // Reads the chosen sources and merges them as the undo step "Import"; returns how many
    // bookmarks it created.
    QCoro::Task<qsizetype> importSources(QList<DetectedSource> sources);

    // The "autoSync" setting: anything but a stored false counts as true.
    bool autoSync() const;
    // Reads the imported bookmark files that changed since they were last read and merges what
    // is new. No undo step.
    QCoro::Task<> checkForBrowserChanges();
    // Forgets every deletion and reads the imported, readable stores again. No undo step.
    QCoro::Task<> bringBackDeleted();

    // A drop on the main window: bookmark HTML files are imported, web links added. False (and
    // nothing done) when it holds neither, or before the load has finished.
    bool handleDrop(const QList<QUrl>& urls);
    // Adds the first 50 links not yet in the library, with their page titles, as one undo step.
    QCoro::Task<qsizetype> addLinks(QList<URL> links);
    void addLinksFromClipboard();
    // Imports one bookmark HTML file as the undo step "Import".
    QCoro::Task<qsizetype> importHTML(QString path);
    // The web links in a text, in text order.
    static QList<URL> links(const QString& text);
    static QList<URL> linksOnClipboard(const Pasteboard& pasteboard);
    // A web link: not a file, scheme http or https in any case, a host.
    static std::optional<URL> webLink(const QUrl& url);

    // --- Organizing (the runs themselves come from OrganizeRuns) ---
    void organize();
    void sortUnsorted();
    // Whether a run started now would be the language model's (else the rule sorter's).
    bool organizesWithLanguageModel() const;
    void cancelOrganize();
    void restorePreviousArrangement();
    Arrangement currentArrangement() const;

    // --- What organizing runs work on and how their results enter the library ---
    // (LibraryStoreOrganize.cpp; the runs themselves and their state are OrganizeRunState's, which
    // OrganizeRuns starts)
    OrganizeRunState& organizeRunState() { return *m_organizeRunState; }
    // "about N min left" while sorting, once the progress clock has an estimate.
    std::optional<QString> timeLeftText() const { return m_organizeRunState->timeLeftText(); }
    // Bookmarks without a category that were not placed there by hand.
    qsizetype unsortedCount() const;
    // The last two source folders that say something, joined with " / ".
    static QString meaningfulFolder(const QStringList& path);
    static OrganizerItem organizerItem(const Bookmark& bookmark);
    static inline const QString engineKey = QStringLiteral("engine");
    static inline const QString granularityKey = QStringLiteral("granularity");
    EnginePreference enginePreference() const; // a missing or unknown value reads as automatic
    Granularity granularity() const;           // a missing or unknown value reads as balanced
    // Sites whose hand-placed bookmarks all went to one existing category.
    QHash<QString, QUuid> learnedHosts() const;
    static QHash<QString, QUuid> learnedHosts(const QList<Bookmark>& bookmarks,
                                              const QList<BookmarkCategory>& categories);
    qsizetype applyLearnedHosts(const QHash<QString, QUuid>& hosts);
    void applyPartial(const PartialUpdate& update, const QList<Bookmark>& keeping);
    void apply(const OrganizerResult& result, const QList<Bookmark>& keeping);
    // A run's result applied to a copy of `bookmarks`: each bookmark not placed by hand goes to the
    // category of `categories` its name was assigned; one in a category that is not there becomes
    // unsorted; then those of a learned host go to its category. The counts per category are taken
    // before the learned hosts (they order the categories).
    struct Filing {
        QList<Bookmark> bookmarks;
        QHash<QUuid, qsizetype> counts;
        // The counts of `bookmarks`, when the filing counted them too.
        std::optional<SearchCache::Counts> libraryCounts;
    };
    static Filing filed(QList<Bookmark> bookmarks, const QList<BookmarkCategory>& categories,
                        const QHash<QUuid, QString>& assignments, const QHash<QString, QUuid>& learned);
    // The end of apply(): the filing and its categories, in order of size, in place.
    void applyFiling(QList<BookmarkCategory> categories, Filing filing, const QString& engineName);
    // A sorting run's result: each bookmark not placed by hand goes to the category it was assigned
    // (the catch-all category is made when it is named and missing).
    void applySorting(const QHash<QUuid, QString>& assignments);
    QList<BookmarkCategory> makeCategories(const QList<ProposedCategory>& proposals,
                                           const QList<Bookmark>& keeping) const;

    // --- Link checks (the runs and their state are LinkCheckRuns') ---
    // Checks every bookmark, or those with the given ids, unless a check is running or there is
    // nothing to check. Cancelling linkCheckTask() stops it.
    void checkLinks(const std::optional<QSet<QUuid>>& ids = std::nullopt)
    {
        m_linkCheckRuns->checkLinks(ids);
    }
    LinkCheckRuns& linkCheckRuns() { return *m_linkCheckRuns; }
    // Records the bookmarks as checked now and working (LibraryStoreEditing.cpp).
    void markLinksWorking(const QSet<QUuid>& ids);
    // --- Opening bookmarks (LibraryStoreOpening.cpp): every visit is counted here ---
    // Opens the bookmark's address in the default browser, or in the application given (an
    // application URL of installedBrowsers()), and records the visit when it is in the library.
    void open(const Bookmark& bookmark, const std::optional<QUrl>& application = std::nullopt);
    // Opens every bookmark of the category, in library order, without asking.
    void openAll(const QUuid& categoryID);
    // The installed browsers to open the bookmark in: its own sources first, then by name.
    QList<std::pair<BrowserKind, QUrl>> installedBrowsers(const Bookmark& bookmark) const;

    // --- Selection (LibraryStoreSelection.cpp) ---
    void toggleSelection(const QUuid& id);
    // Adds the visible range from the anchor to the target; never removes.
    void extendSelection(const QUuid& target, const QList<Bookmark>& visible);
    // The same over the visible list as the store gave it, without copying it.
    void extendSelection(const QUuid& target, const VisibleList& visible);
    void deleteSelectionOrFocus();
    void editTagsForSelectionOrFocus();

    // --- Editing bookmarks (LibraryStoreEditing.cpp) ---
    void toggleFavorite(const QUuid& id);
    void setFavorite(const QSet<QUuid>& ids, bool favorite);
    // Deletes the bookmarks ("delete" is taken by the language); the toast's Undo puts them back.
    void deleteBookmarks(const QSet<QUuid>& ids);
    // Files the bookmarks by hand into the category (none: Unsorted).
    void move(const QList<QUuid>& ids, const std::optional<QUuid>& categoryID);
    void editTags(const QSet<QUuid>& ids);
    void copyAsMarkdown(const QList<Bookmark>& bookmarks,
                        const std::optional<QString>& heading = std::nullopt);
    // Empties the library; stops organizing and link checks first. Clears the undo history.
    void resetLibrary();

    // --- Tags (LibraryStoreTags.cpp) ---
    void addTags(const QStringList& tags, const QSet<QUuid>& ids);
    void removeTag(const QString& tag, const QSet<QUuid>& ids);
    void renameTag(const QString& tag, const QString& newName);
    void deleteTag(const QString& tag);

    // --- Categories (LibraryStoreCategories.cpp) ---
    BookmarkCategory createCategory(const QString& name, const QString& symbol, const QString& summary);
    void updateCategory(const BookmarkCategory& category);
    void deleteCategory(const QUuid& id);
    void mergeCategory(const QUuid& source, const QUuid& target);
    // Moves the categories at those positions before `destination` (counted before the move).
    // Positions outside the list are ignored; not an undo step.
    void moveCategories(const QSet<qsizetype>& positions, qsizetype destination);

    // --- The library's write interface: for the store operations of every subsystem ---
    // (Each announces as the class comment says; the operations save and record undo themselves.)
    void setBookmarks(const QList<Bookmark>& bookmarks);
    void updateBookmarks(const std::function<void(QList<Bookmark>&)>& change); // in place: announces
    void setCategories(const QList<BookmarkCategory>& categories);
    void updateCategories(const std::function<void(QList<BookmarkCategory>&)>& change);
    void setLastOrganized(const std::optional<QDateTime>& date);
    void setOrganizedBy(const std::optional<QString>& name);
    void setPreviousArrangement(const std::optional<Arrangement>& arrangement);
    void setDeletedKeys(const QSet<QString>& keys);
    void setSyncBlockedKeys(const QSet<QString>& keys);
    void setSyncedSources(const QMap<QString, QDateTime>& sources);

    // --- Work flags set by discovery, the import and the sync loop (BrowserSources, the import
    // operations); the windows only read them ---
    void setDiscovering(bool discovering);
    void setImporting(bool importing);
    void setSyncLoop(const std::optional<TaskHandle>& task);
    // Where a shift-click range starts (the selection operations set it as they go).
    void setSelectionAnchor(const std::optional<QUuid>& id);

    // --- The store's collaborators and services, for its operations and the strategies it calls ---
    // (The organize runs' state: organizeRunState(); the link checks': linkCheckRuns().)
    const Clock& clock() const { return *m_clockSource; }
    Scheduler& scheduler() const { return *m_scheduler; }
    Settings& settings() const { return *m_settings; }
    Persistence& persistence() const { return *m_persistence; }
    const SymbolPicker& symbolPicker() const { return *m_symbolPicker; }
    // The settings window's Spotlight switch refreshes through it at once, without the delay.
    SpotlightIndex& spotlightIndex() const { return *m_spotlight; }
    Workspace& workspace() const { return *m_workspace; }
    Pasteboard& pasteboard() const { return *m_pasteboard; }

    // --- Library queries (LibraryStoreQueries.cpp): what the windows show, computed when read ---
    static constexpr qsizetype recentNewest = 50; // newest bookmarks in the recent item
    // The list for the sidebar selection (all when none): ranked by the search text when it holds
    // more than spaces and tabs, else in the sort order. Cached until the key changes.
    VisibleList visibleBookmarks();
    // The count beside each sidebar row; a missing key counts 0. Cached per library version.
    QHash<SidebarItem, qsizetype> allCounts();
    // The counts of `bookmarks` at `now` (allCounts(), unsortedCount(), sourcesInLibrary()), counted
    // anywhere: a filing counts its result on the pool.
    static SearchCache::Counts countsOf(const QList<Bookmark>& bookmarks, const QDateTime& now);
    // Every tag some bookmark carries, in code-point order.
    QStringList allTags();
    // The search record of every bookmark, by id. Cached per library version.
    const SearchRanker::Records& searchRecords();
    // Starts making the search records of this library version off the main thread, so that the
    // first keystroke finds them ready (searchRecords() waits for them when asked sooner).
    void prepareSearchRecords();
    // Finishes when the search records being made off the main thread are made; a finished future
    // when none are being made.
    QFuture<void> searchRecordsReady() const;
    // The collation keys of the name order, in the default locale. Cached per library version.
    const CollationKeys& nameKeys() { return *collationKeys(CollationKeys::Text::displayTitle); }
    // The collation ranks of the display titles or of the hosts, in the default locale, shared with
    // the views that sort by them. Cached per library version.
    std::shared_ptr<const CollationKeys> collationKeys(CollationKeys::Text text);
    // What the queries above keep, each for the libraryVersion it was made for (read by tests).
    const SearchCache& searchCache() const { return m_searchCache; }
    // Drops one of those caches, so that the next query makes it again (benchmarks time it so).
    void forgetQueryCache(SearchCache::Part part) { m_searchCache.forget(part); }
    // The browser kinds present, in declaration order.
    QList<BrowserKind> sourcesInLibrary() const;
    // How many duplicate entries the library has folded into shared bookmarks.
    qsizetype duplicateCountFolded() const;
    // The `newest` bookmarks by date added and every bookmark opened in the 30 calendar days
    // before `now` (in `zone`), most recent activity first.
    static QList<Bookmark> recent(const QList<Bookmark>& bookmarks, qsizetype newest, const QDateTime& now,
                                  const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The length of recent() for the same arguments, found without building the list.
    static qsizetype recentCount(const QList<Bookmark>& bookmarks, qsizetype newest, const QDateTime& now,
                                 const QTimeZone& zone = QTimeZone::systemTimeZone());
    // recent() as positions in `bookmarks`.
    static QList<qsizetype> recentPositions(const QList<Bookmark>& bookmarks, qsizetype newest,
                                            const QDateTime& now,
                                            const QTimeZone& zone = QTimeZone::systemTimeZone());

private:
    // The counts of this library version, counted when first read.
    const SearchCache::Counts& counts() const;
    VisibleList computeVisible();
    SearchCache m_searchCache;
    template <typename List> void extendSelectionIn(const QUuid& target, const List& visible);

signals:
    void bookmarksChanged();
    void categoriesChanged();
    void lastOrganizedChanged();
    void organizedByChanged();
    void isDiscoveringChanged();
    void isImportingChanged();
    void isOrganizingChanged();
    void previousArrangementChanged();
    void isReorganizingChanged();
    void progressChanged();
    void organizeTaskChanged();
    void isCheckingLinksChanged();
    void linkCheckDoneChanged();
    void linkCheckTotalChanged();
    void linkCheckTaskChanged();
    void selectionChanged();
    void searchTextChanged();
    void toastChanged();
    void hasLoadedChanged();
    void presentedSheetChanged();
    void isQuickOpenPresentedChanged();
    void selectedBookmarksChanged();
    void keyboardFocusChanged();
    void searchFocusRequestsChanged();
    void tipsRequestsChanged();
    void loadProblemChanged();
    void savesBlockedChanged();
    void toastActionChanged();
    void sortOrderChanged();
    void saveWorkChanged();
    void deletedKeysChanged();
    void syncBlockedKeysChanged();
    void syncedSourcesChanged();
    void syncLoopChanged();
    void selectionAnchorChanged();
    void tagEditorTargetsChanged();
    void detectedSourcesChanged();
    void saveProblemChanged();

    // The start-up load has ended (after discovery and the start of the sync loop).
    void loadFinished();
    // A write of the library file has ended; false when it failed.
    void saveFinished(bool written);

private:
    // The address key merge made for a bookmark it added, with the address it was made from.
    struct AddedKey {
        QUuid id;
        QString address;
        QString key;
    };
    struct PendingUndo {
        QString name;
        LibraryState before;
        QList<AddedKey> addedKeys;  // in library order; spares closing the step making them again
        std::optional<QUuid> toast; // the toast the step raised (its Undo), which undoing it takes away
    };

    // Assigns and announces when the value differs.
    template <typename T> void assign(T& field, const T& value, void (LibraryStore::*changed)())
    {
        assignAnnouncing(field, value, *this, changed);
    }

    // Start-up load (saving is LibrarySaver's).
    static QCoro::Task<> runLoad(QPointer<LibraryStore> store);
    // The backup rotation the load held, once `after` has finished.
    static QCoro::Task<> rotateBackupAfter(QPointer<LibraryStore> store, QFuture<void> after);
    void applySnapshot(const LibrarySnapshot& snapshot);
    qsizetype upgradeGenericSymbols();
    void startAutoSync();
    void setHasLoaded(bool loaded);
    void setSavesBlocked(bool blocked);
    void setTagEditorTargets(const QSet<QUuid>& ids);

    // Toasts.
    void setToast(const std::optional<Toast>& toast);
    void setToastAction(std::function<void()> action);
    void startToastTimer();
    void setTipsRequests(qint64 requests);

    // Undo.
    // `toast`: the toast that told of the change; performing the step takes it away if it still shows.
    void registerUndo(const UndoPatch& patch, const QString& name, std::optional<QUuid> toast = std::nullopt);
    void dismissToast(const QUuid& id);
    void apply(const UndoPatch& patch, const QString& name);

    // Organizing.
    void applyArrangement(const Arrangement& arrangement);

    // Editing.
    struct DeletedEntry {
        qsizetype position = 0; // in the library at the deletion
        Bookmark bookmark;
    };
    void restore(const QList<DeletedEntry>& entries, const QSet<QString>& keys);
    void stopRunsForReset();

    // Fields, in the order the windows and operations meet them.
    QList<Bookmark> m_bookmarks;
    quint64 m_libraryVersion = 0;
    QList<BookmarkCategory> m_categories;
    std::optional<QDateTime> m_lastOrganized;
    std::optional<QString> m_organizedBy;
    bool m_isDiscovering = false;
    bool m_isImporting = false;
    std::optional<Arrangement> m_previousArrangement;
    std::optional<SidebarItem> m_selection = SidebarItem::all();
    QString m_searchText;
    std::optional<Toast> m_toast;
    // What the import whose toast it is left out, for the run that files that import.
    struct ImportRefusals {
        QUuid toast;
        BookmarkFilter::Refused refused;
    };
    std::optional<ImportRefusals> m_importRefusals;
    bool m_toastTimerWaiting = false; // the toast on show waits for the pill to go
    quint64 m_toastTimerStart = 0;    // the timer that may still dismiss it
    QUuid m_heldToast;                // the toast the person holds (holdToast)
    bool m_hasLoaded = false;
    std::optional<PresentedSheet> m_presentedSheet;
    bool m_isQuickOpenPresented = false;
    QSet<QUuid> m_selectedBookmarks;
    std::optional<QUuid> m_keyboardFocus;
    qint64 m_searchFocusRequests = 0;
    qint64 m_tipsRequests = 0;
    QPointer<UndoManager> m_undoManager;
    std::optional<PendingUndo> m_pendingUndo;
    std::optional<LoadProblem> m_loadProblem;
    bool m_restoredOnLaunch = false;
    bool m_savesBlocked = false;
    std::function<void()> m_toastAction;
    SortOrder m_sortOrder = SortOrder::imported;
    QSet<QString> m_deletedKeys;
    QSet<QString> m_syncBlockedKeys;
    QMap<QString, QDateTime> m_syncedSources;
    std::optional<TaskHandle> m_syncLoop;
    bool m_isPreview = false;
    std::optional<TaskHandle> m_spotlightWork;
    std::optional<QUuid> m_selectionAnchor;
    QSet<QUuid> m_tagEditorTargets;

    std::shared_ptr<Clock> m_clockSource;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<SpotlightIndex> m_spotlight;
    std::shared_ptr<SymbolPicker> m_symbolPicker;
    std::shared_ptr<OrganizeRuns> m_organizeRuns;
    std::shared_ptr<BrowserSources> m_browserSources;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<Pasteboard> m_pasteboard;
    std::function<QCoro::Task<std::optional<QString>>(QUrl)> m_pageTitle;
    QList<DetectedSource> m_detectedSources;
    QString m_hotKeyText;
    std::unique_ptr<Persistence> m_persistence;
    std::unique_ptr<LibrarySaver> m_saver; // after the persistence it writes through
    std::unique_ptr<OrganizeRunState> m_organizeRunState;
    std::unique_ptr<LinkCheckRuns> m_linkCheckRuns;

public:
    // Folds every group of bookmarks with the same URL::dedupKey() into its first member.
    // Returns the folded list (order of first occurrences) and how many bookmarks were folded away.
    static std::pair<QList<Bookmark>, qsizetype> collapsed(const QList<Bookmark>& bookmarks);
};
