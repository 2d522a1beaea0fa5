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

QCoro::Task<> LinkChecker::checkAll(QList<Target> targets, OnResult onResult, TaskHandle cancel)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    const QList<Target> order = interleaved(targets);
    if (order.isEmpty())
        co_return;
    auto run = std::make_shared<Run>();
    const quint64 cancelKey = cancel.onCancel([children = run->children] { children.cancel(); });
    struct Site {
        qsizetype unstarted = 0; // first checks not started yet
        qsizetype open = 0;      // checks started whose result has not been taken yet
    };
    QHash<QString, Site> sites;
    for (const Target& target : order)
        ++sites[hostForDisplay(target.url)].unstarted;
    QList<Target> askAgain; // links whose connection closed before an answer, in the order they did
    qsizetype next = 0;
    const auto start = [&](const Target& target, bool again) {
        Site& site = sites[hostForDisplay(target.url)];
        site.unstarted -= again ? 0 : 1;
        ++site.open;
        ++run->running;
        runChild(self, run, target, again);
    };
    // A link is asked again only when nothing else of its site is left to start or under way: its
    // request is then the only one to the site, never queued behind a connection being closed.
    const auto startWhatMay = [&] {
        while (run->running < maxConcurrent) {
            const auto idle = std::find_if(askAgain.cbegin(), askAgain.cend(), [&](const Target& target) {
                const Site& site = sites[hostForDisplay(target.url)];
                return site.unstarted == 0 && site.open == 0;
            });
            if (idle != askAgain.cend())
                start(askAgain.takeAt(idle - askAgain.cbegin()), true);
            else if (next < order.size())
                start(order[next++], false);
            else
                break;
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
        const Finished done = run->finished.takeFirst();
        --sites[hostForDisplay(done.target.url)].open;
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
        if (!done.again && done.outcome == Outcome(Unchecked::noAnswer))
            askAgain.append(done.target);
        else
            onResult(done.target.id, done.outcome);
        startWhatMay();
    }
    cancel.removeOnCancel(cancelKey);
}

QCoro::Task<> LinkChecker::runChild(std::shared_ptr<LinkChecker> self, std::shared_ptr<Run> run,
                                    Target target, bool again)
{
    QCoro::Task<Outcome> checking = self->check(target.url, run);
    const Outcome result = co_await checking;
    run->finished.append({std::move(target), again, result});
    --run->running;
    run->wake.complete(true);
}

QCoro::Task<LinkChecker::Outcome> LinkChecker::check(URL url)
{
    const std::shared_ptr<LinkChecker> self = shared_from_this();
    const auto run = std::make_shared<Run>();
    QCoro::Task<Outcome> checking = check(url, run);
    const Outcome first = co_await checking;
    if (first != Outcome(Unchecked::noAnswer))
        co_return first;
    QCoro::Task<Outcome> checkingAgain = check(std::move(url), run);
    co_return co_await checkingAgain;
}

QCoro::Task<LinkChecker::Outcome> LinkChecker::check(URL url, std::shared_ptr<Run> run)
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
