#include "services/LinkChecker.h"

#include "models/Bookmark.h"
#include "platform/core/Clock.h"

#include <QHash>

#include <algorithm>

using namespace std::chrono_literals;

// Every coroutine here makes the task it awaits in a statement of its own: GCC 12 destroys some
// temporaries of a co_await expression twice (a shared pointer or a QPointer among the arguments
// would lose a reference).

namespace {

const QStringList intranetSuffixes = {
    QStringLiteral(".corp"),     QStringLiteral(".internal"),  QStringLiteral(".lan"),
    QStringLiteral(".intranet"), QStringLiteral(".home.arpa"),
};

const QStringList countrySecondLevels = {
    QStringLiteral("co"), QStringLiteral("com"), QStringLiteral("org"), QStringLiteral("net"),
    QStringLiteral("ac"), QStringLiteral("gov"), QStringLiteral("edu"), QStringLiteral("or"),
    QStringLiteral("ne"), QStringLiteral("go"),
};

// Answers to HEAD that some servers give to HEAD alone; a ranged GET asks again.
bool asksAgainWithGet(int status)
{
    return status == 400 || status == 403 || status == 404 || status == 405 || status == 501;
}

LinkCheck working(const QDateTime& at)
{
    return LinkCheck{at, false, std::nullopt};
}

LinkCheck broken(const QDateTime& at, const QString& reason)
{
    return LinkCheck{at, true, reason};
}

} // namespace

const QSet<QString> LinkChecker::maybePrivateHosts = {
    QStringLiteral("github.com"),
    QStringLiteral("gitlab.com"),
    QStringLiteral("bitbucket.org"),
};

const QStringList LinkChecker::privateHostSuffixes = {
    QStringLiteral("notion.so"),              // collaboration suite
    QStringLiteral("slack.com"),              // team chat
    QStringLiteral("sharepoint.com"),         // office documents
    QStringLiteral("docs.google.com"),        // one office suite's documents,
    QStringLiteral("drive.google.com"),       // files
    QStringLiteral("mail.google.com"),        // and mail
    QStringLiteral("console.aws.amazon.com"), // cloud consoles
    QStringLiteral("portal.azure.com"),
    QStringLiteral("dashboard.stripe.com"), // payments
    QStringLiteral("app.asana.com"),        // tasks
    QStringLiteral("atlassian.net"),        // issues
    QStringLiteral("localhost"),
    QStringLiteral("127.0.0.1"),
    QStringLiteral(".local"),
};

LinkChecker::LinkChecker(std::shared_ptr<HttpClient> client, std::shared_ptr<Clock> clock,
                         std::shared_ptr<NameResolver> names)
    : m_client(std::move(client)), m_clock(std::move(clock)),
      m_names(names ? std::move(names) : NameResolver::system())
{
}

HttpSession LinkChecker::session()
{
    HttpSession session;
    session.idleTimeout = 12s;
    session.resourceTimeout = 20s;
    session.headers = {
        {"User-Agent",
         "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
         "Version/26.0 Safari/605.1.15"},
        {"Accept", "text/html,application/xhtml+xml,*/*;q=0.8"},
    };
    return session;
}

std::shared_ptr<LinkChecker> LinkChecker::standard()
{
    return std::make_shared<LinkChecker>(HttpClient::network(session()), Clock::system());
}

LinkCheck LinkChecker::verdict(int status, const QDateTime& at)
{
    if (status == 404)
        return broken(at, notFoundReason);
    if (status == 410)
        return broken(at, removedReason);
    return working(at);
}

bool LinkChecker::isPrivateHost(const QString& key)
{
    if (!key.contains(u'.'))
        return true;
    for (const QString& suffix : intranetSuffixes)
        if (key.endsWith(suffix))
            return true;
    for (const QString& entry : privateHostSuffixes) {
        if (key == entry || key.endsWith(u'.' + entry))
            return true;
        if (entry.startsWith(u'.') && key.endsWith(entry))
            return true;
    }
    return false;
}

