#pragma once

#include <QCoroTask>

#include <memory>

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

    // Discovery and sync are not built yet: nothing is found and no loop runs.
    static std::shared_ptr<BrowserSources> unavailable();
};
