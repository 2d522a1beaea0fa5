// The organize and sorting runs: the language-model engine or the rule sorter works over copies of
// the library's items and posts its progress and partial results; results are applied on the main
// thread only while the run counter still names the run, so a cancelled or superseded run changes
// nothing afterwards.

#include "store/OrganizeRunState.h"

#include "ai/FoundationModelOrganizer.h"
#include "ai/HeuristicOrganizer.h"
#include "ai/PlatformHosts.h"
#include "models/Text.h"
#include "platform/core/AfterPendingEvents.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/LanguageModel.h"
#include "platform/core/SentenceEmbedding.h"
#include "platform/core/Settings.h"
#include "store/Announce.h"
#include "store/LibraryStore.h"
#include "store/ProgressMailbox.h"
#include "store/SymbolPicker.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QPromise>
#include <QtConcurrent>

namespace {

// The engines may report from any thread; the store takes the latest report once a frame.
std::shared_ptr<ProgressMailbox> progressMailbox(QPointer<LibraryStore> store,
                                                 std::shared_ptr<Scheduler> scheduler)
{
    return ProgressMailbox::make(std::move(scheduler), [store](const OrganizeProgress& progress) {
        if (store)
            store->organizeRunState().setProgress(progress);
    });
}

// A plan or a batch of placements becomes one main-thread task, applied only while the run that
// sent it is still the store's run.
PartialCallback postedPartial(QPointer<LibraryStore> store, qint64 run, QList<Bookmark> kept)
{
    return [store, run, kept = std::move(kept)](const PartialUpdate& update) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [store, run, kept, update] {
                if (store && store->organizeRun() == run)
                    store->applyPartial(update, kept);
            },
            Qt::QueuedConnection);
    };
}

// The engine reaches the platform's model through the given one, and its sentence embedding.
FoundationModelOrganizer::Platform enginePlatform(std::shared_ptr<LanguageModel> model)
{
    return {std::move(model), SentenceEmbedding::english()};
}

constexpr int modelBatchSize = 10;
constexpr int modelConcurrency = 2;

bool isCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrganizeCancelled&) {
        return true;
    } catch (const LanguageModel::Error& modelError) {
        return modelError.isCancellation();
    } catch (...) {
        return false;
    }
}

// A run's task starts from the event loop, never inside the call that asked for it: work that is
// finished before it is awaited would otherwise end the run before organize() returns.
void startRunTask(QPointer<LibraryStore> store, TaskHandle task, std::function<void()> start)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [store, task, start = std::move(start)] {
            if (!store || task.isCancelled()) {
                task.markFinished();
                return;
            }
            start();
        },
        Qt::QueuedConnection);
}

// What an organize run works from, read off the main thread from the library as it was at the
// start: the bookmarks placed by hand (kept where they are), the sites learned from them, and an
// item for every other bookmark whose site is not learned, in library order.
struct Prepared {
    QList<Bookmark> kept;
    QHash<QString, QUuid> learned;
    QList<OrganizerItem> items;
};

Prepared prepare(const QList<Bookmark>& library, const QList<BookmarkCategory>& categories)
{
    Prepared prepared;
    prepared.learned = LibraryStore::learnedHosts(library, categories);
    prepared.items.reserve(library.size());
    for (const Bookmark& bookmark : library) {
        if (bookmark.isManuallyPlaced)
            prepared.kept.append(bookmark);
        else if (!prepared.learned.contains(bookmark.host()))
            prepared.items.append(LibraryStore::organizerItem(bookmark));
    }
    return prepared;
}

// The end of an organize run: its filing applied, and the toast.
void finishFiledRun(LibraryStore& store, const QList<BookmarkCategory>& categories,
                    LibraryStore::Filing filing, const QString& engineName)
{
    OrganizeRunState& state = store.organizeRunState();
    state.setReorganizing(false);
    store.applyFiling(categories, std::move(filing), engineName);
    state.setOrganizing(false);
    const QString message = LibraryStore::importToast(
        QStringLiteral("Sorted ") + QLocale().toString(qint64(store.bookmarks().size())) +
            QStringLiteral(" bookmarks into ") + QString::number(store.categories().size()) +
            QStringLiteral(" categories"),
        state.importRefusals());
    if (store.previousArrangement()) {
        store.showToast(QStringLiteral("sparkles"), message, QStringLiteral("Undo"),
                        [weak = QPointer<LibraryStore>(&store)] {
                            if (weak)
                                weak->restorePreviousArrangement();
                        });
    } else {
        store.showToast(QStringLiteral("sparkles"), message);
        store.showFirstRunTipLater();
    }
}

} // namespace

OrganizeRunState::OrganizeRunState(LibraryStore& store, std::shared_ptr<Scheduler> scheduler)
    : m_store(store), m_scheduler(std::move(scheduler))
{
}