QString LinkChecker::registrableDomain(const QString& host)
{
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.size() <= 2)
        return host;
    const bool countryPair =
        labels.last().size() == 2 && countrySecondLevels.contains(labels[labels.size() - 2]);
    return labels.mid(labels.size() - (countryPair ? 3 : 2)).join(u'.');
}

QList<LinkChecker::Target> LinkChecker::interleaved(const QList<Target>& targets)
{
    QList<QList<Target>> groups;
    QHash<QString, qsizetype> groupOfHost;
    for (const Target& target : targets) {
        const QString key = hostForDisplay(target.url);
        auto found = groupOfHost.constFind(key);
        if (found == groupOfHost.cend())
            found = groupOfHost.insert(key, groups.size()), groups.append(QList<Target>());
        groups[*found].append(target);
    }
    QList<Target> order;
    order.reserve(targets.size());
    for (qsizetype round = 0; order.size() < targets.size(); ++round)
        for (const QList<Target>& group : groups)
            if (round < group.size())
                order.append(group[round]);
    return order;
}

// Which check starts next, and what becomes of a finished one.
class LinkChecker::Schedule {
public:
    explicit Schedule(QList<Target> order) : m_order(std::move(order))
    {
        for (const Target& target : m_order)
            ++m_sites[hostForDisplay(target.url)].unstarted;
    }

    // The check that may start now, counted as started; none while nothing may.
    std::optional<Attempt> take()
    {
        // A link is asked again only when nothing else of its site is left to start or under way:
        // its request is then the only one to the site, never held back behind a connection being
        // closed.
        const auto idle = std::find_if(m_askAgain.cbegin(), m_askAgain.cend(), [&](const Attempt& attempt) {
            const Site& site = m_sites[attempt.site];
            return site.unstarted == 0 && site.open == 0;
        });
        if (idle != m_askAgain.cend())
            return started(m_askAgain.takeAt(idle - m_askAgain.cbegin()));
        const auto roomy = std::find_if(m_holding.cbegin(), m_holding.cend(),
                                        [&](const QString& key) { return m_sites[key].open < maxPerSite; });
        if (roomy != m_holding.cend()) {
            Site& site = m_sites[*roomy];
            const Attempt attempt = site.held.takeFirst();
            if (site.held.isEmpty())
                m_holding.removeAt(roomy - m_holding.cbegin());
            return started(attempt);
        }
        while (m_next < m_order.size()) {
            const Target& target = m_order[m_next++];
            const Attempt attempt{target, hostForDisplay(target.url)};
            if (m_sites[attempt.site].open < maxPerSite)
                return started(attempt);
            hold(attempt, false);
        }
        return std::nullopt;
    }

    // Takes a finished check back: its outcome to report, or none when the link is asked again.
    std::optional<Outcome> finish(Attempt attempt, const Answer& answer)
    {
        Site& site = m_sites[attempt.site];
        --site.open;
        // Qt fails the requests it holds back for a host when a connection to it breaks off, and that
        // ends the check whose connection it was: a request failed unsent while another check of its
        // site ended is asked again freely. The others count (a site whose connections break before
        // any request is written).
        const bool freely = site.ended != attempt.siteEnded;
        if (answer) {
            ++site.ended;
        } else if (freely || attempt.unsent < maxUnsent) {
            attempt.unsent += freely ? 0 : 1;
            if (attempt.again) {
                m_askAgain.prepend(attempt);
            } else {
                ++site.unstarted;
                hold(attempt, true);
            }
            return std::nullopt;
        }
        const Outcome outcome = answer.value_or(Unchecked::noAnswer);
        if (attempt.again || outcome != Outcome(Unchecked::noAnswer))
            return outcome;
        attempt.again = true;
        m_askAgain.append(attempt);
        return std::nullopt;
    }

private:
    struct Site {
        qsizetype unstarted = 0; // first checks not started yet
        qsizetype open = 0;      // checks started and not finished
        QList<Attempt> held;     // first checks waiting for room on the site, the next first
        quint64 ended = 0;       // checks finished with an answer or a closed connection
    };

