#pragma once

#include <QString>
#include <QStringList>

// Confirmations that ask the user before a destructive or far-reaching step. The desktop one shows
// a modal dialog; tests answer at once.
class Prompter {
public:
    struct Confirmation {
        QString title;
        QString message;
        QString action; // the button that goes ahead
        bool destructive = false;
        bool actionIsDefault = false; // Return chooses the action instead of cancelling
    };

    // A question with several answers. The first option is the default and the answer when the
    // question is dismissed (Escape); `destructive` names the option that loses something, if any.
    struct Choice {
        QString title;
        QString message;
        QStringList options;
        int destructive = -1;
    };

    virtual ~Prompter() = default;
    // True when the user chose the action; false when they cancelled.
    virtual bool confirm(const Confirmation& confirmation) = 0;
    // The position of the option chosen in `options`. By default a confirmation of the destructive
    // option (the first option when it is declined or there is none).
    virtual int choose(const Choice& choice)
    {
        if (choice.destructive < 0 || choice.destructive >= choice.options.size())
            return 0;
        return confirm({choice.title, choice.message, choice.options[choice.destructive], true})
                   ? choice.destructive
                   : 0;
    }
};
