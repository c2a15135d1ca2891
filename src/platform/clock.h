#pragma once

#include "platform/timer.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace quorvex {

// Time for the logic: timers, the current date and time, and waits that keep the user-interface
// thread processing events (received bytes and timer ticks are handled during the wait).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;
    virtual QDateTime now() const = 0;
    virtual void wait(int ms) = 0;

    // A timer that runs `tick` once, `ms` after each start.
    std::unique_ptr<Timer> createOneShot(int ms, std::function<void()> tick)
    {
        std::unique_ptr<Timer> t = createTimer();
        t->setSingleShot(true);
        t->setInterval(ms);
        t->setCallback(std::move(tick));
        return t;
    }
};

} // namespace quorvex
