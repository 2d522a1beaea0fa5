// The language-model run and its sorting phase: folder matches first, then numbered batches with
// at most `concurrency` requests in flight, each batch answered by the model, by halves of itself,
// by the nearest category in meaning or by "Everything Else".

#include "ai/FoundationModelOrganizer.h"

#include "ai/EmbeddingIndex.h"
#include "ai/HeuristicOrganizer.h"
#include "platform/core/SentenceEmbedding.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using SortUnit = FoundationModelOrganizer::SortUnit;
using SortPair = FoundationModelOrganizer::SortPair;

// The limit of 1.0 accepts a category up to perpendicular to the text, so the catch-all is used
// when even the nearest one points away from it, or when there is no vector to compare.
QString nearestOrCatchAll(EmbeddingIndex& embedder, const SortUnit& unit)
{
    return embedder.nearest(unit.fallbackText, FoundationModelOrganizer::fallbackDistance)
        .value_or(CatchAll::name);
}

// The state of one sorting phase's batch group. Only the group's loop touches result, done, next
// and base; the queue is how batch tasks hand their answers back, in the order they finish.
struct BatchGroup {
    QList<QList<SortUnit>> batches;
    QStringList names;
    QString instructions;
    std::shared_ptr<LanguageModel> model;
    std::shared_ptr<EmbeddingIndex> embedder;
    CancelFlag cancelled;                                                   // the run's
    CancelFlag groupCancelled = std::make_shared<std::atomic<bool>>(false); // after the first failure
    ProgressCallback progress;
    PartialCallback partial;
    OrganizeProgress base;
    qsizetype itemCount = 0;
    int concurrency = 1;
    QThreadPool* pool = nullptr;

    // Starts with the folder matches, and each merged batch adds its bookmarks.
    QHash<QUuid, QString> result;
    qsizetype done = 0;
    qsizetype next = 0;
    // Batches started whose outcome the loop has not taken yet. Only the loop changes it, so it
    // needs no lock.
    int running = 0;

    struct Finished {
        std::optional<QList<SortPair>> pairs; // none: the batch failed (it was cancelled)
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Finished> finished;

    bool isCancelled() const { return cancelled->load() || groupCancelled->load(); }

    // Called from the loop only, which is why `next` can advance without a lock. The task captures
    // its own copy of the index.
    void addNext()
    {
        if (next >= batches.size())
            return;
        const qsizetype index = next++;
        ++running;
        // The task holds a bare `this`. In sortPhase the pool is declared after the group, so the
        // pool's destructor waits for its tasks before the group can go.
        pool->start([this, index] {
            Finished outcome;
            try {
                // A batch that finds a flag set leaves `pairs` empty, which run() reads as
                // failure. `sort` gets the run's flag alone, so `groupCancelled` holds back
                // batches not yet begun.
                if (!isCancelled())
                    outcome.pairs = FoundationModelOrganizer::sort(batches[index], names, instructions,
                                                                   *model, *embedder, cancelled);
            } catch (...) {
                // `sort` answers every failure itself; anything left counts as the batch failing.
            }
            {
                // An outcome is queued even for a failed batch: run() waits for one per started
                // task and would block forever if one were missing.
                std::lock_guard lock(mutex);
                finished.push_back(std::move(outcome));
            }
            changed.notify_all();
        });
    }

    Finished takeFinished()
    {
        std::unique_lock lock(mutex);
        // The predicate covers both spurious wakeups and an outcome queued before the wait began.
        changed.wait(lock, [this] { return !finished.empty(); });
        Finished outcome = std::move(finished.front());
        finished.pop_front();
        return outcome;
    }

