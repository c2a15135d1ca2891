#pragma once

#include "platform/timer.h"

#include <QTimer>

namespace quorvex {

// Timer over QTimer.
class QtTimer : public Timer
{
public:
    QtTimer();
    void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }
    void setSingleShot(bool singleShot) override { m_timer.setSingleShot(singleShot); }
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_callback;
};

} // namespace quorvex
