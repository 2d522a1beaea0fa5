#pragma once

#include "platform/core/Pasteboard.h"

// A clipboard in memory.
class MemoryPasteboard final : public Pasteboard {
public:
    std::optional<QList<QUrl>> heldUrls;
    std::optional<QString> heldString;

    std::optional<QList<QUrl>> urls() const override { return heldUrls; }
    std::optional<QString> string() const override { return heldString; }
    void setString(const QString& text) override
    {
        heldUrls.reset();
        heldString = text;
    }
};
