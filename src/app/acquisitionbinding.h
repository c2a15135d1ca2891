#pragma once

#include "acquisition/acquisitionsession.h"

#include <QObject>

class QMainWindow;

namespace quorvex {

class OpenExam;
class SerialDeviceList;
struct MainWindowControls;

// Acquisition in the main window's controls: the start/stop, gain and filter buttons and the
// engineering panel's settings go to the session; the session's messages, layouts, port and device
// texts, the device's status and how whole the stream arrived go to the status bar, the banner, the
// buttons and the engineering panel.
class AcquisitionBinding : public QObject
{
    Q_OBJECT

public:
    AcquisitionBinding(AcquisitionSession& session, SerialDeviceList& devices, const OpenExam& exam,
                       QMainWindow& window, const MainWindowControls& controls);

private:
    void showMessage(const QString& text, MessagePlace place);
    void applyLayout(ControlLayout layout);
    void showStatus(const StatusReport& report);
    void showIntegrity(const IntegrityReport& report);
    void showDevices();

    AcquisitionSession& m_session;
    SerialDeviceList& m_devices;
    const OpenExam& m_exam;
    QMainWindow& m_window;
    const MainWindowControls& m_controls;
};

} // namespace quorvex