// --- Run state ---

void OrganizeRunState::setOrganizing(bool organizing)
{
    assignAnnouncing(m_isOrganizing, organizing, m_store, &LibraryStore::isOrganizingChanged);
    m_store.updateToastHold();
}

void OrganizeRunState::setReorganizing(bool reorganizing)
{
    assignAnnouncing(m_isReorganizing, reorganizing, m_store, &LibraryStore::isReorganizingChanged);
}

void OrganizeRunState::setProgress(const OrganizeProgress& progress)
{
    assignAnnouncing(m_progress, progress, m_store, &LibraryStore::progressChanged);
    if (m_progress.phase == OrganizeProgress::Phase::sorting)
        m_clock.record(m_progress.completed, m_store.clock().now());
    else
        m_clock = ProgressClock();
    m_store.updateToastHold();
}

void OrganizeRunState::setOrganizeTask(const std::optional<TaskHandle>& task)
{
    assignAnnouncing(m_organizeTask, task, m_store, &LibraryStore::organizeTaskChanged);
}

bool OrganizeRunState::stop()
{
    if (m_organizeTask)
        m_organizeTask->cancel();
    ++m_organizeRun; // a stopped run changes nothing afterwards
    m_clock = ProgressClock();
    const bool wasReorganizing = m_isReorganizing;
    setOrganizeTask(std::nullopt);
    setReorganizing(false);
    setOrganizing(false);
    return wasReorganizing;
}

std::optional<QString> OrganizeRunState::timeLeftText() const
{
    if (m_progress.phase != OrganizeProgress::Phase::sorting)
        return std::nullopt;
    const std::optional<double> seconds =
        m_clock.remaining(m_progress.total, m_progress.completed, m_store.clock().now());
    if (!seconds)
        return std::nullopt;
    return ProgressClock::describe(*seconds);
}

// --- The organize run ---

void OrganizeRunState::startOrganizeRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model)
{
    const QList<Bookmark>& bookmarks = m_store.bookmarks();
    if (m_isOrganizing || bookmarks.isEmpty())
        return;
    m_importRefusals = m_store.takeImportRefusals();
    setReorganizing(!m_store.categories().isEmpty());
    m_store.setPreviousArrangement(m_isReorganizing ? std::optional<Arrangement>(m_store.currentArrangement())
                                                    : std::nullopt);
    m_clock = ProgressClock();
    const qint64 run = advanceOrganizeRun();
    setOrganizing(true);
    setProgress(OrganizeProgress{OrganizeProgress::Phase::preparing, 0, bookmarks.size(), {}, {}});

    if (useLanguageModel && !model)
        model = LanguageModel::platform();
    const TaskHandle task = TaskHandle::create();
    setOrganizeTask(task);
    // The lists are shared, not copied: the run reads them as they are now on another thread.
    startRunTask(QPointer<LibraryStore>(&m_store), task,
                 [store = QPointer<LibraryStore>(&m_store), run, library = bookmarks,
                  categories = m_store.categories(), granularity = m_store.granularity(), task,
                  model = useLanguageModel ? std::move(model) : nullptr] {
                     runOrganize(store, run, library, categories, granularity, task, model);
                 });
}

