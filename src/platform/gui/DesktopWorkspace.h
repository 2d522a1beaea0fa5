#pragma once

#include "platform/core/DesktopApplications.h"
#include "platform/core/Workspace.h"

// The workspace of a Linux desktop: the default browser through QDesktopServices, other browsers
// through their desktop entries, started with an argument list (never through a shell).
class DesktopWorkspace final : public Workspace {
public:
    explicit DesktopWorkspace(DesktopApplications applications = DesktopApplications());

    bool openURL(const QUrl& url) override;
    void openURLs(const QList<QUrl>& urls, const QUrl& application) override;
    std::optional<QUrl> applicationURL(const QString& bundleIdentifier) const override;
    bool openMail(const QUrl& mailto) override;
    void revealFile(const QString& path) override;
    void openFolder(const QString& path) override;

private:
    DesktopApplications m_applications;
};
