#pragma once

#include "models/LinkCheck.h"
#include "models/URL.h"
#include "platform/core/Completion.h"
#include "platform/core/HttpClient.h"
#include "platform/core/TaskHandle.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <variant>

class Clock;

// Decides for each link whether it is broken, asking each site for the head of the page only: a
// HEAD request, and one ranged GET for the answers some servers give to HEAD alone. Every doubtful
// outcome counts as working; only 404, 410 and a host name that no longer resolves mark a link
// broken. Runs on the main thread; the requests themselves do not block it.
class LinkChecker : public std::enable_shared_from_this<LinkChecker> {
public:
    struct Target {
        QUuid id;
        URL url;
    };
    using OnResult = std::function<void(const QUuid& id, const LinkCheck& result)>;

    static constexpr qsizetype maxConcurrent = 8;
    static inline const QString notFoundReason = QStringLiteral("Page not found (404)");
    static inline const QString removedReason = QStringLiteral("Page removed (410)");
    static inline const QString maybePrivateReason = QStringLiteral("Not found, or private");
    static inline const QString siteGoneReason = QStringLiteral("Site no longer exists");
    static inline const QString serverNotFoundReason = QStringLiteral("Server not found (gone, or work network only)");

    LinkChecker(std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock);
    // Over the network, with the system clock.
    static std::shared_ptr<LinkChecker> standard();
    // Idle 12 s, whole request 20 s, a browser's User-Agent and Accept headers.
    static HttpSession session();

    // Checks every link and reports each exactly once through `onResult`, in the order the checks
    // finish, at most eight at a time with the sites interleaved; the next check starts only after
    // the callback for a finished one has returned. Once `cancel` is cancelled, the open requests
    // are aborted and no further result is reported (not even the one in hand); the task ends when
    // the running checks have ended.
    QCoro::Task<> checkAll(QList<Target> targets, OnResult onResult, TaskHandle cancel);
    // One link, on its own.
    QCoro::Task<LinkCheck> check(URL url);

    static LinkCheck verdict(int status, const QDateTime& at);
    static bool isPrivateHost(const QString& hostKey);
    static QString registrableDomain(const QString& host);
    // The order the checks start in: one link of each site in turn, sites in order of first appearance.
    static QList<Target> interleaved(const QList<Target>& targets);

    static const QSet<QString> maybePrivateHosts;  // code hosts: a missing page may be a private one
    static const QStringList privateHostSuffixes;  // sign-in-only web applications and local names

private:
    // What the checks of one call share.
    struct Run {
        TaskHandle children = TaskHandle::create();
        bool sawHttpAnswer = false; // proves that the network is up
        qsizetype running = 0;
        QList<std::pair<QUuid, LinkCheck>> finished;
        Completion<bool> wake;
    };
    using Status = std::variant<int, HttpFailure>;

    static QCoro::Task<> runChild(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run, Target target);
    QCoro::Task<LinkCheck> check(URL url, std::shared_ptr<Run> run);
    QCoro::Task<Status> statusCode(QUrl url, QByteArray method, std::shared_ptr<Run> run);
    QCoro::Task<LinkCheck> nameFailureVerdict(URL url, QDateTime at, std::shared_ptr<Run> run);
    bool networkKnownUp(const Run& run) const;

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<Clock> m_clock;
};
