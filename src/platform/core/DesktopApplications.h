#pragma once

#include "platform/core/DesktopEntry.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The browsers installed on this computer, found by their desktop entries in the XDG application
// folders. A browser is named by the bundle identifier its kind carries; on Linux each identifier
// stands for the desktop entry names its packages install (distribution packages, Flatpak, Snap).
// A browser with no usable entry is not installed.
class DesktopApplications {
public:
    // Searches these folders, the first holding an entry name deciding for it.
    explicit DesktopApplications(QStringList folders = standardFolders());

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS.
    static QStringList standardFolders();
    // The desktop entry names of the browser with that bundle identifier, most common first;
    // empty for a browser that has no Linux build.
    static QStringList desktopEntryNames(const QString& bundleIdentifier);

    // The file URL of the browser's desktop entry; none when it is not installed.
    std::optional<QUrl> applicationURL(const QString& bundleIdentifier) const;
    // The entry of an application URL as applicationURL() gives it; none when it is not usable.
    static std::optional<DesktopEntry> entry(const QUrl& application);

    const QStringList& folders() const { return m_folders; }

private:
    QStringList m_folders;
};
