// The organize and sorting runs: the language-model engine or the rule sorter works over copies of
// the library's items and posts its progress and partial results; results are applied on the main
// thread only while the run counter still names the run, so a cancelled or superseded run changes
// nothing afterwards.

#include "ai/FoundationModelOrganizer.h"
#include "ai/HeuristicOrganizer.h"
#include "ai/PlatformHosts.h"
#include "models/Text.h"
#include "platform/core/BackgroundPool.h"
#include "platform/core/Clock.h"
#include "platform/core/LanguageModel.h"
#include "platform/core/SentenceEmbedding.h"
#include "platform/core/Settings.h"
#include "store/LibraryStore.h"
#include "store/ProgressMailbox.h"
#include "store/SymbolPicker.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QLocale>
#include <QtConcurrent>

namespace {

// The engines may report from any thread; the store takes the latest report once a frame.
std::shared_ptr<ProgressMailbox> progressMailbox(QPointer<LibraryStore> store,
                                                 std::shared_ptr<Scheduler> scheduler)
{
    // The callback runs later, perhaps after the store is gone, so it holds a guarded pointer and
    // drops the report in that case.
    return ProgressMailbox::make(std::move(scheduler), [store](const OrganizeProgress& progress) {
        if (store)
            store->setProgress(progress);
    });
}

// A plan or a batch of placements becomes one main-thread task, applied only while the run that
// sent it is still the store's run.
PartialCallback postedPartial(QPointer<LibraryStore> store, qint64 run, QList<Bookmark> kept)
{
    // The engine may call this from a worker thread, so it only copies the update and posts it.
    // The store is looked at nowhere but in the posted task, on the application object's thread.
    return [store, run, kept = std::move(kept)](const PartialUpdate& update) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [store, run, kept, update] {
                // The check is made when the task runs, not when it is posted: the store may be
                // gone by then, or a newer run may have raised the counter while the task waited
                // in the queue.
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

// Both kinds of run, organizing and sorting, hand these two values to the model engine.
constexpr int modelBatchSize = 10;
constexpr int modelConcurrency = 2;

// Tells a stop from a failure, as only a failure may fall back to the rule sorter. An exception
// pointer can be examined only by throwing it again, and it must not be null.
bool isCancellation(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrganizeCancelled&) {
        return true;
    } catch (const LanguageModel::Error& modelError) {
        return modelError.isCancellation();
    } catch (...) {
        // Whatever is not known to be a cancellation counts as a failure, so an unexpected
        // exception still leads to a sorted library.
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
            // The run may be cancelled, or the store deleted, between the call and this turn of
            // the event loop. Nobody else would then finish the task, as start() is never called.
            if (!store || task.isCancelled()) {
                task.markFinished();
                return;
            }
            start();
        },
        Qt::QueuedConnection);
}

bool isGenericFolder(const QString& lowered)
{
    // Shared by the main thread and by prepare() on a pool thread. C++ makes the first
    // initialization of a local static happen once, and the set is only read afterwards.
    static const QSet<QString> generic = {
        QStringLiteral("bookmarks bar"),     QStringLiteral("other bookmarks"), QStringLiteral("mobile bookmarks"),
        QStringLiteral("favorites"),         QStringLiteral("bookmarks menu"),  QStringLiteral("bookmarks toolbar"),
        QStringLiteral("imported"),          QStringLiteral("reading list"),    QStringLiteral("favourites bar"),
        QStringLiteral("favorites bar"),
    };
    return generic.contains(lowered) || lowered.startsWith(QStringLiteral("imported from"));
}

// Lets an engine's spelling of a name differ in case from the category's: "NEWS" and "News" both
// look up "news". Of several categories with that key the first keeps it.
QHash<QString, QUuid> lookupByName(const QList<BookmarkCategory>& categories)
{
    QHash<QString, QUuid> lookup;
    for (const BookmarkCategory& category : categories) {
        const QString key = category.name.toLower();
        if (!lookup.contains(key))
            lookup.insert(key, category.id);
    }
    return lookup;
}

// What an organize run works from, read off the main thread from the library as it was at the
// start: the bookmarks placed by hand (kept where they are), the sites learned from them, and an
// item for every other bookmark whose site is not learned, in library order.
struct Prepared {
    QList<Bookmark> kept;
    QHash<QString, QUuid> learned;
    QList<OrganizerItem> items;
};

// Splits the library three ways. A bookmark placed by hand is kept, one on a learned host is in
// neither list because filed() places it by its host, and the rest become items for the engine.
Prepared prepare(const QList<Bookmark>& library, const QList<BookmarkCategory>& categories)
{
    Prepared prepared;
    // Learned before the loop, which needs the complete set: a hand placement late in the library
    // also decides about bookmarks before it.
    prepared.learned = LibraryStore::learnedHosts(library, categories);
    prepared.items.reserve(library.size());
    for (const Bookmark& bookmark : library) {
        // Tested first, so a bookmark placed by hand is kept even when its host is learned. One
        // held in Unsorted by hand is kept too.
        if (bookmark.isManuallyPlaced)
            prepared.kept.append(bookmark);
        else if (!prepared.learned.contains(bookmark.host()))
            prepared.items.append(LibraryStore::organizerItem(bookmark));
    }
    return prepared;
}

} // namespace

