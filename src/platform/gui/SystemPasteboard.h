/*
 * Implements Pasteboard without any state, so each call sees the clipboard as it is then.
 */
#pragma once

#include "platform/core/Pasteboard.h"

// The application's clipboard (QGuiApplication::clipboard()).
class SystemPasteboard final : public Pasteboard {
public:
    std::optional<QList<QUrl>> urls() const override;
    std::optional<QString> string() const override;
    void setString(const QString& text) override;
};