QCoro::Task<> OrganizeRunState::runOrganize(QPointer<LibraryStore> store, qint64 run, QList<Bookmark> library,
                                            QList<BookmarkCategory> categories, Granularity granularity,
                                            TaskHandle task, std::shared_ptr<LanguageModel> model)
{
    // The run's items and results are as large as the library: freeing them is left to a pool
    // thread when the run ends, however it ends.
    struct Held {
        QFuture<Prepared> preparing;
        Prepared prepared;
        QFuture<std::optional<OrganizerResult>> work;
        std::optional<OrganizerResult> result;
        ~Held()
        {
            BackgroundPool::release(std::move(preparing), std::move(prepared), std::move(work),
                                    std::move(result));
        }
    } held;
    {
        // The window draws the run's start (the organizing card over the library) first: the
        // threads share one heap, and making a library's worth of items meanwhile slows that drawing.
        auto started = std::make_shared<QPromise<void>>();
        QFuture<void> drawn = started->future();
        started->start();
        AfterPendingEvents::run(store, [started] { started->finish(); });
        co_await drawn;
    }
    if (!store || task.isCancelled()) {
        task.markFinished();
        co_return;
    }
    held.preparing =
        QtConcurrent::run(BackgroundPool::instance(), prepare, std::move(library), std::move(categories));
    held.prepared = co_await held.preparing;
    if (!store || task.isCancelled()) {
        task.markFinished();
        co_return;
    }
    const QList<Bookmark>& kept = held.prepared.kept;
    const QHash<QString, QUuid>& learned = held.prepared.learned;
    const std::shared_ptr<ProgressMailbox> mailbox =
        progressMailbox(store, store->organizeRunState().m_scheduler);
    const ProgressCallback progress = mailbox->callback();
    // Cancelling only drops the result; the flag lets the workers stop early as well.
    const CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    task.onCancel([cancelled] { cancelled->store(true); });
    if (model) {
        std::exception_ptr failure;
        try {
            const FoundationModelOrganizer engine(enginePlatform(std::move(model)), modelBatchSize,
                                                  modelConcurrency);
            QCoro::Task<OrganizerResult> running = engine.organize(
                held.prepared.items, granularity, progress, postedPartial(store, run, kept), cancelled);
            held.result = co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        if (held.result) {
            task.markFinished();
            mailbox->flush();
            if (!store || task.isCancelled()) {
                if (store && store->organizeRun() == run)
                    store->organizeRunState().setOrganizing(false);
                co_return;
            }
            if (store->organizeRun() == run) {
                QCoro::Task<> filing = fileResult(store, run, *held.result, kept, learned);
                co_await filing;
            }
            co_return;
        }
        // Cancelled: no fallback. Any other failure of the model is dropped without a word and
        // the rule sorter files the library instead.
        if (isCancellation(failure)) {
            task.markFinished();
            mailbox->flush();
            if (store && store->organizeRun() == run)
                store->organizeRunState().setOrganizing(false);
            co_return;
        }
    }
    held.work = QtConcurrent::run(
        BackgroundPool::instance(),
        [items = std::move(held.prepared.items), granularity, progress,
         cancelled]() -> std::optional<OrganizerResult> {
            try {
                return HeuristicOrganizer().organize(items, granularity, progress, cancelled);
            } catch (...) {
                return std::nullopt; // stopped, or out of memory: the run ends without a result
            }
        });
    held.result = co_await held.work;
    task.markFinished();
    mailbox->flush();
    if (!store)
        co_return;
    if (!held.result || task.isCancelled()) {
        if (store->organizeRun() == run)
            store->organizeRunState().setOrganizing(false);
        co_return;
    }
    if (store->organizeRun() != run)
        co_return;
    QCoro::Task<> filing = fileResult(store, run, *held.result, kept, learned);
    co_await filing;
}

QCoro::Task<> OrganizeRunState::fileResult(QPointer<LibraryStore> store, qint64 run, OrganizerResult result,
                                           QList<Bookmark> kept, QHash<QString, QUuid> learned)
{
    // The library version this replaces, the result and the filing are freed on a pool thread.
    struct Held {
        OrganizerResult result;
        QList<Bookmark> library;
        QFuture<LibraryStore::Filing> filing;
        ~Held() { BackgroundPool::release(std::move(result), std::move(library), std::move(filing)); }
    } held{std::move(result), store->bookmarks(), {}};
    // The categories are made here (the symbols are picked here); the bookmarks are filed into
    // them on another thread, from the library as it is now.
    const QList<BookmarkCategory> categories = store->makeCategories(held.result.categories, kept);
    const QList<BookmarkCategory> categoriesBefore = store->categories();
    // Counted there too: the sidebar reads its counts as the filing lands.
    held.filing = QtConcurrent::run(BackgroundPool::instance(), [library = held.library, categories,
                                                                 assignments = held.result.assignments,
                                                                 learned, now = store->clock().now()] {
        LibraryStore::Filing filing = LibraryStore::filed(library, categories, assignments, learned);
        filing.libraryCounts = LibraryStore::countsOf(filing.bookmarks, now);
        return filing;
    });
    LibraryStore::Filing filedLibrary = co_await held.filing;
    if (!store || store->organizeRun() != run)
        co_return;
    // Changed while it was filed (an edit, a sync): filed again here, from the library as it is.
    if (!store->bookmarks().isSharedWith(held.library) ||
        !store->categories().isSharedWith(categoriesBefore)) {
        store->organizeRunState().finishOrganizeRun(held.result, kept, learned);
        co_return;
    }
    finishFiledRun(*store, categories, std::move(filedLibrary), held.result.engineName);
}

void OrganizeRunState::finishOrganizeRun(const OrganizerResult& result, const QList<Bookmark>& kept,
                                         const QHash<QString, QUuid>& learned)
{
    const QList<BookmarkCategory> categories = m_store.makeCategories(result.categories, kept);
    finishFiledRun(m_store, categories,
                   LibraryStore::filed(m_store.bookmarks(), categories, result.assignments, learned),
                   result.engineName);
}

// --- The sorting run ---

void OrganizeRunState::startSortingRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model)
{
    if (m_isOrganizing)
        return;
    m_importRefusals = m_store.takeImportRefusals();
    const qsizetype filed = m_store.applyLearnedHosts(m_store.learnedHosts());
    QList<OrganizerItem> items;
    for (const Bookmark& bookmark : m_store.bookmarks())
        if (!bookmark.categoryID && !bookmark.isManuallyPlaced)
            items.append(LibraryStore::organizerItem(bookmark));
    if (items.isEmpty()) {
        if (filed > 0)
            m_store.showToast(QStringLiteral("graduationcap"),
                              LibraryStore::importToast(QStringLiteral("Filed ") + QString::number(filed) +
                                                            QStringLiteral(" bookmark") +
                                                            (filed == 1 ? "" : "s") +
                                                            QStringLiteral(" the way you taught it"),
                                                        m_importRefusals));
        return;
    }

    setOrganizing(true);
    m_clock = ProgressClock();
    const qint64 run = advanceOrganizeRun();
    QList<ProposedCategory> proposals;
    QStringList names;
    for (const BookmarkCategory& category : m_store.categories()) {
        proposals.append({category.name, category.symbol, category.summary});
        names.append(category.name);
    }
    setProgress(OrganizeProgress{OrganizeProgress::Phase::sorting, 0, items.size(), names, {}});
    if (useLanguageModel && !model)
        model = LanguageModel::platform();
    const TaskHandle task = TaskHandle::create();
    setOrganizeTask(task);
    startRunTask(QPointer<LibraryStore>(&m_store), task,
                 [store = QPointer<LibraryStore>(&m_store), run, proposals = std::move(proposals),
                  items = std::move(items), task, model = useLanguageModel ? std::move(model) : nullptr] {
                     runSorting(store, run, proposals, items, task, model);
                 });
}