// --- Run state ---

EnginePreference LibraryStore::enginePreference() const
{
    // Falls back to automatic twice over: when nothing is stored, and when the stored text is no
    // known value.
    const std::optional<QString> stored = m_settings->string(engineKey);
    return stored ? enginePreferenceFromRawValue(*stored).value_or(EnginePreference::automatic)
                  : EnginePreference::automatic;
}

Granularity LibraryStore::granularity() const
{
    const std::optional<QString> stored = m_settings->string(granularityKey);
    return stored ? granularityFromRawValue(*stored).value_or(Granularity::balanced) : Granularity::balanced;
}

std::optional<QString> LibraryStore::timeLeftText() const
{
    // An estimate is offered for the sorting phase alone; in other phases, and while the clock has
    // none to give, the caller gets no text.
    if (m_progress.phase != OrganizeProgress::Phase::sorting)
        return std::nullopt;
    const std::optional<double> seconds = m_clock.remaining(m_progress.total, m_progress.completed, m_clockSource->now());
    if (!seconds)
        return std::nullopt;
    return ProgressClock::describe(*seconds);
}

qsizetype LibraryStore::unsortedCount() const
{
    // Bookmarks kept in Unsorted by hand are left out: they are where the person wants them, and a
    // sorting run does not touch them either.
    return std::count_if(m_bookmarks.cbegin(), m_bookmarks.cend(),
                         [](const Bookmark& b) { return !b.categoryID && !b.isManuallyPlaced; });
}

// Gives the engine a short hint of where a bookmark came from: the last two folder names that mean
// something. "Imported", "Recipes" gives "Recipes"; "Home", "Garden", "Tools" gives "Garden /
// Tools".
QString LibraryStore::meaningfulFolder(const QStringList& path)
{
    QStringList kept;
    for (const QString& name : path)
        if (!isGenericFolder(name.toLower()))
            kept.append(name);
    // Keeps the end of the path, where folders are most specific. The lower bound of zero stops a
    // path of one or no names from asking for a negative position.
    return kept.mid(std::max<qsizetype>(0, kept.size() - 2)).join(QStringLiteral(" / "));
}

OrganizerItem LibraryStore::organizerItem(const Bookmark& bookmark)
{
    return {bookmark.id, bookmark.displayTitle(), bookmark.host(), meaningfulFolder(bookmark.originalPath)};
}

// --- The organize run ---

void LibraryStore::startOrganizeRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model)
{
    // Guards the shared run state below: a second start would replace the kept arrangement with
    // one taken halfway through the first run.
    if (m_isOrganizing || m_bookmarks.isEmpty())
        return;
    // With categories present this is a re-organize, and the current filing is kept before
    // anything changes it. A first run clears an older kept arrangement, and finishOrganizeRun()
    // later offers "Undo" only when there is one.
    setReorganizing(!m_categories.isEmpty());
    setPreviousArrangement(m_isReorganizing ? std::optional<Arrangement>(currentArrangement()) : std::nullopt);
    // A fresh clock, so that the time left is not estimated from an earlier run's pace.
    m_clock = ProgressClock();
    // The new number makes everything an earlier run still posts or awaits out of date: such work
    // compares its own number with the store's and drops its result.
    const qint64 run = advanceOrganizeRun();
    setOrganizing(true);
    setProgress(OrganizeProgress{OrganizeProgress::Phase::preparing, 0, m_bookmarks.size(), {}, {}});

    // A model given by the caller is preferred to the platform's. When no model is to be used,
    // null is passed on below even if one was given, which sends the run straight to the rule
    // sorter.
    if (useLanguageModel && !model)
        model = LanguageModel::platform();
    const TaskHandle task = TaskHandle::create();
    // Stored before the start is queued, so a cancellation can reach the handle even while the run
    // has not begun.
    setOrganizeTask(task);
    // The lists are shared, not copied: the run reads them as they are now on another thread.
    startRunTask(QPointer<LibraryStore>(this), task,
                 [store = QPointer<LibraryStore>(this), run, library = m_bookmarks, categories = m_categories,
                  granularity = granularity(), task, model = useLanguageModel ? std::move(model) : nullptr] {
                     // The returned task is not kept. A QCoro coroutine starts when it is called
                     // and goes on after its task object is gone.
                     runOrganize(store, run, library, categories, granularity, task, model);
                 });
}

