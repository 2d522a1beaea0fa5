#pragma once

#include "platform/core/Pasteboard.h"

// The system clipboard (QClipboard). Needs a QGuiApplication.
class ClipboardPasteboard final : public Pasteboard {
public:
    void clearContents() override;
    void setString(const QString& text) override;
    std::optional<QList<QUrl>> urls() const override;
    std::optional<QString> string() const override;
};
