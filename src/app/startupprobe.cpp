#include "app/startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace quorvex {

void StartupProbe::watch(QWidget* widget, const char* name, bool last)
{
    m_watched.push_back({widget, name, last, false});
    widget->installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint)
        return false;
    for (Watched& w : m_watched) {
        if (w.widget != watched || w.painted)
            continue;
        w.painted = true;
        std::printf("%s\n", w.name);
        std::fflush(stdout);
        // Leaves without closing the windows, so that nothing is written.
        if (w.last)
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
    return false;
}

} // namespace quorvex
