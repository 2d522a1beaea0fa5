#pragma once

#include "models/LinkCheck.h"
#include "models/URL.h"
#include "platform/core/Completion.h"
#include "platform/core/HttpClient.h"
#include "platform/core/NameResolver.h"
#include "platform/core/TaskHandle.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Clock;

// Decides for each link whether it is broken, asking each site for the head of the page only: a
// HEAD request, and one ranged GET for the answers some servers give to HEAD alone. Every doubtful
// outcome counts as working; only 404, 410 and a host name that no longer resolves mark a link
// broken, the last only while names are shown to resolve (else the link is not judged this time).
// A link whose connection closed before any answer is asked once more; when it gets no answer
// then either, it is not judged this time. A request that failed before it was written is no
// closed connection and spends no repeat: the link is asked again. Runs on the main thread; the
// requests themselves do not block it.
class LinkChecker : public std::enable_shared_from_this<LinkChecker> {
public:
    struct Target {
        QUuid id;
        URL url;
    };
    // Why a link could not be judged this time; it then keeps the verdict it had.
    enum class Unchecked {
        namesFailing, // its host name did not resolve while name lookups were not shown to work
        noAnswer,     // the connection closed before an answer, also when asked again (a request failed
                      // unsent more than maxUnsent times counting as closed)
    };
    // A link's outcome: its verdict, or why there is none this time.
    using Outcome = std::variant<LinkCheck, Unchecked>;
    using OnResult = std::function<void(const QUuid& id, const Outcome& outcome)>;

    static constexpr qsizetype maxConcurrent = 8;
    // Qt opens at most six connections to one host and holds further requests back, running their
    // time-outs and failing them unsent when a connection to the host breaks off.
    static constexpr qsizetype maxPerSite = 6;
    // How often a link is asked again after a request failed unsent while no other check of its site
    // ended (else Qt failed it with the connection of that check, and it is asked again freely).
    static constexpr int maxUnsent = 3;
    static inline const QString notFoundReason = QStringLiteral("Page not found (404)");
    static inline const QString removedReason = QStringLiteral("Page removed (410)");
    static inline const QString maybePrivateReason = QStringLiteral("Not found, or private");
    static inline const QString siteGoneReason = QStringLiteral("Site no longer exists");
    static inline const QString serverNotFoundReason =
        QStringLiteral("Server not found (gone, or work network only)");
    // Looked up to show that names resolve before a name that does not counts as gone: a public name
    // that always resolves (reserved for examples, kept by IANA).
    static inline const QString wellKnownName = QStringLiteral("example.com");

    // `names` none: the system's resolver.
    LinkChecker(std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock,
                std::shared_ptr<NameResolver> names = nullptr);
    // Over the network, with the system clock.
    static std::shared_ptr<LinkChecker> standard();
    // Idle 12 s, whole request 20 s, a browser's User-Agent and Accept headers.
    static HttpSession session();

    // Checks every link and reports each exactly once through `onResult`, in the order the checks
    // finish, at most eight at a time and six of one site, with the sites interleaved; the next
    // check starts only after the callback for a finished one has returned. A link whose request
    // failed unsent is checked again as soon as its site has room. A link whose connection closed
    // before an answer is checked once more when nothing else of its site is left to start or under
    // way, one such link of a site at a time. Once `cancel` is cancelled, the open requests are aborted and
    // no further result is reported (not even the one in hand); the task ends when the running checks have
    // ended.
    QCoro::Task<> checkAll(QList<Target> targets, OnResult onResult, TaskHandle cancel);
    // One link, on its own (asked once more at once when its connection closed before an answer, and
    // again at once when a request failed unsent, maxUnsent times at most).
    QCoro::Task<Outcome> check(URL url);

    static LinkCheck verdict(int status, const QDateTime& at);
    static bool isPrivateHost(const QString& hostKey);
    static QString registrableDomain(const QString& host);
    // The order the checks start in: one link of each site in turn, sites in order of first appearance.
    static QList<Target> interleaved(const QList<Target>& targets);

    static const QSet<QString> maybePrivateHosts; // code hosts: a missing page may be a private one
    static const QStringList privateHostSuffixes; // sign-in-only web applications and local names

private:
    // Whether names resolve, as far as one call has seen. A lookup that fails does not show that the
    // name is gone unless a well-known name resolves after it was seen: an answer from a server in
    // the local network, or the system saying it is online, shows nothing about names, and a
    // resolver can stop answering partway.
    struct NameLookups {
        quint64 clock = 0;                     // counts the name failures seen and the proofs begun
        quint64 provenSince = 0;               // when the latest proof that resolved began; 0: none yet
        bool failing = false;                  // a proof failed: no later name failure of the call is judged
        std::optional<Completion<bool>> proof; // the lookup under way
    };
    class Schedule;
    // One check of a link, as checkAll schedules it.
    struct Attempt {
        Target target;
        QString site;          // its host key
        bool again = false;    // the link's repeat after its connection closed before an answer
        int unsent = 0;        // how often its requests failed unsent while nothing else of its site ended
        quint64 siteEnded = 0; // how many checks of its site had ended when it started
    };
    // A check's outcome; none when one of its requests failed unsent.
    using Answer = std::optional<Outcome>;
    struct Finished {
        Attempt attempt;
        Answer answer;
    };
    // What the checks of one call share.
    struct Run {
        TaskHandle children = TaskHandle::create();
        NameLookups names;
        qsizetype running = 0;
        QList<Finished> finished;
        Completion<bool> wake;
    };
    using Status = std::variant<int, HttpFailure>;

    static QCoro::Task<> runChild(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run,
                                  Attempt attempt);
    QCoro::Task<Answer> check(URL url, std::shared_ptr<Run> run);
    QCoro::Task<Status> statusCode(QUrl url, QByteArray method, std::shared_ptr<Run> run);
    QCoro::Task<Outcome> nameFailureVerdict(URL url, QDateTime at, std::shared_ptr<Run> run);
    // Whether names resolve now: a lookup of wellKnownName that began after this call resolved.
    QCoro::Task<bool> namesResolveNow(std::shared_ptr<Run> run);
    static QCoro::Task<> proveNames(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run,
                                    quint64 began);

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<NameResolver> m_names;
};