    Attempt started(Attempt attempt)
    {
        Site& site = m_sites[attempt.site];
        site.unstarted -= attempt.again ? 0 : 1;
        ++site.open;
        attempt.siteEnded = site.ended;
        return attempt;
    }

    void hold(const Attempt& attempt, bool first)
    {
        Site& site = m_sites[attempt.site];
        first ? site.held.prepend(attempt) : site.held.append(attempt);
        if (!m_holding.contains(attempt.site))
            m_holding.append(attempt.site);
    }

    const QList<Target> m_order; // one link of each site in turn
    qsizetype m_next = 0;
    QHash<QString, Site> m_sites;
    QStringList m_holding;     // the sites with held checks
    QList<Attempt> m_askAgain; // links whose connection closed before an answer, in the order they did
};

QCoro::Task<> LinkChecker::checkAll(QList<Target> targets, OnResult onResult, TaskHandle cancel)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    if (targets.isEmpty())
        co_return;
    Schedule schedule(interleaved(targets));
    auto run = std::make_shared<Run>();
    const quint64 cancelKey = cancel.onCancel([children = run->children] { children.cancel(); });
    const auto startWhatMay = [&] {
        while (run->running < maxConcurrent) {
            std::optional<Attempt> attempt = schedule.take();
            if (!attempt)
                break;
            ++run->running;
            runChild(self, run, std::move(*attempt));
        }
    };
    startWhatMay();
    while (run->running > 0 || !run->finished.isEmpty()) {
        if (run->finished.isEmpty()) {
            run->wake = Completion<bool>();
            auto woken = run->wake.wait();
            co_await woken;
            continue;
        }
        Finished done = run->finished.takeFirst();
        if (cancel.isCancelled()) {
            // The result in hand and every later one are dropped; the aborted checks end soon.
            run->children.cancel();
            while (run->running > 0) {
                run->wake = Completion<bool>();
                auto woken = run->wake.wait();
                co_await woken;
            }
            break;
        }
        const QUuid id = done.attempt.target.id;
        if (const std::optional<Outcome> outcome = schedule.finish(std::move(done.attempt), done.answer))
            onResult(id, *outcome);
        startWhatMay();
    }
    cancel.removeOnCancel(cancelKey);
}

QCoro::Task<> LinkChecker::runChild(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run,
                                    Attempt attempt)
{
    QCoro::Task<Answer> checking = self->check(attempt.target.url, run);
    const Answer answer = co_await checking;
    run->finished.append({std::move(attempt), answer});
    --run->running;
    run->wake.complete(true);
}

QCoro::Task<LinkChecker::Outcome> LinkChecker::check(URL url)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    const auto run = std::make_shared<Run>();
    bool again = false;
    for (int unsent = 0;;) {
        QCoro::Task<Answer> checking = check(url, run);
        const Answer answer = co_await checking;
        if (!answer && unsent < maxUnsent) {
            ++unsent;
            continue;
        }
        const Outcome outcome = answer.value_or(Unchecked::noAnswer);
        if (again || outcome != Outcome(Unchecked::noAnswer))
            co_return outcome;
        again = true;
    }
}

QCoro::Task<LinkChecker::Answer> LinkChecker::check(URL url, std::shared_ptr<Run> run)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    const QDateTime now = m_clock->now();
    const QString key = hostForDisplay(url);
    if (isPrivateHost(key))
        co_return working(now);

    const QUrl address = url.toQUrl();
    QCoro::Task<Status> asking = statusCode(address, QByteArrayLiteral("HEAD"), run);
    Status status = co_await asking;
    if (const int* code = std::get_if<int>(&status); code && asksAgainWithGet(*code)) {
        QCoro::Task<Status> askingAgain = statusCode(address, QByteArrayLiteral("GET"), run);
        status = co_await askingAgain;
    }
    if (const HttpFailure* failure = std::get_if<HttpFailure>(&status)) {
        if (*failure == HttpFailure::nameResolution) {
            QCoro::Task<Outcome> judging = nameFailureVerdict(std::move(url), now, run);
            co_return co_await judging;
        }
        if (*failure == HttpFailure::unsent)
            co_return std::nullopt; // not asked at all
        if (*failure == HttpFailure::closed)
            co_return Unchecked::noAnswer; // no answer at all: nothing to judge by
        co_return working(now);
    }
    LinkCheck result = verdict(std::get<int>(status), now);
    if (result.broken && maybePrivateHosts.contains(key))
        result.reason = maybePrivateReason;
    co_return result;
}

