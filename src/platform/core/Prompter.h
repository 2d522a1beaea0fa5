#pragma once

#include <QString>

// Confirmations that ask the user before a destructive or far-reaching step. The desktop one shows
// a modal dialog; tests answer at once.
class Prompter {
public:
    struct Confirmation {
        QString title;
        QString message;
        QString action;          // the button that goes ahead
        bool destructive = false;
        bool actionIsDefault = false; // Return chooses the action instead of cancelling
    };

    virtual ~Prompter() = default;
    // True when the user chose the action; false when they cancelled.
    virtual bool confirm(const Confirmation& confirmation) = 0;
};
