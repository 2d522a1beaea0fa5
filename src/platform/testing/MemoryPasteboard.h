#pragma once

#include "platform/core/Pasteboard.h"

// A clipboard in memory, for tests.
class MemoryPasteboard final : public Pasteboard {
public:
    void clearContents() override
    {
        text.reset();
        links.reset();
        ++clears;
    }
    void setString(const QString& value) override
    {
        links.reset(); // like the system clipboard, a write replaces everything it held
        text = value;
    }
    std::optional<QList<QUrl>> urls() const override
    {
        ++reads;
        return links;
    }
    std::optional<QString> string() const override
    {
        ++reads;
        return text;
    }

    std::optional<QString> text;
    std::optional<QList<QUrl>> links;
    int clears = 0;
    mutable int reads = 0; // of urls() and string()
};