    void merge(const QList<SortPair>& pairs)
    {
        // The partial callback gets this batch's placements alone, not the whole result so far.
        QHash<QUuid, QString> own;
        for (const auto& [unit, name] : pairs) {
            for (const QUuid& id : unit.ids) {
                result.insert(id, name);
                own.insert(id, name);
            }
            // Counts bookmarks, not lines, since one unit may stand for many of a site.
            done += unit.ids.size();
        }
        partial(PartialUpdate(own));
        base.completed = std::min(done, itemCount);
        QList<OrganizeProgress::Placement> recent;
        // Newest first: the batch's last four pairs in reverse, then older entries up to six.
        // After a batch of ten that is pairs 9, 8, 7 and 6, then the two newest from before.
        for (qsizetype i = pairs.size() - 1; i >= 0 && i >= pairs.size() - 4; --i)
            recent.append({QUuid::createUuid(), pairs[i].first.label, pairs[i].second});
        recent.append(base.recent);
        if (recent.size() > 6)
            recent.resize(6);
        base.recent = recent;
        progress(base);
    }

    // Runs on a thread of the phase's pool; waits on its children, which run on the others.
    bool run()
    {
        // Starts the first `concurrency` batches. After that each merged batch starts one more, so
        // the number in flight never rises above that.
        for (int i = 0; i < concurrency && i < batches.size(); ++i)
            addNext();
        bool failed = false;
        // Keeps draining after a failure, so every started task has reported before the loop
        // returns. No new batch is started then.
        while (running > 0) {
            Finished outcome = takeFinished();
            --running;
            if (failed)
                continue; // answers after the first failure are discarded
            if (!outcome.pairs) {
                failed = true;
                groupCancelled->store(true);
                continue;
            }
            merge(*outcome.pairs);
            addNext();
        }
        return !failed;
    }
};

} // namespace

