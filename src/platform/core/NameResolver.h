#pragma once

#include "platform/core/TaskHandle.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

// Looks up host names. Main thread only.
class NameResolver {
public:
    virtual ~NameResolver() = default;

    // Whether the name resolves to at least one address now. False when it does not, when the
    // lookup fails or outlasts lookupLimit, and once `cancel` is cancelled. Never throws.
    virtual QCoro::Task<bool> resolves(QString name, TaskHandle cancel) = 0;

    static constexpr std::chrono::seconds lookupLimit{10};

    // The system's resolver (getaddrinfo, as Qt's own lookups use it), asked afresh every time:
    // QHostInfo would answer a name from its own cache for a minute, which hides a resolver that
    // has stopped answering.
    static std::shared_ptr<NameResolver> system();
};
