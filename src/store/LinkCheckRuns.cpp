// Link-check runs: the store checks all or chosen bookmarks, records each result as it arrives,
// saves along the way, can be stopped, and ends with one summary toast.

#include "store/LinkCheckRuns.h"

#include "services/LinkChecker.h"
#include "store/Announce.h"
#include "store/LibraryStore.h"

#include <QLocale>

namespace {

constexpr qint64 saveEvery = 50; // results between two saves during a run

// "Couldn't check 3 links: names didn't resolve"; empty when every link was checked.
QString uncheckedSentence(qint64 namesFailing, qint64 noAnswer)
{
    const qint64 count = namesFailing + noAnswer;
    if (count == 0)
        return {};
    QStringList why;
    if (namesFailing > 0)
        why.append(QStringLiteral("names didn't resolve"));
    if (noAnswer > 0)
        why.append(QStringLiteral("connections closed without an answer"));
    return QStringLiteral("Couldn't check ") + QLocale().toString(count) +
           (count == 1 ? QStringLiteral(" link: ") : QStringLiteral(" links: ")) +
           why.join(QStringLiteral(", "));
}

} // namespace

LinkCheckRuns::LinkCheckRuns(LibraryStore& store, std::shared_ptr<LinkChecker> checker)
    : m_store(store), m_linkChecker(std::move(checker))
{
}

void LinkCheckRuns::checkLinks(const std::optional<QSet<QUuid>>& ids)
{
    if (m_isCheckingLinks)
        return;
    QList<std::pair<QUuid, URL>> targets;
    for (const Bookmark& bookmark : m_store.bookmarks())
        if (!ids || ids->contains(bookmark.id))
            targets.append({bookmark.id, bookmark.url});
    if (targets.isEmpty())
        return;

    setCheckingLinks(true);
    setLinkCheckDone(0);
    setLinkCheckTotal(targets.size());
    if (!m_linkChecker)
        m_linkChecker = LinkChecker::standard();
    const TaskHandle task = TaskHandle::create();
    // A store that goes away stops its run: the open requests are aborted.
    QObject::connect(&m_store, &QObject::destroyed, [task] { task.cancel(); });
    setLinkCheckTask(task);
    runLinkCheck(QPointer<LibraryStore>(&m_store), m_linkChecker, std::move(targets), task);
}

QCoro::Task<> LinkCheckRuns::runLinkCheck(QPointer<LibraryStore> store, std::shared_ptr<LinkChecker> checker,
                                          QList<std::pair<QUuid, URL>> targets, TaskHandle task)
{
    QList<LinkChecker::Target> checks;
    for (const auto& [id, url] : targets)
        checks.append(LinkChecker::Target{id, url});
    struct UncheckedCounts {
        qint64 namesFailing = 0; // names did not resolve
        qint64 noAnswer = 0;     // connections closed before an answer, twice
    };
    auto unchecked = std::make_shared<UncheckedCounts>(); // links not judged: each keeps the verdict it had
    // A run that was stopped, or replaced after a reset, records nothing more.
    LinkChecker::OnResult record = [store, task, unchecked](const QUuid& id,
                                                            const LinkChecker::Outcome& outcome) {
        if (!store || task.isCancelled())
            return;
        LinkCheckRuns& runs = store->linkCheckRuns();
        if (const LinkCheck* verdict = std::get_if<LinkCheck>(&outcome)) {
            runs.recordLinkCheck(id, *verdict);
            return;
        }
        if (std::get<LinkChecker::Unchecked>(outcome) == LinkChecker::Unchecked::namesFailing)
            ++unchecked->namesFailing;
        else
            ++unchecked->noAnswer;
        runs.setLinkCheckDone(runs.m_linkCheckDone + 1); // counted in the progress
    };
    QCoro::Task<> checking = checker->checkAll(std::move(checks), std::move(record), task);
    co_await checking;
    task.markFinished();
    if (!store || store->linkCheckTask() != task)
        co_return; // the library was reset meanwhile; a newer run may own the state now

    const QList<Bookmark>& bookmarks = store->bookmarks();
    const auto broken = std::count_if(bookmarks.cbegin(), bookmarks.cend(),
                                      [](const Bookmark& b) { return b.linkCheck && b.linkCheck->broken; });
    store->linkCheckRuns().setCheckingLinks(false);
    store->scheduleSave();
    if (task.isCancelled())
        co_return;
    // Links that could not be checked are said: "All links work" would not be true.
    const QString notChecked = uncheckedSentence(unchecked->namesFailing, unchecked->noAnswer);
    if (broken > 0) {
        QString message = QString::number(broken) + QStringLiteral(" broken link") +
                          (broken == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found");
        if (!notChecked.isEmpty())
            message += QStringLiteral(". ") + notChecked;
        store->showToast(QStringLiteral("exclamationmark.triangle"), message, QStringLiteral("Show"),
                         [store] {
                             if (store)
                                 store->setSelection(SidebarItem::broken());
                         });
    } else if (!notChecked.isEmpty()) {
        store->showToast(QStringLiteral("exclamationmark.triangle"), notChecked);
    } else {
        store->showToast(QStringLiteral("checkmark.seal"), QStringLiteral("All ") +
                                                               QLocale().toString(qint64(targets.size())) +
                                                               QStringLiteral(" links work"));
    }
}

void LinkCheckRuns::recordLinkCheck(const QUuid& id, const LinkCheck& result)
{
    setLinkCheckDone(m_linkCheckDone + 1);
    const QList<Bookmark>& bookmarks = m_store.bookmarks();
    const auto found =
        std::find_if(bookmarks.cbegin(), bookmarks.cend(), [&id](const Bookmark& b) { return b.id == id; });
    if (found == bookmarks.cend())
        return; // deleted during the run: counted, not kept
    const qsizetype index = found - bookmarks.cbegin();
    m_store.updateBookmarks([index, &result](QList<Bookmark>& list) { list[index].linkCheck = result; });
    if (m_linkCheckDone % saveEvery == 0)
        m_store.scheduleSave();
}

void LinkCheckRuns::stop()
{
    if (m_linkCheckTask)
        m_linkCheckTask->cancel();
    setLinkCheckTask(std::nullopt);
    setCheckingLinks(false);
}

void LinkCheckRuns::setCheckingLinks(bool checking)
{
    assignAnnouncing(m_isCheckingLinks, checking, m_store, &LibraryStore::isCheckingLinksChanged);
}

void LinkCheckRuns::setLinkCheckDone(qint64 done)
{
    assignAnnouncing(m_linkCheckDone, done, m_store, &LibraryStore::linkCheckDoneChanged);
}

void LinkCheckRuns::setLinkCheckTotal(qint64 total)
{
    assignAnnouncing(m_linkCheckTotal, total, m_store, &LibraryStore::linkCheckTotalChanged);
}

void LinkCheckRuns::setLinkCheckTask(const std::optional<TaskHandle>& task)
{
    assignAnnouncing(m_linkCheckTask, task, m_store, &LibraryStore::linkCheckTaskChanged);
}
