// Link-check runs: the store checks all or chosen bookmarks, records each result as it arrives,
// saves along the way, can be stopped, and ends with one summary toast.

#include "platform/core/Clock.h"
#include "services/LinkChecker.h"
#include "store/LibraryStore.h"

#include <QLocale>

namespace {

constexpr qint64 saveEvery = 50; // results between two saves during a run

} // namespace

void LibraryStore::checkLinks(const std::optional<QSet<QUuid>>& ids)
{
    if (m_isCheckingLinks)
        return;
    QList<std::pair<QUuid, URL>> targets;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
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
    connect(this, &QObject::destroyed, [task] { task.cancel(); });
    setLinkCheckTask(task);
    runLinkCheck(QPointer<LibraryStore>(this), m_linkChecker, std::move(targets), task);
}

QCoro::Task<> LibraryStore::runLinkCheck(QPointer<LibraryStore> store, std::shared_ptr<LinkChecker> checker,
                                         QList<std::pair<QUuid, URL>> targets, TaskHandle task)
{
    QList<LinkChecker::Target> checks;
    for (const auto& [id, url] : targets)
        checks.append(LinkChecker::Target{id, url});
    auto unresolved = std::make_shared<qint64>(0); // links not judged: names did not resolve
    // A run that was stopped, or replaced after a reset, records nothing more.
    LinkChecker::OnResult record = [store, task, unresolved](const QUuid& id,
                                                             const LinkChecker::Outcome& outcome) {
        if (!store || task.isCancelled())
            return;
        if (outcome) {
            store->recordLinkCheck(id, *outcome);
            return;
        }
        ++*unresolved; // counted in the progress; the bookmark keeps the verdict it had
        store->setLinkCheckDone(store->m_linkCheckDone + 1);
    };
    QCoro::Task<> checking = checker->checkAll(std::move(checks), std::move(record), task);
    co_await checking;
    task.markFinished();
    if (!store || store->m_linkCheckTask != task)
        co_return; // the library was reset meanwhile; a newer run may own the state now

    const auto broken = std::count_if(store->m_bookmarks.cbegin(), store->m_bookmarks.cend(),
                                      [](const Bookmark& b) { return b.linkCheck && b.linkCheck->broken; });
    store->setCheckingLinks(false);
    store->scheduleSave();
    if (task.isCancelled())
        co_return;
    // Links whose names did not resolve were not checked: "All links work" would not be true.
    const QString unchecked =
        *unresolved == 0 ? QString()
                         : QStringLiteral("Couldn't check ") + QLocale().toString(*unresolved) +
                               (*unresolved == 1 ? QStringLiteral(" link") : QStringLiteral(" links")) +
                               QStringLiteral(": names didn't resolve");
    if (broken > 0) {
        QString message = QString::number(broken) + QStringLiteral(" broken link") +
                          (broken == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" found");
        if (!unchecked.isEmpty())
            message += QStringLiteral(". ") + unchecked;
        store->showToast(QStringLiteral("exclamationmark.triangle"), message, QStringLiteral("Show"), [store] {
            if (store)
                store->setSelection(SidebarItem::broken());
        });
    } else if (!unchecked.isEmpty()) {
        store->showToast(QStringLiteral("exclamationmark.triangle"), unchecked);
    } else {
        store->showToast(QStringLiteral("checkmark.seal"),
                         QStringLiteral("All ") + QLocale().toString(qint64(targets.size())) + QStringLiteral(" links work"));
    }
}

void LibraryStore::recordLinkCheck(const QUuid& id, const LinkCheck& result)
{
    setLinkCheckDone(m_linkCheckDone + 1);
    const auto found = std::find_if(m_bookmarks.cbegin(), m_bookmarks.cend(),
                                    [&id](const Bookmark& b) { return b.id == id; });
    if (found == m_bookmarks.cend())
        return; // deleted during the run: counted, not kept
    const qsizetype index = found - m_bookmarks.cbegin();
    updateBookmarks([index, &result](QList<Bookmark>& bookmarks) { bookmarks[index].linkCheck = result; });
    if (m_linkCheckDone % saveEvery == 0)
        scheduleSave();
}

void LibraryStore::markLinksWorking(const QSet<QUuid>& ids)
{
    bool any = false;
    for (const Bookmark& bookmark : std::as_const(m_bookmarks))
        any = any || ids.contains(bookmark.id);
    if (any)
        updateBookmarks([this, &ids](QList<Bookmark>& bookmarks) {
            for (Bookmark& bookmark : bookmarks)
                if (ids.contains(bookmark.id))
                    bookmark.linkCheck = LinkCheck{m_clockSource->now(), false, std::nullopt};
        });
    scheduleSave();
}
