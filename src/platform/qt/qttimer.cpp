#include "platform/qt/qttimer.h"

namespace quorvex {

QtTimer::QtTimer()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_callback)
            m_callback();
    });
}

} // namespace quorvex
