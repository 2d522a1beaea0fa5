/*
 * Settles the engine as each run is requested, then hands that choice and the one model held here
 * to the store's OrganizeRunState, which does the work.
 */
#include "store/OrganizeRuns.h"

#include "ai/FoundationModelOrganizer.h"
#include "platform/core/LanguageModel.h"
#include "store/LibraryStore.h"

namespace {

class StandardOrganizeRuns final : public OrganizeRuns {
public:
    explicit StandardOrganizeRuns(std::shared_ptr<LanguageModel> model) : m_model(std::move(model)) {}

    void organize(LibraryStore& store) override
    {
        // The model is passed even when the answer is false; the run then drops it and uses the
        // rule sorter.
        store.organizeRunState().startOrganizeRun(usesLanguageModel(store), m_model);
    }
    void sortUnsorted(LibraryStore& store) override
    {
        store.organizeRunState().startSortingRun(usesLanguageModel(store), m_model);
    }

    // Read afresh for every run: the model may become ready or be turned off at any time.
    bool usesLanguageModel(const LibraryStore& store) const override
    {
        if (store.enginePreference() == EnginePreference::builtIn)
            return false;
        return !FoundationModelOrganizer::unavailableReason(*m_model);
    }

private:
    // Must not be null, since usesLanguageModel() dereferences it unchecked; standard() puts the
    // platform's model in place of a missing one.
    std::shared_ptr<LanguageModel> m_model;
};

} // namespace

std::shared_ptr<OrganizeRuns> OrganizeRuns::standard(std::shared_ptr<LanguageModel> model)
{
    return std::make_shared<StandardOrganizeRuns>(model ? std::move(model) : LanguageModel::platform());
}
