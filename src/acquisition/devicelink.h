#pragma once

#include "acquisition/acquisitionstate.h"
#include "acquisition/devicecommand.h"
#include "acquisition/framelistener.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quorvex {

class AcquisitionView;
class Clock;
class GainFilterStatus;
class LeadSamples;
class SerialDeviceList;
class SerialPort;
class Timer;
struct ExamData;

// The link to the acquisition device: finds the port on which the device answers, switches its
// stream on and off, moves received bytes into the capture store and through the decoder, watches
// that frames keep arriving, probes the other ports when they stop, and switches the window's
// controls between the idle and the acquiring layout. Driven by the start/stop button, the
// acquisition tick (`Timer1`), the decoder's frame-seen signal and the serial port's events.
class DeviceLink : public FrameListener
{
public:
    static constexpr int kTickMs = 10;
    static constexpr int kIdleTickMs = 3000;
    static constexpr int kBannerMs = 3000;
    static constexpr int kAnswerWaitMs = 150;
    static constexpr int kSettleWaitMs = 1000;
    static constexpr int kCloseWaitMs = 1000;
    // The identification is looked for at receive-ring positions 0..1999, at most 99 characters.
    static constexpr int kIdentificationSearch = 2000;
    static constexpr int kIdentificationMax = 99;
    // Frames committed before the live display draws a block of columns.
    static constexpr unsigned kFramesPerDraw = 20;

    DeviceLink(SerialDeviceList& devices, SerialPort& port, Clock& clock, LeadSamples& samples,
               ExamData& exam, const GainFilterStatus& selections, AcquisitionView& view);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const AcquisitionState& state() const { return m_state; }
    // Settings key `Serial`: the port tried first at the next start.
    int devicePort() const { return m_state.devicePort; }
    void setDevicePort(int port) { m_state.devicePort = port; }

    // `Externo1Click`: start, stop, or the no-device branch, by state.
    void startStop();
    // `Timer1Timer`: link supervision, then draining of the receive ring.
    void tick();
    // Once per frame, from the decoder.
    void frameSeen() override;
    // `ComPort1AfterReceive`: a block of received bytes.
    void receive(const std::uint8_t* bytes, std::size_t n);
    // The serial devices present have changed.
    void deviceChanged();
    // The main window closes: the device is told to stop and the port is closed.
    void shutdown();

    bool tickRunning() const;
    int tickInterval() const;

private:
    void start();
    void stop();
    void noDevice();
    void giveUp();
    void probeNext();
    void drain();
    void stampCollection();
    void readIdentification();
    void openSelected();
    void send(const DeviceCommand& command);
    void show(const QString& text, bool banner);
    bool recordingAllowed() const;

    SerialDeviceList& m_devices;
    SerialPort& m_port;
    Clock& m_clock;
    LeadSamples& m_samples;
    ExamData& m_exam;
    const GainFilterStatus& m_selections;
    AcquisitionView& m_view;
    std::unique_ptr<Timer> m_timer1;
    std::unique_ptr<Timer> m_timer5;
    AcquisitionState m_state;
    // The start procedure is running (its waits process events, so a second press can arrive).
    bool m_starting = false;
};

} // namespace quorvex
