#pragma once

#include <functional>

namespace quorvex {

// A timer of the user-interface thread: periodic unless made single-shot. A timer never fires
// again while its own callback is still running (a wait inside the callback cannot re-enter it).
class Timer
{
public:
    virtual ~Timer() = default;
    virtual void setCallback(std::function<void()> callback) = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    // Changing the interval of a running timer restarts it; a stopped timer stays stopped.
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // Starts the timer, or restarts it from now when it is running.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

} // namespace quorvex
