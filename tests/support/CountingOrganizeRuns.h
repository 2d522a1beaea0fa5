#pragma once

#include "store/OrganizeRuns.h"

// Counts the organizing runs the store starts, without running any.
struct CountingOrganizeRuns final : OrganizeRuns {
    int organized = 0;
    int sorted = 0;
    void organize(LibraryStore&) override { ++organized; }
    void sortUnsorted(LibraryStore&) override { ++sorted; }
    bool usesLanguageModel(const LibraryStore&) const override { return false; }
};