// Any exception splits the batch and asks again for each half, down to single lines, which are
// then filed without the model. Ten failing lines become 5 and 5, then 2 and 3, and so on. Both
// halves use the same instructions and names, and the left half's pairs come first.
QList<SortPair> FoundationModelOrganizer::sort(const QList<SortUnit>& units, const QStringList& names,
                                               const QString& instructions, LanguageModel& model,
                                               EmbeddingIndex& embedder, const CancelFlag& cancelled)
{
    QList<SortPair> answer;
    try {
        answer = requestSort(units, names, instructions, model, cancelled);
    } catch (...) {
        if (units.size() == 1)
            return {{units.first(), nearestOrCatchAll(embedder, units.first())}};
        const qsizetype half = units.size() / 2;
        QList<SortPair> pairs = sort(units.first(half), names, instructions, model, embedder, cancelled);
        pairs.append(sort(units.mid(half), names, instructions, model, embedder, cancelled));
        return pairs;
    }
    // requestSort returns pairs for answered units only, so as many pairs as units means nothing
    // is left open.
    if (answer.size() >= units.size())
        return answer;
    QSet<QUuid> answered;
    for (const auto& pair : answer)
        for (const QUuid& id : pair.first.ids)
            answered.insert(id);
    // The first id is enough to recognize a unit, as `ids` is never empty. Units filled in here go
    // to the end, so the pairs may no longer follow unit order.
    for (const SortUnit& unit : units)
        if (!answered.contains(unit.ids.first()))
            answer.append({unit, nearestOrCatchAll(embedder, unit)});
    return answer;
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<QHash<QUuid, QString>>
FoundationModelOrganizer::sortPhase(QList<OrganizerItem> items, QList<ProposedCategory> categories,
                                    int batchSize, int concurrency, ProgressCallback progress,
                                    PartialCallback partial, OrganizeProgress base, Platform platform,
                                    CancelFlag cancelled)
{
    auto group = std::make_shared<BatchGroup>();
    for (const ProposedCategory& category : categories)
        group->names.append(category.name);

    // Items whose folder already settles the category skip the model. They are reported at once
    // and counted as done, so later progress continues from them.
    const QHash<QUuid, QString> direct = folderMatches(items, categories);
    if (!direct.isEmpty()) {
        partial(PartialUpdate(direct));
        OrganizeProgress report = base;
        report.completed = direct.size();
        progress(report);
    }
    group->result = direct;
    group->done = direct.size();

    QList<OrganizerItem> remaining;
    for (const OrganizerItem& item : items)
        if (!direct.contains(item.id))
            remaining.append(item);
    const QList<SortUnit> units = makeUnits(remaining);
    // The last batch takes the remainder: 25 units at a size of 10 make 10, 10 and 5. `batchSize`
    // must be positive or the loop would not advance.
    for (qsizetype start = 0; start < units.size(); start += batchSize)
        group->batches.append(units.mid(start, batchSize));

    group->embedder = std::make_shared<EmbeddingIndex>(categories, platform.embedding);
    group->instructions = sortingInstructions(categories);
    group->model = platform.model;
    // A null flag is replaced because isCancelled() dereferences it without a test.
    group->cancelled = cancelled ? cancelled : std::make_shared<std::atomic<bool>>(false);
    group->progress = std::move(progress);
    group->partial = std::move(partial);
    group->base = std::move(base);
    group->itemCount = items.size();
    group->concurrency = concurrency;

    // A pool of the phase's own: the loop blocks waiting for its batches, which would starve a
    // shared pool whose threads were all taken by such loops.
    QThreadPool pool;
    // The extra thread is for run() itself, which blocks while it waits. With a concurrency of 2
    // the pool has 3 threads; with just 2, one batch at a time could run.
    pool.setMaxThreadCount(concurrency + 1);
    group->pool = &pool;
    QFuture<bool> work = QtConcurrent::run(&pool, [group] { return group->run(); });
    const bool completed = co_await work;
    // run() returns false only after a batch came back without pairs. Placements already sent
    // through `partial` are not withdrawn.
    if (!completed)
        throw OrganizeCancelled();
    co_return group->result;
}

QCoro::Task<OrganizerResult> FoundationModelOrganizer::organize(QList<OrganizerItem> items,
                                                                Granularity granularity,
                                                                ProgressCallback progress,
                                                                PartialCallback partial,
                                                                CancelFlag cancelled) const
{
    const qint64 total = items.size();
    progress(OrganizeProgress{OrganizeProgress::Phase::designing, 0, total, {}, {}});
    QCoro::Task<QList<ProposedCategory>> planning =
        designTaxonomy(items, granularity, m_platform.model, cancelled);
    QList<ProposedCategory> plan = co_await planning;
    if (cancelled && cancelled->load())
        throw OrganizeCancelled();
    // The catch-all must be in the plan before sorting, because the fallback files bookmarks under
    // that name whether or not the model proposed it.
    if (std::none_of(plan.cbegin(), plan.cend(),
                     [](const ProposedCategory& c) { return c.name == CatchAll::name; }))
        plan.append(CatchAll::proposal());
    QStringList names;
    for (const ProposedCategory& category : plan)
        names.append(category.name);
    const OrganizeProgress base{OrganizeProgress::Phase::sorting, 0, total, names, {}};
    progress(base);
    // The plan is announced before sorting starts, so a receiver knows the categories before the
    // first placements name them.
    partial(PartialUpdate(plan));

    QCoro::Task<QHash<QUuid, QString>> sorting =
        sortPhase(items, plan, m_batchSize, m_concurrency, progress, partial, base, m_platform, cancelled);
    QHash<QUuid, QString> assignments = co_await sorting;

    progress(OrganizeProgress{OrganizeProgress::Phase::finishing, total, total, names, {}});
    // Categories that received no bookmark are dropped, the catch-all included, before small ones
    // are merged. `kept` preserves the plan's order.
    QSet<QString> used;
    for (const QString& name : assignments)
        used.insert(name);
    QList<ProposedCategory> kept;
    for (const ProposedCategory& category : plan)
        if (used.contains(category.name))
            kept.append(category);
    const QList<ProposedCategory> categories =
        HeuristicOrganizer::mergeSmall(kept, assignments, granularity, 0);
    co_return OrganizerResult{categories, assignments, engineName};
}
