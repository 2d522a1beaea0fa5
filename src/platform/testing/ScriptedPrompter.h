#pragma once

#include "platform/core/Prompter.h"

#include <QList>

// Answers every confirmation at once with `answer` and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    bool answer = true;
    QList<Confirmation> asked;

    bool confirm(const Confirmation& confirmation) override
    {
        asked.append(confirmation);
        return answer;
    }
};
