#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// Hands web addresses to the user's browsers: the system's default one, or an installed browser
// the user picked. An application is named by the file URL that applicationURL() gives for it.
class Workspace {
public:
    virtual ~Workspace() = default;

    // Opens the address with the default browser. False when nothing could be started; only web
    // links (http or https with a host) are opened.
    virtual bool openURL(const QUrl& url) = 0;
    // Opens the addresses with the given application and returns at once; nothing waits for the
    // application, and a failure is not reported. Only web links are passed on.
    virtual void openURLs(const QList<QUrl>& urls, const QUrl& application) = 0;
    // The installed application with that bundle identifier; none when it is not installed.
    virtual std::optional<QUrl> applicationURL(const QString& bundleIdentifier) const = 0;
    // Starts the user's mail program with a "mailto" link; false when it is none or nothing started.
    virtual bool openMail(const QUrl& mailto)
    {
        (void)mailto;
        return false;
    }
    // Shows the file in the file manager (its folder). Nothing is reported.
    virtual void revealFile(const QString& path) { (void)path; }
    // Opens the folder itself in the file manager. Nothing is reported.
    virtual void openFolder(const QString& path) { (void)path; }

    // Whether an address may be handed to a browser: http or https, with a host.
    static bool isWebLink(const QUrl& url);

    // Opens nothing and finds no application (a store created without a desktop).
    static std::shared_ptr<Workspace> none();
};
