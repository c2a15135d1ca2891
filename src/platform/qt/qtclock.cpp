#include "platform/qt/qtclock.h"

#include "platform/qt/qttimer.h"

#include <QEventLoop>
#include <QTimer>

namespace quorvex {

std::unique_ptr<Timer> QtClock::createTimer()
{
    return std::make_unique<QtTimer>();
}

QDateTime QtClock::now() const
{
    return QDateTime::currentDateTime();
}

void QtClock::wait(int ms)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
}

} // namespace quorvex
