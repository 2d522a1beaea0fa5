#pragma once

#include "platform/core/Prompter.h"

#include <QList>

// Answers every confirmation at once with `answer`, every choice with the next of `choices` (the
// first option once they run out), and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    bool answer = true;
    QList<Confirmation> asked;
    QList<int> choices;
    QList<Choice> chosenFrom;

    int choose(const Choice& choice) override
    {
        chosenFrom.append(choice);
        return choices.isEmpty() ? 0 : choices.takeFirst();
    }

    bool confirm(const Confirmation& confirmation) override
    {
        asked.append(confirmation);
        return answer;
    }
};
