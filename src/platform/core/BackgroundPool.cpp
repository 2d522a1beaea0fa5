#include "platform/core/BackgroundPool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool* BackgroundPool::instance()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool; // never deleted: work may still be queued at exit
        // One thread more than the cores: a task that shares its work out over the pool (the search
        // records made after the load) holds its thread while it waits, and every core stays busy.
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
