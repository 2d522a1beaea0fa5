/*
 * Decides which addresses count as web links and supplies a workspace that does nothing, so that
 * callers without a desktop still have an object to call.
 */
#include "platform/core/Workspace.h"

namespace {

class NoWorkspace final : public Workspace {
public:
    bool openURL(const QUrl&) override { return false; }
    void openURLs(const QList<QUrl>&, const QUrl&) override {}
    std::optional<QUrl> applicationURL(const QString&) const override { return std::nullopt; }
};

} // namespace

bool Workspace::isWebLink(const QUrl& url)
{
    // An address such as "example.com/a" parses as a bare path without a host and is refused here.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

std::shared_ptr<Workspace> Workspace::none()
{
    return std::make_shared<NoWorkspace>();
}