QCoro::Task<LinkChecker::Status> LinkChecker::statusCode(QUrl url, QByteArray method,
                                                         std::shared_ptr<Run> run)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    HttpRequest request;
    request.url = std::move(url);
    request.method = method;
    request.timeout = 60s;
    request.stopAfterHead = true; // the status is all we need; no body is read
    if (method == "GET")
        request.headers.append(std::pair<QByteArray, QByteArray>("Range", "bytes=0-1023"));
    QCoro::Task<HttpResult> sending = m_client->send(std::move(request), run->children);
    const HttpResult result = co_await sending;
    if (const HttpResponse* response = std::get_if<HttpResponse>(&result))
        co_return response->status;
    co_return std::get<HttpFailure>(result);
}

// A host name that does not resolve. Its site may be gone, or reachable only on a work network;
// the registrable domain tells the two apart. Either verdict holds only while names resolve: when
// they do not, the link is not judged this time and keeps what it had.
QCoro::Task<LinkChecker::Outcome> LinkChecker::nameFailureVerdict(URL url, QDateTime at,
                                                                  std::shared_ptr<Run> run)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    if (run->names.failing)
        co_return Unchecked::namesFailing;
    const QString key = hostForDisplay(url);
    const QString domain = registrableDomain(key);
    const QUrl probe(QStringLiteral("https://") + domain + u'/', QUrl::StrictMode);
    QString reason = siteGoneReason;
    if (domain != key && probe.isValid() && !probe.host().isEmpty()) {
        QCoro::Task<Status> probing = statusCode(probe, QByteArrayLiteral("HEAD"), run);
        const Status status = co_await probing;
        const HttpFailure* failure = std::get_if<HttpFailure>(&status);
        if (!failure || *failure != HttpFailure::nameResolution)
            reason = serverNotFoundReason;
    }
    QCoro::Task<bool> proving = namesResolveNow(run);
    if (!co_await proving)
        co_return Unchecked::namesFailing;
    co_return broken(at, reason);
}

// Failures seen while a lookup is under way wait for the next one: the one under way may have
// been answered before they happened. So at most one lookup runs per call, and each covers every
// failure seen before it began.
QCoro::Task<bool> LinkChecker::namesResolveNow(std::shared_ptr<Run> run)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    NameLookups& names = run->names;
    const quint64 seen = ++names.clock;
    for (;;) {
        if (names.failing)
            co_return false;
        if (names.provenSince > seen)
            co_return true;
        if (!names.proof) {
            names.proof = Completion<bool>();
            proveNames(self, run, ++names.clock);
            continue; // it may have ended already
        }
        const Completion<bool> proof = *names.proof;
        auto waiting = proof.wait();
        co_await waiting;
    }
}

QCoro::Task<> LinkChecker::proveNames(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run,
                                      quint64 began)
{
    QCoro::Task<bool> looking = self->m_names->resolves(wellKnownName, run->children);
    const bool resolved = co_await looking;
    NameLookups& names = run->names;
    // A failure holds for the rest of the call: a resolver that stopped answering is not asked again
    // for every link.
    if (resolved)
        names.provenSince = std::max(names.provenSince, began);
    else
        names.failing = true;
    const Completion<bool> proof = *names.proof;
    names.proof.reset();
    proof.complete(resolved);
}
