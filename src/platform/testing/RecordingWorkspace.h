#pragma once

#include "platform/core/Workspace.h"

#include <QHash>

// Opens nothing: remembers every address it is asked to open, and reports as installed the
// applications a test lists.
class RecordingWorkspace final : public Workspace {
public:
    struct Opening {
        QList<QUrl> urls;
        std::optional<QUrl> application; // none: the default browser
        friend bool operator==(const Opening&, const Opening&) = default;
    };

    bool openURL(const QUrl& url) override
    {
        openings.append(Opening{{url}, std::nullopt});
        return true;
    }
    void openURLs(const QList<QUrl>& urls, const QUrl& application) override
    {
        openings.append(Opening{urls, application});
    }
    std::optional<QUrl> applicationURL(const QString& bundleIdentifier) const override
    {
        const auto found = installed.constFind(bundleIdentifier);
        if (found == installed.cend())
            return std::nullopt;
        return *found;
    }

    bool openMail(const QUrl& mailto) override
    {
        mails.append(mailto);
        return true;
    }
    void revealFile(const QString& path) override { revealed.append(path); }
    void openFolder(const QString& path) override { openedFolders.append(path); }

    QList<QUrl> mails;
    QStringList revealed;
    QStringList openedFolders;
    // Bundle identifier to application URL.
    QHash<QString, QUrl> installed;
    QList<Opening> openings;
};
