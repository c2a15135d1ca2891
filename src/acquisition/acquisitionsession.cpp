#include "acquisition/acquisitionsession.h"

#include "platform/serialdevicelist.h"

namespace quorvex {

AcquisitionSession::AcquisitionSession(SerialDeviceList& devices, SerialPort& port, Clock& clock,
                                       QObject* parent)
    : QObject(parent), m_devices(devices), m_selections(port, clock, m_capture.status()),
      m_link(devices, port, clock, m_capture, m_selections)
{
    // The link counts frames as the decoder sees them: a direct call, 240 times a second. Both
    // live exactly as long as the session.
    m_capture.decoder().setFrameListener(&m_link);

    connect(&m_link, &DeviceLink::framesReady, this, &AcquisitionSession::framesReady);
    connect(&m_link, &DeviceLink::started, this, &AcquisitionSession::started);
    connect(&m_link, &DeviceLink::recordingFinished, this, &AcquisitionSession::recordingFinished);
    connect(&m_link, &DeviceLink::collectionStamped, this, &AcquisitionSession::collectionStamped);
    connect(&m_link, &DeviceLink::layoutChanged, this, &AcquisitionSession::layoutChanged);
    connect(&m_link, &DeviceLink::message, this, &AcquisitionSession::message);
    connect(&m_link, &DeviceLink::bannerHidden, this, &AcquisitionSession::bannerHidden);
    connect(&m_link, &DeviceLink::portNumberShown, this, &AcquisitionSession::portNumberShown);
    connect(&m_link, &DeviceLink::deviceCountChanged, this, &AcquisitionSession::deviceCountChanged);
    connect(&m_link, &DeviceLink::serialNumberShown, this, &AcquisitionSession::serialNumberShown);
    connect(&m_selections, &GainFilterStatus::gainTextChanged, this, &AcquisitionSession::gainTextChanged);
    connect(&m_selections, &GainFilterStatus::filterCaptionChanged, this,
            &AcquisitionSession::filterCaptionChanged);
    connect(&m_selections, &GainFilterStatus::statusChanged, this, &AcquisitionSession::statusChanged);
    const auto reportIntegrity = [this] { Q_EMIT integrityChanged(integrity()); };
    connect(this, &AcquisitionSession::statusChanged, this, reportIntegrity);
    connect(this, &AcquisitionSession::started, this, reportIntegrity);
    connect(this, &AcquisitionSession::recordingFinished, this, reportIntegrity);
}

AcquisitionSession::~AcquisitionSession() = default;

int AcquisitionSession::deviceCount() const
{
    return m_devices.count();
}

IntegrityReport AcquisitionSession::integrity() const
{
    const LeadSamples& samples = m_capture.samples();
    // The history ring overwrote its oldest bytes: the recording kept is its last part only.
    const bool stopped = !m_link.state().acquiring;
    return {samples.integrity(), samples.recordingHasGaps(), stopped && samples.historyWrapped()};
}

} // namespace quorvex
