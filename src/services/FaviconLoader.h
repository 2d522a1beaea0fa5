#pragma once

#include "platform/core/Completion.h"
#include "platform/core/HttpClient.h"
#include "platform/core/IconImages.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class Clock;
class Settings;

// Finds the icon of a web site, checks that it is a real image, redraws it as a 128 × 128 PNG and
// keeps it in memory and in the favicon cache folder. Sites without a usable icon get a miss
// marker and are not asked again for a week. One fetch per site at a time, at most six at once.
// An icon a page declares on this machine or in the local network is fetched only for a site that
// is itself there (HttpClient::mayReach). Main thread only; every network and image step suspends
// instead of blocking.
class FaviconLoader : public std::enable_shared_from_this<FaviconLoader> {
public:
    struct Dependencies {
        std::shared_ptr<HttpClient> http;   // none: the network, with session()
        std::shared_ptr<IconImages> images; // none: IconImages::platform()
        std::shared_ptr<Settings> settings; // none: Settings::standard()
        std::shared_ptr<Clock> clock;       // none: the system's
        QString folder;                     // empty: defaultFolder()
    };

    static constexpr int side = 128;
    static constexpr int maxConcurrent = 6;
    static constexpr qint64 missLifetimeSeconds = 604'800; // a week
    static inline const QString enabledKey = QStringLiteral("fetchIcons");

    explicit FaviconLoader(Dependencies dependencies);

    // The loader of the application: the one installed at start-up, else one made on first use.
    static std::shared_ptr<FaviconLoader> shared();
    static void install(std::shared_ptr<FaviconLoader> loader);

    // Idle 6 s, whole request 10 s, a browser's User-Agent.
    static HttpSession session();
    // "Tidewell/favicons" in the user's cache folder (~/.cache/Tidewell/favicons).
    static QString defaultFolder();

    // The icon of a host key (Bookmark::host()) as a 128 × 128 PNG; none when there is none now or
    // fetching is switched off. Never fails.
    QCoro::Task<std::optional<QByteArray>> icon(QString host);
    // Forgets every icon and miss, in memory and on disk. Fetches under way go on.
    void clearCache();
    // The "fetchIcons" setting; true unless it holds false.
    bool isEnabled() const;

    // The icon addresses a page declares, best first.
    static QList<QUrl> iconLinks(const QString& page, const QUrl& base);
    static std::optional<QString> attribute(const QString& name, const QString& tag);

    QString folder() const; // creates it when missing
    QString iconFile(const QString& host) const;
    QString missFile(const QString& host) const;

private:
    struct Declared {
        QList<QUrl> icons;
        std::optional<QString> finalHost;
    };
    using Result = std::optional<QByteArray>;

    static QCoro::Task<> fetch(std::shared_ptr<FaviconLoader> self, QString host, Completion<Result> done);
    QCoro::Task<std::optional<PreparedIcon>> download(QUrl url);
    QCoro::Task<Declared> declaredIcons(QString host);
    QCoro::Task<> acquire();
    void release();

    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<IconImages> m_images;
    std::shared_ptr<Settings> m_settings;
    std::shared_ptr<Clock> m_clock;
    QString m_folder;

    QHash<QString, QByteArray> m_memory;
    QHash<QString, std::pair<quint64, Completion<Result>>> m_inFlight;
    quint64 m_nextFetch = 0;
    QSet<QString> m_failed;
    int m_active = 0;
    QList<Completion<bool>> m_waiters; // oldest first
};
