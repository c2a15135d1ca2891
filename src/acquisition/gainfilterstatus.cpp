#include "acquisition/gainfilterstatus.h"

#include "acquisition/acquisitionview.h"
#include "acquisition/devicecommand.h"
#include "platform/clock.h"
#include "platform/serialport.h"

namespace quorvex {

GainFilterStatus::GainFilterStatus(SerialPort& port, Clock& clock, const DeviceStatus& status,
                                   AcquisitionView& view)
    : m_port(port), m_status(status), m_view(view), m_timer3(clock.createTimer())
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
    m_view.setGainText(gainText(m_gainIndex));
    const DeviceCommand command = deviceCommand(kGainLetter, std::uint8_t(m_gainIndex));
    m_port.send(command.data(), command.size());
}

void GainFilterStatus::filterClicked()
{
    m_filterIndex = (m_filterIndex + 1) % 4;
    if (!m_port.isOpen())
        return;
    m_view.setFilterButtonCaption(QStringLiteral("Filtro"));
    const DeviceCommand command = deviceCommand(kFilterLetter, std::uint8_t(m_view.filterMask() & 0x07));
    m_port.send(command.data(), command.size());
}

void GainFilterStatus::statusTick()
{
    m_view.removeCrosshairIfOutside();
    const bool off[AcquisitionView::kElectrodePanels] = {
        m_status.raOff(), m_status.laOff(), m_status.llOff(), m_status.v1Off(), m_status.v2Off(),
        m_status.v3Off(), m_status.v4Off(), m_status.v5Off(), m_status.v6Off(),
    };
    for (int i = 0; i < AcquisitionView::kElectrodePanels; ++i)
        m_view.setElectrodeOff(i, off[i]);
    m_view.setGainText(gainText(m_status.gainCode()));
    m_view.setFilterText(m_status.filterOn() ? QStringLiteral("Filtro : Ligado")
                                             : QStringLiteral("Filtro : Desligado"));
    m_view.setStatusByteText(QString::number(m_status.statusB));
}

} // namespace quorvex
