#pragma once

#include "platform/clock.h"

namespace quorvex {

// The real clock: QTimer timers, the system time, and waits that run a local event loop.
class QtClock : public Clock
{
public:
    std::unique_ptr<Timer> createTimer() override;
    QDateTime now() const override;
    void wait(int ms) override;
};

} // namespace quorvex
