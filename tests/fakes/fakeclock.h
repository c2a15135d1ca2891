#pragma once

#include "platform/clock.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quorvex {

// A clock whose time moves only when the test says so. advance(ms) fires the timers that fall
// due, in order of due time (creation order on a tie); wait(ms) records the wait, runs onWait and
// then advances, so whatever falls due during a wait runs inside it, as on the real thread.
class FakeClock : public Clock
{
public:
    class FakeTimer : public Timer
    {
    public:
        explicit FakeTimer(FakeClock& clock) : m_clock(clock) { m_clock.m_timers.push_back(this); }
        ~FakeTimer() override { std::erase(m_clock.m_timers, this); }
        void setCallback(std::function<void()> callback) override { m_callback = std::move(callback); }
        void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
        void setInterval(int ms) override
        {
            m_interval = ms;
            if (m_active)
                m_due = m_clock.m_now + m_interval;
        }
        int interval() const override { return m_interval; }
        void start() override
        {
            m_active = true;
            m_due = m_clock.m_now + m_interval;
        }
        void stop() override { m_active = false; }
        bool isActive() const override { return m_active; }

    private:
        friend class FakeClock;
        FakeClock& m_clock;
        std::function<void()> m_callback;
        bool m_singleShot = false;
        bool m_active = false;
        bool m_firing = false;
        int m_interval = 0;
        qint64 m_due = 0;
    };

    std::unique_ptr<Timer> createTimer() override { return std::make_unique<FakeTimer>(*this); }
    QDateTime now() const override { return m_start.addMSecs(m_now); }
    void wait(int ms) override
    {
        waits.push_back(ms);
        if (onWait)
            onWait(ms);
        advance(ms);
    }

    void advance(qint64 ms)
    {
        const qint64 target = m_now + ms;
        for (;;) {
            FakeTimer* next = nullptr;
            for (FakeTimer* t : m_timers) {
                if (t->m_active && !t->m_firing && t->m_due <= target && (!next || t->m_due < next->m_due))
                    next = t;
            }
            if (!next)
                break;
            m_now = std::max(m_now, next->m_due);
            if (next->m_singleShot)
                next->m_active = false;
            else
                next->m_due = m_now + std::max(next->m_interval, 1);
            next->m_firing = true;
            if (next->m_callback)
                next->m_callback();
            next->m_firing = false;
        }
        m_now = std::max(m_now, target);
    }

    qint64 elapsedMs() const { return m_now; }
    void setStart(const QDateTime& start) { m_start = start; }

    std::vector<int> waits;
    std::function<void(int ms)> onWait;

private:
    QDateTime m_start{QDate(2024, 3, 5), QTime(14, 7, 9)};
    qint64 m_now = 0;
    std::vector<FakeTimer*> m_timers;
};

} // namespace quorvex
