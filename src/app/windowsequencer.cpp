#include "app/windowsequencer.h"

#include "platform/clock.h"
#include "platform/timer.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>

#include <algorithm>

namespace quorvex {

namespace {
bool repaints(const QWidget& window)
{
    const QString name = window.objectName();
    return std::any_of(WindowSequencer::kRepaintingWindows.begin(), WindowSequencer::kRepaintingWindows.end(),
                       [&name](const char* w) { return name == QLatin1String(w); });
}

} // namespace

WindowSequencer::WindowSequencer(Clock& clock, QWidget& mainWindow)
    : m_main(mainWindow), m_tmLogin(clock.createOneShot(kLoginMs, [this] { Q_EMIT loginDue(); })),
      m_tmCloseForm1(clock.createOneShot(kCloseMs, [this] { m_main.close(); })),
      m_tmpAbrePaciente(clock.createOneShot(kOpenWindowMs, [this] { Q_EMIT patientRegistryDue(); })),
      m_tmpAbreForm2(clock.createOneShot(kOpenWindowMs, [this] { Q_EMIT patientWindowDue(); })),
      m_timer4(clock.createOneShot(kRepaintMs, [this] { Q_EMIT repaintDue(); }))
{
    // One watch for every window, those created later included.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

WindowSequencer::~WindowSequencer() = default;

void WindowSequencer::start()
{
    m_tmLogin->start();
}

void WindowSequencer::enableLoginTimer()
{
    m_tmLogin->start();
}

void WindowSequencer::enablePatientRegistryTimer()
{
    m_tmpAbrePaciente->start();
}

void WindowSequencer::enablePatientWindowTimer()
{
    m_tmpAbreForm2->start();
}

void WindowSequencer::enableCloseTimer()
{
    m_tmCloseForm1->start();
}

void WindowSequencer::startRepaintTimer()
{
    m_timer4->start();
}

bool WindowSequencer::repaintPending() const
{
    return m_timer4->isActive();
}

bool WindowSequencer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow() && repaints(*dialog))
            startRepaintTimer();
    }
    return false;
}

} // namespace quorvex
