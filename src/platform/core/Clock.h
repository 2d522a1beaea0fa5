#pragma once

#include <QDateTime>

#include <memory>

// The time of day, read through one object so that tests can set it.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // in UTC

    // The system's clock.
    static std::shared_ptr<Clock> system();
};
