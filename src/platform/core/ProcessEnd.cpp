#include "platform/core/ProcessEnd.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

void ProcessEnd::whenApplicationEnds(QCoreApplication& application, const int& exitCode)
{
    // Qt's application statics (the name lookups' thread pool among them) go on this same signal,
    // in the order they connected; this connection is made first.
    QObject::connect(&application, &QObject::destroyed, [&exitCode] {
        std::fflush(nullptr);
        std::_Exit(exitCode);
    });
}
