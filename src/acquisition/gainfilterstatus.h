#pragma once

#include "acquisition/devicestatus.h"
#include "acquisition/statusreport.h"

#include <QObject>
#include <QString>

#include <memory>

namespace quorvex {

class Clock;
class SerialPort;
class Timer;

// The operator's gain and filter selections, the commands that change them in the device, and
// the status timer that reports what the device itself says every two seconds: electrode contacts,
// gain and filter.
class GainFilterStatus : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStatusIntervalMs = 2000;
    static constexpr int kInitialIndex = 1;

    GainFilterStatus(SerialPort& port, Clock& clock, const DeviceStatus& status);
    ~GainFilterStatus() override;
    GainFilterStatus(const GainFilterStatus&) = delete;
    GainFilterStatus& operator=(const GainFilterStatus&) = delete;

    // 0 = 5 mm/mV, 1 = 10 mm/mV, 2 = 20 mm/mV.
    int gainIndex() const { return m_gainIndex; }
    // Counter of the filter button, 0..3; saved with the exam, never sent to the device.
    int filterIndex() const { return m_filterIndex; }
    // A new exam starts from the initial selections.
    void resetSelections();
    // The engineering panel's boxes "Filtro60", "Filtro40", "Filtro05" as bits 0, 1, 2: the filter command's
    // parameter.
    int filterMask() const { return m_filterMask; }
    void setFilterMask(int mask) { m_filterMask = mask & 0x07; }

    // The gain button ("Ganho") was pressed.
    void gainClicked();
    // The filter button ("Filtro") was pressed.
    void filterClicked();
    // The status timer's tick: the status display.
    void statusTick();

    static QString gainText(int gainCode);
    // What the status bar shows of a device status: nothing of one not reported.
    static StatusReport report(const DeviceStatus& status);

Q_SIGNALS:
    // The gain just sent to the device (status bar's second panel).
    void gainTextChanged(const QString& text);
    // The filter button's caption after a filter command.
    void filterCaptionChanged(const QString& caption);
    // Every two seconds: what the device last reported.
    void statusChanged(const quorvex::StatusReport& report);

private:
    SerialPort& m_port;
    const DeviceStatus& m_status;
    std::unique_ptr<Timer> m_timer3;
    int m_gainIndex = kInitialIndex;
    int m_filterIndex = kInitialIndex;
    int m_filterMask = 0;
};

} // namespace quorvex