// Prepares the items on a pool thread, lets the model or else the rule sorter place them, and
// passes the result to fileResult(). Arguments are taken by value because the coroutine outlives
// the call that started it. After each wait the store, the cancellation and the run number must be
// looked at again, as any of them may have changed.
QCoro::Task<> LibraryStore::runOrganize(QPointer<LibraryStore> store, qint64 run, QList<Bookmark> library,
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
        // Runs at every co_return below, so no way out of the run needs its own clean-up of the
        // large lists.
        ~Held()
        {
            BackgroundPool::release(std::move(preparing), std::move(prepared), std::move(work),
                                    std::move(result));
        }
    } held;
    held.preparing =
        QtConcurrent::run(BackgroundPool::instance(), prepare, std::move(library), std::move(categories));
    held.prepared = co_await held.preparing;
    // Nothing has been reported yet and the mailbox does not exist, so finishing the task is all
    // there is to do.
    if (!store || task.isCancelled()) {
        task.markFinished();
        co_return;
    }
    // References into `held`, which lives as long as the coroutine. Later only the items are moved
    // out of it, so both stay valid across the waits.
    const QList<Bookmark>& kept = held.prepared.kept;
    const QHash<QString, QUuid>& learned = held.prepared.learned;
    const std::shared_ptr<ProgressMailbox> mailbox = progressMailbox(store, store->m_scheduler);
    const ProgressCallback progress = mailbox->callback();
    // Cancelling only drops the result; the flag lets the workers stop early as well.
    const CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared by the handler and the workers, so it stays alive for whichever of them
    // lasts longest, even past the end of this coroutine.
    task.onCancel([cancelled] { cancelled->store(true); });
    if (model) {
        // The exception is carried out of the handler because C++ allows no co_await inside a
        // catch block, and the fallback below has to wait for the rule sorter.
        std::exception_ptr failure;
        try {
            const FoundationModelOrganizer engine(enginePlatform(std::move(model)), modelBatchSize, modelConcurrency);
            // The items are passed without being moved: should the model fail, the rule sorter
            // below needs the same list.
            QCoro::Task<OrganizerResult> running = engine.organize(
                held.prepared.items, granularity, progress, postedPartial(store, run, kept), cancelled);
            held.result = co_await running;
        } catch (...) {
            failure = std::current_exception();
        }
        if (held.result) {
            task.markFinished();
            // Flushed before the result is applied, so that a progress report still held back does
            // not come in after the run has ended.
            mailbox->flush();
            // A cancellation can come in after the engine has its result but before this point;
            // the result is then dropped. The organizing flag is reset only when the run is still
            // current, since otherwise it belongs to a newer run.
            if (!store || task.isCancelled()) {
                if (store && store->m_organizeRun == run)
                    store->setOrganizing(false);
                co_return;
            }
            if (store->m_organizeRun == run) {
                // The result and lists are passed by value, so the filing has its own copies and
                // does not depend on this coroutine's locals.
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
            if (store && store->m_organizeRun == run)
                store->setOrganizing(false);
            co_return;
        }
    }
    // Reached without a model or after its failure. The items can be moved now, as nothing needs
    // them afterwards, and the same callback and flag serve this engine, so progress and stopping
    // work as before.
    held.work = QtConcurrent::run(
        BackgroundPool::instance(),
        [items = std::move(held.prepared.items), granularity, progress,
         cancelled]() -> std::optional<OrganizerResult> {
            // An exception becomes an empty result here, on the worker's side, so waiting for it
            // does not throw and the code below has one check for a run without a result.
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
    // A run that was stopped or has no result leaves the library as it is and only ends the
    // organizing state, provided no newer run has taken that over.
    if (!held.result || task.isCancelled()) {
        if (store->m_organizeRun == run)
            store->setOrganizing(false);
        co_return;
    }
    // A newer run owns the store's state now, so this one leaves without touching the flag.
    if (store->m_organizeRun != run)
        co_return;
    QCoro::Task<> filing = fileResult(store, run, *held.result, kept, learned);
    co_await filing;
}

// Turns an engine's result into the library's new filing. The slow part runs on a pool thread over
// a fixed version of the library; back on the main thread that work is used only if the library is
// still that version.
QCoro::Task<> LibraryStore::fileResult(QPointer<LibraryStore> store, qint64 run, OrganizerResult result,
                                       QList<Bookmark> kept, QHash<QString, QUuid> learned)
{
    // The library version this replaces, the result and the filing are freed on a pool thread.
    struct Held {
        OrganizerResult result;
        QList<Bookmark> library;
        QFuture<Filing> filing;
        ~Held() { BackgroundPool::release(std::move(result), std::move(library), std::move(filing)); }
    } held{std::move(result), store->m_bookmarks, {}};
    // The categories are made here (the symbols are picked here); the bookmarks are filed into
    // them on another thread, from the library as it is now.
    const QList<BookmarkCategory> categories = store->makeCategories(held.result.categories, kept);
    // Keeping a copy of each list is what makes the later test work: Qt lists share their data
    // until one of them is changed, so a list that is no longer shared with its copy has been
    // changed or replaced. No element has to be compared.
    const QList<BookmarkCategory> categoriesBefore = store->m_categories;
    // filed() is static and gets copies of all it needs, so it runs without the store and is not
    // harmed if the store goes away.
    held.filing = QtConcurrent::run(BackgroundPool::instance(), &LibraryStore::filed, held.library,
                                    categories, held.result.assignments, learned);
    Filing filedLibrary = co_await held.filing;
    // The store or the run may have gone during the wait; the filing is then simply discarded.
    if (!store || store->m_organizeRun != run)
        co_return;
    // Changed while it was filed (an edit, a sync): filed again here, from the library as it is.
    if (!store->m_bookmarks.isSharedWith(held.library) ||
        !store->m_categories.isSharedWith(categoriesBefore)) {
        // Both the categories and the filing made above are discarded together. New categories get
        // fresh ids each time, so a filing fits only the category list it was made with.
        store->finishOrganizeRun(held.result, kept, learned);
        co_return;
    }
    store->finishOrganizeRun(categories, std::move(filedLibrary), held.result.engineName);
}

// The slower way for a library that changed meanwhile: categories and filing are made again in one
// go on the main thread, so no edit can come between them and their use.
void LibraryStore::finishOrganizeRun(const OrganizerResult& result, const QList<Bookmark>& kept,
                                     const QHash<QString, QUuid>& learned)
{
    const QList<BookmarkCategory> categories = makeCategories(result.categories, kept);
    finishOrganizeRun(categories, filed(m_bookmarks, categories, result.assignments, learned),
                      result.engineName);
}

void LibraryStore::finishOrganizeRun(const QList<BookmarkCategory>& categories, Filing filing,
                                     const QString& engineName)
{
    // The filing is applied before the organizing flag goes down, so nothing sees the run as over
    // while the old filing is still in place. The message comes last, because its undo is refused
    // while a run is on.
    setReorganizing(false);
    applyFiling(categories, std::move(filing), engineName);
    setOrganizing(false);
    // Counted after the filing, so the numbers cover the whole library, with the bookmarks placed
    // by hand and the categories kept for them.
    const QString message = QStringLiteral("Sorted ") + QLocale().toString(qint64(m_bookmarks.size()))
        + QStringLiteral(" bookmarks into ") + QString::number(m_categories.size()) + QStringLiteral(" categories");
    // A kept arrangement exists here only after a re-organize, because the start of a first run
    // clears it. A first run has nothing to go back to and gets the tip instead.
    if (m_previousArrangement) {
        showToast(QStringLiteral("sparkles"), message, QStringLiteral("Undo"), [store = QPointer<LibraryStore>(this)] {
            if (store)
                store->restorePreviousArrangement();
        });
    } else {
        showToast(QStringLiteral("sparkles"), message);
        showFirstRunTipLater();
    }
}

// --- The sorting run ---

void LibraryStore::startSortingRun(bool useLanguageModel, std::shared_ptr<LanguageModel> model)
{
    if (m_isOrganizing)
        return;
    // What the person has taught by hand is applied first and needs no engine, so only bookmarks
    // that are still unsorted after it go into the run.
    const qsizetype filed = applyLearnedHosts(learnedHosts());
    // Collected after the learned hosts were applied, as that call replaces the bookmarks. Those
    // kept in Unsorted by hand are left out.
    QList<OrganizerItem> items;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        if (!bookmark.categoryID && !bookmark.isManuallyPlaced)
            items.append(organizerItem(bookmark));
    // With nothing left there is no run: no flag is set and no number used. The message appears
    // only if something moved, as "Filed 1 bookmark the way you taught it" or "Filed 3 bookmarks
    // the way you taught it".
    if (items.isEmpty()) {
        if (filed > 0)
            showToast(QStringLiteral("graduationcap"), QStringLiteral("Filed ") + QString::number(filed)
                                                           + QStringLiteral(" bookmark") + (filed == 1 ? "" : "s")
                                                           + QStringLiteral(" the way you taught it"));
        return;
    }

    // Set only now, past the early return, which would otherwise leave the store marked as
    // organizing. Unlike an organize run, this one keeps no arrangement to go back to, since it
    // adds to the categories without replacing them.
    setOrganizing(true);
    m_clock = ProgressClock();
    const qint64 run = advanceOrganizeRun();
    // The present categories are offered to the engine in the form of proposals, so that it sorts
    // into them and needs no plan of its own.
    QList<ProposedCategory> proposals;
    QStringList names;
    for (const BookmarkCategory& category : m_categories) {
        proposals.append({category.name, category.symbol, category.summary});
        names.append(category.name);
    }
    setProgress(OrganizeProgress{OrganizeProgress::Phase::sorting, 0, items.size(), names, {}});
    // As for an organize run, a null model passed on below means that the rule sorter does all the
    // work.
    if (useLanguageModel && !model)
        model = LanguageModel::platform();
    const TaskHandle task = TaskHandle::create();
    setOrganizeTask(task);
    startRunTask(QPointer<LibraryStore>(this), task,
                 [store = QPointer<LibraryStore>(this), run, proposals = std::move(proposals), items = std::move(items),
                  task, model = useLanguageModel ? std::move(model) : nullptr] {
                     runSorting(store, run, proposals, items, task, model);
                 });
}

// Sorts the items into the given categories, by the model where there is one, and sends whatever
// it left to the rule sorter. A failure of the model therefore costs quality, not the run.
QCoro::Task<> LibraryStore::runSorting(QPointer<LibraryStore> store, qint64 run, QList<ProposedCategory> proposals,
                                       QList<OrganizerItem> items, TaskHandle task,
                                       std::shared_ptr<LanguageModel> model)
{
    // The count of all items, taken before they are split up, since progress and the final message
    // speak of the whole run and not of the leftovers.
    const qsizetype itemCount = items.size();
    QHash<QUuid, QString> assignments;
    // The store can be used here without a check: startRunTask() tested it just before the start,
    // and nothing has been awaited since.
    const std::shared_ptr<ProgressMailbox> mailbox = progressMailbox(store, store->m_scheduler);
    if (model) {
        const ProgressCallback progress = mailbox->callback();
        const CancelFlag cancelled = std::make_shared<std::atomic<bool>>(false);
        task.onCancel([cancelled] { cancelled->store(true); });
        // The model works on a copy that always has the catch-all, so it can place a bookmark that
        // fits nowhere else. `proposals` stays without that addition for the rule sorter below.
        QList<ProposedCategory> categories = proposals;
        if (std::none_of(categories.cbegin(), categories.cend(),
                         [](const ProposedCategory& c) { return c.name == CatchAll::name; }))
            categories.append(CatchAll::proposal());
        QStringList names;
        for (const ProposedCategory& category : categories)
            names.append(category.name);
        const OrganizeProgress base{OrganizeProgress::Phase::sorting, 0, itemCount, names, {}};
        // Reported before the first batch, so that the names and a count of zero are shown while
        // the model is still starting.
        progress(base);
        try {
            // The list of kept bookmarks is empty because applyPartial() reads it only for a plan,
            // and here the categories already exist.
            QCoro::Task<QHash<QUuid, QString>> sorting = FoundationModelOrganizer::sortPhase(
                items, categories, modelBatchSize, modelConcurrency, progress, postedPartial(store, run, {}), base,
                enginePlatform(std::move(model)), cancelled);
            assignments = co_await sorting;
            progress(OrganizeProgress{OrganizeProgress::Phase::finishing, itemCount, itemCount, names, {}});
        } catch (...) {
            assignments.clear(); // whatever was not filed goes to the rule sorter below
        }
        // The handler above catches a cancellation like any failure, so the task itself is asked
        // which it was. Returning here keeps the rule sorter from starting on a run that was
        // stopped.
        if (task.isCancelled()) {
            task.markFinished();
            mailbox->flush();
            co_return;
        }
    }
    // Without a model, or after its failure, the assignments are empty and every item is left
    // over. If the model placed 18 of 20, the rule sorter gets the other 2.
    QList<OrganizerItem> leftovers;
    for (const OrganizerItem& item : items)
        if (!assignments.contains(item.id))
            leftovers.append(item);
    if (!leftovers.isEmpty()) {
        QFuture<QHash<QUuid, QString>> work =
            QtConcurrent::run(BackgroundPool::instance(), [proposals = std::move(proposals), leftovers = std::move(leftovers)] {
                return HeuristicOrganizer().sortInto(proposals, leftovers);
            });
        const QHash<QUuid, QString> sorted = co_await work;
        // The model's assignments come first; the rule sorter only fills gaps and never replaces
        // one.
        for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
            if (!assignments.contains(it.key()))
                assignments.insert(it.key(), it.value());
    }
    task.markFinished();
    mailbox->flush();
    // Any of these can have changed during the last wait. A stopped or replaced run must not file
    // bookmarks or end the organizing state of the run that followed it.
    if (!store || task.isCancelled() || store->m_organizeRun != run)
        co_return;
    store->finishSortingRun(assignments, itemCount);
}

// Files the assignments by name and ends the run. The result is applied to the bookmarks as they
// are now, so ones added meanwhile stay, and assignments for deleted ones find nothing to change.
void LibraryStore::finishSortingRun(const QHash<QUuid, QString>& assignments, qsizetype itemCount)
{
    const bool needsCatchAll = std::any_of(assignments.cbegin(), assignments.cend(),
                                           [](const QString& name) { return name == CatchAll::name; });
    const bool hasCatchAll = std::any_of(m_categories.cbegin(), m_categories.cend(),
                                         [](const BookmarkCategory& c) { return c.name == CatchAll::name; });
    // Must come before the lookup is built: a catch-all added later would be missing from it, and
    // the bookmarks assigned to it would end up unsorted.
    if (needsCatchAll && !hasCatchAll) {
        BookmarkCategory catchAll;
        catchAll.id = QUuid::createUuid();
        catchAll.name = CatchAll::name;
        catchAll.symbol = CatchAll::symbol;
        catchAll.summary = CatchAll::summary;
        // The next color by position, starting over when there are more categories than colors.
        catchAll.colorIndex = int(m_categories.size() % paletteColorCount);
        updateCategories([&catchAll](QList<BookmarkCategory>& categories) { categories.append(catchAll); });
    }
    const QHash<QString, QUuid> lookup = lookupByName(m_categories);
    QList<Bookmark> bookmarks = m_bookmarks;
    for (Bookmark& bookmark : bookmarks) {
        // A bookmark the person filed while the run worked stays where they put it.
        if (bookmark.isManuallyPlaced)
            continue;
        const auto assigned = assignments.constFind(bookmark.id);
        // A bookmark without an assignment keeps what it has. An assignment to a name that has no
        // category, perhaps deleted during the run, clears it instead.
        if (assigned == assignments.cend())
            continue;
        const auto id = lookup.constFind(assigned->toLower());
        bookmark.categoryID = id == lookup.cend() ? std::nullopt : std::optional<QUuid>(*id);
    }
    setBookmarks(bookmarks);
    setOrganizing(false);
    scheduleSave();
    // Speaks of all items given to the run, with "1 new bookmark" in the singular and "2 new
    // bookmarks" otherwise.
    showToast(QStringLiteral("tray.and.arrow.down"), QStringLiteral("Sorted ") + QLocale().toString(qint64(itemCount))
                                                         + QStringLiteral(" new bookmark") + (itemCount == 1 ? "" : "s"));
}

// --- Learned hosts and applying results ---

QHash<QString, QUuid> LibraryStore::learnedHosts() const
{
    return learnedHosts(m_bookmarks, m_categories);
}

// Static and free of store state, because prepare() calls it on a pool thread with the run's own
// lists. Each host placed by hand casts votes, and only an undisputed one is learned.
QHash<QString, QUuid> LibraryStore::learnedHosts(const QList<Bookmark>& bookmarks,
                                                 const QList<BookmarkCategory>& categories)
{
    QHash<QString, std::optional<QUuid>> votes; // none: a conflict
    for (const Bookmark& bookmark : bookmarks) {
        // Only a placement by hand into a category teaches; what an engine filed must not, or its
        // guesses would confirm themselves.
        if (!bookmark.isManuallyPlaced || !bookmark.categoryID)
            continue;
        const QString host = bookmark.host();
        // Hosts found in PlatformHosts are skipped, so filing one of their bookmarks by hand says
        // nothing about the others on the same host.
        if (PlatformHosts::contains(host))
            continue;
        const auto vote = votes.constFind(host);
        // The first vote sets the category, equal ones change nothing, and a different one empties
        // it for good. Two in News and one in Work leave the host unlearned: there is no majority.
        if (vote == votes.cend())
            votes.insert(host, bookmark.categoryID);
        else if (*vote && **vote != *bookmark.categoryID)
            votes[host] = std::nullopt;
    }
    QSet<QUuid> existing;
    for (const BookmarkCategory& category : categories)
        existing.insert(category.id);
    QHash<QString, QUuid> learned;
    // A vote for a category missing from the list is dropped too, as it would file bookmarks under
    // an id that leads nowhere.
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        if (it.value() && existing.contains(*it.value()))
            learned.insert(it.key(), *it.value());
    return learned;
}

// The number returned counts bookmarks whose category really changed; startSortingRun() shows it
// to the person, so those already in place must not be counted.
qsizetype LibraryStore::applyLearnedHosts(const QHash<QString, QUuid>& hosts)
{
    // Nothing learned: returns before the library is copied or walked.
    if (hosts.isEmpty())
        return 0;
    QList<Bookmark> bookmarks = m_bookmarks;
    qsizetype changed = 0;
    for (Bookmark& bookmark : bookmarks) {
        if (bookmark.isManuallyPlaced)
            continue;
        const auto learned = hosts.constFind(bookmark.host());
        if (learned != hosts.cend() && bookmark.categoryID != *learned) {
            bookmark.categoryID = *learned;
            ++changed;
        }
    }
    if (changed > 0) {
        setBookmarks(bookmarks);
        scheduleSave();
    }
    return changed;
}

// Called for a plan and again for the final result. Because a category is matched by name and
// keeps its id, those set by the plan are the same ones when the result arrives.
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
    // Categories used by bookmarks placed by hand come first and unchanged, even when no proposal
    // names them. Their names, colors and symbols are reserved before the proposals choose theirs.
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
        const QString key = proposed.name.toLower();
        if (usedNames.contains(key))
            continue;
        usedNames.insert(key);
        // Looks through all present categories and not only the reserved ones, so a category that
        // is proposed again keeps its id and looks.
        const auto existing = std::find_if(m_categories.cbegin(), m_categories.cend(),
                                           [&key](const BookmarkCategory& c) { return c.name.toLower() == key; });
        const bool found = existing != m_categories.cend();
        int color = -1;
        if (found) {
            color = existing->colorIndex;
        } else {
            // The loop stops at the first color not in use. When all are taken, the number of
            // categories so far decides: with a palette of 10 and 12 categories made, the next
            // gets 2.
            for (int index = 0; index < paletteColorCount && color < 0; ++index)
                if (!usedColors.contains(index))
                    color = index;
            if (color < 0)
                color = int(result.size() % paletteColorCount);
        }
        usedColors.insert(color);
        const QString symbol = found ? existing->symbol
                                     : m_symbolPicker->validated(proposed.symbol, proposed.name, proposed.summary, usedSymbols);
        usedSymbols.insert(symbol);
        BookmarkCategory category;
        category.id = found ? existing->id : QUuid::createUuid();
        // Name and summary come from the proposal even for a known category, so they follow the
        // newest plan while id, symbol and color stay.
        category.name = proposed.name;
        category.symbol = symbol;
        category.colorIndex = color;
        category.summary = proposed.summary;
        result.append(category);
    }
    return result;
}

