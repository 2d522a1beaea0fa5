#pragma once

#include <QList>
#include <QString>

// What the tips window shows: short tips about the main features and a table of keys. The keys are
// written from the commands' own key sequences (CommandKeys), so they always match the menus.
struct Tip {
    QString symbol;
    QString title;
    QString text;
    friend bool operator==(const Tip&, const Tip&) = default;
};

struct ShortcutTip {
    QString action;
    QString keys;
    friend bool operator==(const ShortcutTip&, const ShortcutTip&) = default;
};

namespace TipsContent {
QList<Tip> defaultTips();
QList<ShortcutTip> defaultShortcuts();
} // namespace TipsContent
