/*
 * Turns a bundle identifier into the file URL of an installed desktop entry. A fixed table gives
 * the candidate file names, the folders are searched for each name in turn, and
 * DesktopEntry::read() decides whether the file found is usable. entry() reads the file behind
 * such a URL afresh, so an application removed in the meantime gives none.
 */
#include "platform/core/DesktopApplications.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <initializer_list>
#include <utility>

namespace {

struct BrowserEntries {
    const char16_t* bundleIdentifier;
    // The order is the preference: applicationURL() takes the first name that leads to a usable
    // entry.
    std::initializer_list<const char16_t*> names;
};

// Safari, Arc, Comet, ChatGPT Atlas and Dia have no Linux build.
const std::array<BrowserEntries, 7> browserEntries{{
    {u"com.google.Chrome", {u"google-chrome.desktop", u"com.google.Chrome.desktop"}},
    {u"com.brave.Browser", {u"brave-browser.desktop", u"com.brave.Browser.desktop"}},
    {u"com.microsoft.edgemac", {u"microsoft-edge.desktop", u"com.microsoft.Edge.desktop"}},
    {u"com.vivaldi.Vivaldi", {u"vivaldi-stable.desktop", u"com.vivaldi.Vivaldi.desktop"}},
    {u"com.operasoftware.Opera", {u"opera.desktop", u"com.opera.Opera.desktop"}},
    {u"org.chromium.Chromium",
     {u"chromium.desktop", u"chromium-browser.desktop", u"org.chromium.Chromium.desktop",
      u"chromium_chromium.desktop"}},
    {u"org.mozilla.firefox",
     {u"firefox.desktop", u"firefox-esr.desktop", u"org.mozilla.firefox.desktop",
      u"firefox_firefox.desktop"}},
}};

} // namespace

DesktopApplications::DesktopApplications(QStringList folders) : m_folders(std::move(folders)) {}

QStringList DesktopApplications::standardFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QStringList DesktopApplications::desktopEntryNames(const QString& bundleIdentifier)
{
    for (const BrowserEntries& browser : browserEntries) {
        if (bundleIdentifier != QStringView(browser.bundleIdentifier))
            continue;
        QStringList names;
        for (const char16_t* name : browser.names)
            names.append(QString::fromUtf16(name));
        return names;
    }
    return {};
}

std::optional<QUrl> DesktopApplications::applicationURL(const QString& bundleIdentifier) const
{
    // Names are the outer loop, so a preferred name in the last folder beats a later name in the
    // first folder.
    for (const QString& name : desktopEntryNames(bundleIdentifier)) {
        for (const QString& folder : m_folders) {
            const QString path = QDir(folder).filePath(name);
            if (!QFileInfo(path).isFile())
                continue;
            // The first folder holding the name decides: a user's hidden copy hides the system's.
            if (DesktopEntry::read(path))
                return QUrl::fromLocalFile(path);
            // Ends the search for this name only. With firefox.desktop hidden by the user,
            // firefox-esr.desktop is still tried.
            break;
        }
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopApplications::entry(const QUrl& application)
{
    if (!application.isLocalFile())
        return std::nullopt;
    return DesktopEntry::read(application.toLocalFile());
}
