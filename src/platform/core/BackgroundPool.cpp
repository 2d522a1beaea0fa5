#include "platform/core/BackgroundPool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool* BackgroundPool::instance()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool; // never deleted: work may still be queued at exit
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        made->setObjectName(QStringLiteral("BackgroundPool"));
        return made;
    }();
    return pool;
}

bool BackgroundPool::isParallel()
{
    return instance()->maxThreadCount() > 1;
}
