#include "platform/core/NameResolver.h"

#include "platform/core/Completion.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// Lookups block their thread for as long as the system's resolver takes; they get threads of their
// own, so that they never hold up the background work.
QThreadPool* lookupThreads()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool; // never deleted: a lookup may still be under way at exit
        made->setMaxThreadCount(2);
        made->setObjectName(QStringLiteral("NameLookups"));
        return made;
    }();
    return pool;
}

bool lookUp(const QByteArray& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG; // as Qt's lookups ask, so the answer is the one a request would get
    addrinfo* found = nullptr;
    int error = getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (error == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        error = getaddrinfo(name.constData(), nullptr, &hints, &found);
    }
    if (error != 0)
        return false;
    const bool any = found != nullptr;
    freeaddrinfo(found);
    return any;
}

class SystemNameResolver final : public NameResolver {
public:
    QCoro::Task<bool> resolves(QString name, TaskHandle cancel) override
    {
        const QByteArray ace = QUrl::toAce(name);
        if (ace.isEmpty() || cancel.isCancelled())
            co_return false;
        Completion<bool> answer;
        auto* watcher = new QFutureWatcher<bool>; // goes when the lookup ends, even after a give-up
        QObject::connect(watcher, &QFutureWatcher<bool>::finished, watcher, [watcher, answer] {
            answer.complete(watcher->result());
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run(lookupThreads(), [ace] { return lookUp(ace); }));
        QTimer::singleShot(lookupLimit, watcher, [answer] { answer.complete(false); });
        const quint64 cancelKey =
            cancel.onCancel([answer] { QTimer::singleShot(0, [answer] { answer.complete(false); }); });
        auto waiting = answer.wait();
        const bool resolved = co_await waiting;
        cancel.removeOnCancel(cancelKey);
        co_return resolved;
    }
};

} // namespace

std::shared_ptr<NameResolver> NameResolver::system()
{
    return std::make_shared<SystemNameResolver>();
}
