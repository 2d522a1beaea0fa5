#pragma once

#include "platform/core/LanguageModel.h"

// A language model whose availability the test sets; counts how often it was asked.
class FakeLanguageModel final : public LanguageModel {
public:
    Availability current{UnavailableReason::other};
    mutable int reads = 0;

    Availability availability() const override
    {
        ++reads;
        return current;
    }
};
