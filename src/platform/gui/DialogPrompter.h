#pragma once

#include "platform/core/Prompter.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QDialog;

// Confirmations as a window-modal dialog over `parent`, sized to its text (about 420 wide): the
// question in bold above its detail, the buttons at the trailing edge with Cancel first, the default
// one marked, and one that loses something in red.
class DialogPrompter : public Prompter {
public:
    explicit DialogPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    bool confirm(const Confirmation& confirmation) override;
    int choose(const Choice& choice) override;

    // What a dialog asks: the options in order, the one Return chooses, the one Escape (or closing
    // the dialog) chooses and the one that loses something (-1: none).
    struct Question {
        QString title;
        QString message;
        QStringList options;
        int defaultOption = 0;
        int cancelOption = 0;
        int destructive = -1;
    };
    // A confirmation asks Cancel (option 0) or its action (option 1).
    static Question question(const Confirmation& confirmation);
    static Question question(const Choice& choice);
    // The dialog that asks `question`; it ends with the position of the option chosen as its result.
    static std::unique_ptr<QDialog> dialogFor(const Question& question, QWidget* parent);

private:
    int ask(const Question& question);

    QPointer<QWidget> m_parent;
};
