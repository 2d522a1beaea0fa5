#pragma once

#include "import/BrowserDiscovery.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

class FileTree;
class LibraryStore;

// Browser discovery and the sync loop, which the start-up load starts once the library is in.
// The import and sync work supplies them.
class BrowserSources {
public:
    virtual ~BrowserSources() = default;

    // Finds the importable bookmark stores and publishes them on the store. The store may be gone
    // when the discovery resumes after a wait: hold it through a QPointer and check it.
    virtual QCoro::Task<> discover(LibraryStore& store) = 0;
    // Starts the loop that keeps the library in step with the browsers.
    virtual void startAutoSync(LibraryStore& store) = 0;

    static constexpr std::chrono::seconds syncInterval{60};

    // Discovery of the stores at these locations through this file tree, and a loop that runs
    // LibraryStore::checkForBrowserChanges() every 60 s on the store's scheduler.
    static std::shared_ptr<BrowserSources> standard(BrowserDiscovery::Locations locations,
                                                    std::shared_ptr<FileTree> tree);
    // The same for the current user's folders.
    static std::shared_ptr<BrowserSources> standard();
    // Nothing is found and no loop runs (tests of other concerns).
    static std::shared_ptr<BrowserSources> unavailable();
};
