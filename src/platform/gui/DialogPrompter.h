#pragma once

#include "platform/core/Prompter.h"

#include <QPointer>
#include <QWidget>

// Confirmations as a window-modal message box over `parent`.
class DialogPrompter : public Prompter {
public:
    explicit DialogPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    bool confirm(const Confirmation& confirmation) override;
    int choose(const Choice& choice) override;

private:
    QPointer<QWidget> m_parent;
};
