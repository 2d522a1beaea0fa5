#pragma once

#include <memory>

class LibraryStore;

// Starts the organizing runs on the store. The organizing work supplies the runs (a category plan,
// then filing, with progress and a result toast); the store only decides whether one may start.
class OrganizeRuns {
public:
    virtual ~OrganizeRuns() = default;

    // A full organize run over the store's library.
    virtual void organize(LibraryStore& store) = 0;
    // Files the bookmarks without a category into the existing categories.
    virtual void sortUnsorted(LibraryStore& store) = 0;

    // No organizing engine is built yet: nothing starts.
    static std::shared_ptr<OrganizeRuns> unavailable();
};