// Runs on the main thread, called through postedPartial(), which has already checked the run
// number. A plan is expected before the batches, as a batch finds its categories by name among
// those then present.
void LibraryStore::applyPartial(const PartialUpdate& update, const QList<Bookmark>& keeping)
{
    if (!m_isOrganizing)
        return;
    if (const auto* plan = std::get_if<QList<ProposedCategory>>(&update)) {
        const QList<BookmarkCategory> categories = makeCategories(*plan, keeping);
        setCategories(categories);
        // The old categories may be gone, so every bookmark not placed by hand starts unsorted and
        // is filled in as batches arrive.
        QList<Bookmark> bookmarks = m_bookmarks;
        for (Bookmark& bookmark : bookmarks)
            if (!bookmark.isManuallyPlaced)
                bookmark.categoryID.reset();
        setBookmarks(bookmarks);
        // Tested against the new list, since a category open in the window may not be part of the
        // plan.
        if (m_selection && m_selection->kind() == SidebarItem::Kind::category
            && std::none_of(categories.cbegin(), categories.cend(),
                            [this](const BookmarkCategory& c) { return c.id == m_selection->categoryID(); }))
            setSelection(SidebarItem::all());
        return;
    }
    const auto& batch = std::get<QHash<QUuid, QString>>(update);
    // Built anew for each batch, because the categories may have been edited since the last one.
    const QHash<QString, QUuid> lookup = lookupByName(m_categories);
    QList<Bookmark> bookmarks = m_bookmarks;
    for (Bookmark& bookmark : bookmarks) {
        if (bookmark.isManuallyPlaced)
            continue;
        const auto assigned = batch.constFind(bookmark.id);
        if (assigned == batch.cend())
            continue;
        const auto id = lookup.constFind(assigned->toLower());
        bookmark.categoryID = id == lookup.cend() ? std::nullopt : std::optional<QUuid>(*id);
    }
    setBookmarks(bookmarks);
    scheduleSave();
}

