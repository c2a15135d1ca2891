#pragma once

#include "acquisition/devicestatus.h"

#include <QString>

#include <memory>

namespace quorvex {

class AcquisitionView;
class Clock;
class SerialPort;
class Timer;

// The operator's gain and filter selections, the commands that change them in the device, and
// the status timer (`Timer3`) that shows what the device itself reports: electrode contacts,
// gain and filter.
class GainFilterStatus
{
public:
    static constexpr int kStatusIntervalMs = 2000;
    static constexpr int kInitialIndex = 1;

    GainFilterStatus(SerialPort& port, Clock& clock, const DeviceStatus& status, AcquisitionView& view);
    ~GainFilterStatus();
    GainFilterStatus(const GainFilterStatus&) = delete;
    GainFilterStatus& operator=(const GainFilterStatus&) = delete;

    // 0 = 5 mm/mV, 1 = 10 mm/mV, 2 = 20 mm/mV.
    int gainIndex() const { return m_gainIndex; }
    // Counter of the filter button, 0..3; saved with the exam, never sent to the device.
    int filterIndex() const { return m_filterIndex; }
    // A new exam starts from the initial selections.
    void resetSelections();

    // `sBitBtn5Click`: the gain button.
    void gainClicked();
    // `sBitBtn6Click`: the filter button.
    void filterClicked();
    // `Timer3Timer`: the status display.
    void statusTick();

    static QString gainText(int gainCode);

private:
    SerialPort& m_port;
    const DeviceStatus& m_status;
    AcquisitionView& m_view;
    std::unique_ptr<Timer> m_timer3;
    int m_gainIndex = kInitialIndex;
    int m_filterIndex = kInitialIndex;
};

} // namespace quorvex
