#pragma once

#include <memory>

class LanguageModel;
class LibraryStore;

// Starts the organizing runs on the store (its OrganizeRunState) once the store has decided one may
// start, choosing the engine for each run: the on-device language model when the "engine" setting
// allows it and the model is available at that moment, else the built-in rule sorter.
class OrganizeRuns {
public:
    virtual ~OrganizeRuns() = default;

    // A full organize run over the store's library.
    virtual void organize(LibraryStore& store) = 0;
    // Files the bookmarks without a category into the existing categories.
    virtual void sortUnsorted(LibraryStore& store) = 0;
    // Whether a run started now would go to the language model (else the rule sorter runs).
    virtual bool usesLanguageModel(const LibraryStore& store) const = 0;

    // Runs over the platform's language model (none given: LanguageModel::platform()).
    static std::shared_ptr<OrganizeRuns> standard(std::shared_ptr<LanguageModel> model = {});
};