QCoro::Task<> OrganizeRunState::runSorting(QPointer<LibraryStore> store, qint64 run,
                                           QList<ProposedCategory> proposals, QList<OrganizerItem> items,
                                           TaskHandle task, std::shared_ptr<LanguageModel> model)
{
    const qsizetype itemCount = items.size();
    QHash<QUuid, QString> assignments;
    const std::shared_ptr<ProgressMailbox> mailbox =
        progressMailbox(store, store->organizeRunState().m_scheduler);
    if (model) {
        const ProgressCallback progress = mailbox->callback();
        const CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
        task.onCancel([cancelled] { cancelled->store(true); });
        QList<ProposedCategory> categories = proposals;
        if (std::none_of(categories.cbegin(), categories.cend(),
                         [](const ProposedCategory& c) { return c.name == CatchAll::name; }))
            categories.append(CatchAll::proposal());
        QStringList names;
        for (const ProposedCategory& category : categories)
            names.append(category.name);
        const OrganizeProgress base{OrganizeProgress::Phase::sorting, 0, itemCount, names, {}};
        progress(base);
        try {
            QCoro::Task<QHash<QUuid, QString>> sorting = FoundationModelOrganizer::sortPhase(
                items, categories, modelBatchSize, modelConcurrency, progress, postedPartial(store, run, {}),
                base, enginePlatform(std::move(model)), cancelled);
            assignments = co_await sorting;
            progress(OrganizeProgress{OrganizeProgress::Phase::finishing, itemCount, itemCount, names, {}});
        } catch (...) {
            assignments.clear(); // whatever was not filed goes to the rule sorter below
        }
        if (task.isCancelled()) {
            task.markFinished();
            mailbox->flush();
            co_return;
        }
    }
    QList<OrganizerItem> leftovers;
    for (const OrganizerItem& item : items)
        if (!assignments.contains(item.id))
            leftovers.append(item);
    if (!leftovers.isEmpty()) {
        QFuture<QHash<QUuid, QString>> work = QtConcurrent::run(
            BackgroundPool::instance(), [proposals = std::move(proposals), leftovers = std::move(leftovers)] {
                return HeuristicOrganizer().sortInto(proposals, leftovers);
            });
        const QHash<QUuid, QString> sorted = co_await work;
        for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
            if (!assignments.contains(it.key()))
                assignments.insert(it.key(), it.value());
    }
    task.markFinished();
    mailbox->flush();
    if (!store || task.isCancelled() || store->organizeRun() != run)
        co_return;
    store->organizeRunState().finishSortingRun(assignments, itemCount);
}

void OrganizeRunState::finishSortingRun(const QHash<QUuid, QString>& assignments, qsizetype itemCount)
{
    m_store.applySorting(assignments);
    setOrganizing(false);
    m_store.scheduleSave();
    m_store.showToast(
        QStringLiteral("tray.and.arrow.down"),
        LibraryStore::importToast(QStringLiteral("Sorted ") + QLocale().toString(qint64(itemCount)) +
                                      QStringLiteral(" new bookmark") + (itemCount == 1 ? "" : "s"),
                                  m_importRefusals));
}