// Files a finished result in one step on the calling thread, with no learned hosts and no message.
void LibraryStore::apply(const OrganizerResult& result, const QList<Bookmark>& keeping)
{
    const QList<BookmarkCategory> categories = makeCategories(result.categories, keeping);
    applyFiling(categories, filed(m_bookmarks, categories, result.assignments, {}), result.engineName);
}

// Called on a pool thread by fileResult() and directly by finishOrganizeRun(), so it must go on
// using nothing but its arguments. The bookmarks come by value: the changes are made to this copy
// and the caller's list stays as it was.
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
    // The cache is keyed by the name as written, so the lower-casing is also done once per
    // spelling. insert() returns the new entry, which saves a second search.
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
            // Clearing the mark as well lets learned hosts below, and later runs, file the
            // bookmark again; with it the bookmark would be stuck in Unsorted.
            bookmark.categoryID.reset();
            bookmark.isManuallyPlaced = false;
        }
        if (bookmark.categoryID)
            ++filing.counts[*bookmark.categoryID];
        if (!learned.isEmpty() && !bookmark.isManuallyPlaced) {
            const auto site = learned.constFind(bookmark.host());
            if (site != learned.cend())
                bookmark.categoryID = *site;
        }
    }
    filing.bookmarks = std::move(bookmarks);
    return filing;
}

