#include "platform/core/BackgroundPool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool* BackgroundPool::instance()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool; // never deleted: work may still be queued at exit
        // One thread more than the cores. Work is shared out over the pool in chunks only by the main
        // thread (a keystroke's scoring, collation keys), which does chunks itself while it waits; a
        // long task (the search records made after the load, reading sources, organizing) may hold a
        // pool thread meanwhile, and the extra thread leaves the chunks a thread per core even then.
        // One core gets one thread, and no work is shared out.
        const int cores = std::max(1, QThread::idealThreadCount());
        made->setMaxThreadCount(cores > 1 ? cores + 1 : 1);
        made->setObjectName(QStringLiteral("BackgroundPool"));
        return made;
    }();
    return pool;
}

bool BackgroundPool::isParallel()
{
    return instance()->maxThreadCount() > 1;
}
