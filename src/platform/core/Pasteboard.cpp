/*
 * Provides a clipboard whose reads give nullopt, so offersLinks() is false, and which drops any
 * text set on it.
 */
#include "platform/core/Pasteboard.h"

namespace {

class NoPasteboard final : public Pasteboard {
public:
    std::optional<QList<QUrl>> urls() const override { return std::nullopt; }
    std::optional<QString> string() const override { return std::nullopt; }
    void setString(const QString&) override {}
};

} // namespace

std::shared_ptr<Pasteboard> Pasteboard::none()
{
    return std::make_shared<NoPasteboard>();
}
