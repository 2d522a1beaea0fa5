/*
 * Passes web links, mail links and folders to the desktop, each after a check of what it was
 * given. The default programs are reached through QDesktopServices, while a chosen browser takes
 * two steps: applicationURL() turns an identifier into a file URL, and openURLs() turns that URL
 * back into a desktop entry to launch.
 */
#include "platform/gui/DesktopWorkspace.h"

#include <QDesktopServices>
#include <QFileInfo>

#include <utility>

DesktopWorkspace::DesktopWorkspace(DesktopApplications applications) : m_applications(std::move(applications))
{
}

bool DesktopWorkspace::openURL(const QUrl& url)
{
    // Anything but a web link could start a local program or open a file.
    if (!isWebLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void DesktopWorkspace::openURLs(const QList<QUrl>& urls, const QUrl& application)
{
    QList<QUrl> links;
    for (const QUrl& url : urls)
        if (isWebLink(url))
            links.append(url);
    // Without a web link left, the application is not started at all.
    if (links.isEmpty())
        return;
    if (const std::optional<DesktopEntry> entry = DesktopApplications::entry(application))
        entry->launch(links);
}

std::optional<QUrl> DesktopWorkspace::applicationURL(const QString& bundleIdentifier) const
{
    return m_applications.applicationURL(bundleIdentifier);
}

bool DesktopWorkspace::openMail(const QUrl& mailto)
{
    if (mailto.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) != 0)
        return false;
    return QDesktopServices::openUrl(mailto);
}

void DesktopWorkspace::revealFile(const QString& path)
{
    // Desktop file managers differ in how they select a file; opening its folder works everywhere.
    const QFileInfo info(path);
    // For "/home/a/b.html" this opens "/home/a"; a missing file opens nothing, even when its
    // folder is still there.
    if (info.exists())
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

void DesktopWorkspace::openFolder(const QString& path)
{
    const QFileInfo info(path);
    // A plain file is refused, since opening it would start the program for its type.
    if (info.isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}
