#pragma once

#include "acquisition/capturepipeline.h"
#include "acquisition/collectionstamp.h"
#include "acquisition/controllayout.h"
#include "acquisition/devicelink.h"
#include "acquisition/gainfilterstatus.h"
#include "acquisition/integrityreport.h"
#include "acquisition/statusreport.h"

#include <QObject>
#include <QString>

namespace quorvex {

class Clock;
class SerialDeviceList;
class SerialPort;

// Acquisition as one object: the capture store with its decoder, the device's status, the gain and
// filter selections and the device link, wired together once. It announces what happens with
// signals and knows nothing of the windows that show it; what the operator's controls decide
// (frame variant, start/stop commands, filter mask, collector) is handed to it.
class AcquisitionSession : public QObject
{
    Q_OBJECT

public:
    AcquisitionSession(SerialDeviceList& devices, SerialPort& port, Clock& clock, QObject* parent = nullptr);
    ~AcquisitionSession() override;
    AcquisitionSession(const AcquisitionSession&) = delete;
    AcquisitionSession& operator=(const AcquisitionSession&) = delete;

    CapturePipeline& capture() { return m_capture; }
    const LeadSamples& samples() const { return m_capture.samples(); }
    const DeviceStatus& status() const { return m_capture.status(); }
    const FrameDecoder& decoder() const { return m_capture.decoder(); }
    DeviceLink& link() { return m_link; }
    const DeviceLink& link() const { return m_link; }
    GainFilterStatus& selections() { return m_selections; }
    const GainFilterStatus& selections() const { return m_selections; }
    const AcquisitionState& state() const { return m_link.state(); }
    // Number of serial devices present now.
    int deviceCount() const;
    // How whole the stream arrived since acquisition was started, and whether the history (the
    // recording, after a stop) has a gap.
    IntegrityReport integrity() const;

    // The engineering panel's "Corvane": the frame variant, read at every byte.
    void setFrameVariant(FrameVariant variant) { m_capture.decoder().setVariant(variant); }
    // The engineering panel's "Inicio/Versão": the start and stop commands are sent.
    void setSendsStartStop(bool send) { m_link.setSendsStartStop(send); }
    // The engineering panel's boxes "Filtro60", "Filtro40", "Filtro05" as bits 0, 1, 2.
    void setFilterMask(int mask) { m_selections.setFilterMask(mask); }
    // The user who records.
    void setCollectorName(const QString& name) { m_link.setCollectorName(name); }
    // Settings key `Serial`.
    int devicePort() const { return m_link.devicePort(); }
    void setDevicePort(int port) { m_link.setDevicePort(port); }

    // The start/stop action, the gain and filter buttons, and the close of the program.
    void startStop() { m_link.startStop(); }
    void gainClicked() { m_selections.gainClicked(); }
    void filterClicked() { m_selections.filterClicked(); }
    void shutdown() { m_link.shutdown(); }
    // The recording of a lost device was taken up: the link no longer waits for the device to
    // begin a new one by itself.
    void stopReconnecting() { m_link.stopReconnecting(); }

Q_SIGNALS:
    // 20 or more committed frames wait for the live display (at most once per block of frames).
    void framesReady();
    // The capture store was reset for a new recording (acquisition was started, or a port found by
    // probing answered).
    void started();
    // Acquisition stopped and the recording was rebuilt from the history ring.
    void recordingFinished();
    // The recording's collection stamp, right before recordingFinished().
    void collectionStamped(const quorvex::CollectionStamp& stamp);
    // The controls take this layout; every layout but Acquiring means acquisition went off.
    void layoutChanged(quorvex::ControlLayout layout);
    // A link message for the status bar, and the banner's caption or the banner shown.
    void message(const QString& text, quorvex::MessagePlace place);
    void bannerHidden();
    // The port being tried, the number of serial devices present, the device's serial number.
    void portNumberShown(int portNumber);
    void deviceCountChanged(int count);
    void serialNumberShown(const QString& serialNumber);
    // The gain sent by the gain button, and the filter button's caption.
    void gainTextChanged(const QString& text);
    void filterCaptionChanged(const QString& caption);
    // Every two seconds: what the device last reported.
    void statusChanged(const quorvex::StatusReport& report);
    // Every two seconds and when a recording begins and ends: how whole the stream arrived.
    void integrityChanged(const quorvex::IntegrityReport& report);

private:
    SerialDeviceList& m_devices;
    CapturePipeline m_capture;
    GainFilterStatus m_selections;
    DeviceLink m_link;
};

} // namespace quorvex