// Puts a finished filing in place: bookmarks, categories in display order, and who organized and
// when. The filing must have been made with these same categories, since it refers to them by id.
void LibraryStore::applyFiling(QList<BookmarkCategory> categories, Filing filing, const QString& engineName)
{
    QSet<QUuid> ids;
    for (const BookmarkCategory& category : categories)
        ids.insert(category.id);
    setBookmarks(std::move(filing.bookmarks));

    // Only the bookmarks were moved out of the filing above, so its counts can still be read.
    const QHash<QUuid, qsizetype>& counts = filing.counts;
    // If just one of the two is the catch-all, the other goes first; otherwise the larger count
    // does. With News 4, the catch-all 9 and Work 7, the order is Work, News, catch-all. Equal
    // counts keep the order makeCategories() gave.
    std::stable_sort(categories.begin(), categories.end(), [&counts](const BookmarkCategory& a, const BookmarkCategory& b) {
        const bool aLast = a.name == CatchAll::name;
        const bool bLast = b.name == CatchAll::name;
        if (aLast != bLast)
            return bLast;
        return counts.value(a.id) > counts.value(b.id);
    });
    setCategories(categories);
    setLastOrganized(m_clockSource->now());
    setOrganizedBy(engineName);
    // Needed here as well as in applyPartial(), because the final result may drop a category that
    // the plan had or that was selected during the run.
    if (m_selection && m_selection->kind() == SidebarItem::Kind::category && !ids.contains(m_selection->categoryID()))
        setSelection(SidebarItem::all());
    scheduleSave();
}
