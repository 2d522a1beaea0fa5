// Discovery as the store runs it, and the loop that keeps the library in step with the browsers.

#include "platform/core/BackgroundPool.h"
#include "platform/core/FileTree.h"
#include "platform/core/Scheduler.h"
#include "store/BrowserSources.h"
#include "store/LibraryStore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

class StandardBrowserSources final : public BrowserSources {
public:
    StandardBrowserSources(BrowserDiscovery::Locations locations, std::shared_ptr<FileTree> tree)
        : m_locations(std::move(locations)), m_tree(std::move(tree))
    {
    }

    QCoro::Task<> discover(LibraryStore& store) override
    {
        QPointer<LibraryStore> guard(&store);
        store.setDiscovering(true);
        // Copies: this object may be gone when the search ends.
        // Awaited as a named future: GCC 12 destroys lambda temporaries of a co_await expression twice.
        QFuture<QList<DetectedSource>> search =
            QtConcurrent::run(BackgroundPool::instance(), [locations = m_locations, tree = m_tree] {
                return BrowserDiscovery::discover(locations, *tree);
            });
        const QList<DetectedSource> found = co_await search;
        if (!guard)
            co_return;
        guard->setDetectedSources(found);
        guard->setDiscovering(false);
    }

    void startAutoSync(LibraryStore& store) override
    {
        if (const std::optional<TaskHandle>& running = store.syncLoop())
            running->cancel();
        const TaskHandle loop = TaskHandle::create();
        store.setSyncLoop(loop);
        sleepThenCheck(QPointer<LibraryStore>(&store), loop);
    }

private:
    // One turn of the loop: wait, then check, then the next turn. The loop holds the store weakly
    // and ends with it, or when a newer loop replaces it.
    static void sleepThenCheck(QPointer<LibraryStore> store, TaskHandle loop)
    {
        if (!store || loop.isCancelled())
            return;
        store->scheduler().after(syncInterval, [store, loop] {
            if (loop.isCancelled())
                return;
            check(store, loop);
        });
    }

    static QCoro::Task<> check(QPointer<LibraryStore> store, TaskHandle loop)
    {
        if (store) {
            QCoro::Task<> checking = store->checkForBrowserChanges();
            co_await checking;
        }
        sleepThenCheck(store, loop);
    }

    BrowserDiscovery::Locations m_locations;
    std::shared_ptr<FileTree> m_tree;
};

} // namespace

std::shared_ptr<BrowserSources> BrowserSources::standard(BrowserDiscovery::Locations locations,
                                                         std::shared_ptr<FileTree> tree)
{
    return std::make_shared<StandardBrowserSources>(std::move(locations), std::move(tree));
}

std::shared_ptr<BrowserSources> BrowserSources::standard()
{
    return standard(BrowserDiscovery::Locations::current(), FileTree::system());
}
