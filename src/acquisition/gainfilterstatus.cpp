#include "acquisition/gainfilterstatus.h"

#include "acquisition/devicecommand.h"
#include "platform/clock.h"
#include "platform/serialport.h"

namespace quorvex {

GainFilterStatus::GainFilterStatus(SerialPort& port, Clock& clock, const DeviceStatus& status)
    : m_port(port), m_status(status), m_timer3(clock.createTimer())
{
    m_timer3->setInterval(kStatusIntervalMs);
    m_timer3->setCallback([this] { statusTick(); });
    m_timer3->start();
}

GainFilterStatus::~GainFilterStatus() = default;

void GainFilterStatus::resetSelections()
{
    m_gainIndex = kInitialIndex;
    m_filterIndex = kInitialIndex;
}

QString GainFilterStatus::gainText(int gainCode)
{
    switch (gainCode) {
    case 0:
        return QStringLiteral("Ganho : 5mm/mV");
    case 1:
        return QStringLiteral("Ganho : 10mm/mV");
    default:
        return QStringLiteral("Ganho : 20mm/mV");
    }
}

void GainFilterStatus::gainClicked()
{
    m_gainIndex = (m_gainIndex + 1) % 3;
    if (!m_port.isOpen())
        return;
    Q_EMIT gainTextChanged(gainText(m_gainIndex));
    const DeviceCommand command = deviceCommand(kGainLetter, std::uint8_t(m_gainIndex));
    m_port.send(command.data(), command.size());
}

void GainFilterStatus::filterClicked()
{
    m_filterIndex = (m_filterIndex + 1) % 4;
    if (!m_port.isOpen())
        return;
    Q_EMIT filterCaptionChanged(QStringLiteral("Filtro"));
    const DeviceCommand command = deviceCommand(kFilterLetter, std::uint8_t(m_filterMask));
    m_port.send(command.data(), command.size());
}

void GainFilterStatus::statusTick()
{
    Q_EMIT statusChanged(report(m_status));
}

StatusReport GainFilterStatus::report(const DeviceStatus& status)
{
    StatusReport r;
    // Nothing is invented for a device that has not reported yet.
    r.deviceReported = status.reported;
    if (!status.reported)
        return r;
    r.electrodeOff = {status.raOff(), status.laOff(), status.llOff(), status.v1Off(), status.v2Off(),
                      status.v3Off(), status.v4Off(), status.v5Off(), status.v6Off()};
    r.gainText = gainText(status.gainCode());
    r.filterText =
        status.filterOn() ? QStringLiteral("Filtro : Ligado") : QStringLiteral("Filtro : Desligado");
    r.statusByte = status.statusB;
    return r;
}

} // namespace quorvex
