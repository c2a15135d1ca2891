#pragma once

#include "acquisition/acquisitionstate.h"
#include "acquisition/collectionstamp.h"
#include "acquisition/controllayout.h"
#include "acquisition/devicecommand.h"
#include "acquisition/framelistener.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvex {

class CapturePipeline;
class Clock;
class GainFilterStatus;
class LeadSamples;
class SerialDeviceList;
class SerialPort;
class Timer;

// Where a message of the link is shown: always in the status bar's fifth panel, and with the
// message banner over the traces shown (it hides itself 3 s later), or with only the banner's
// caption changed.
enum class MessagePlace
{
    StatusBar,
    Banner,
    BannerCaption,
};

// The link to the acquisition device: finds the port on which the device answers, switches its
// stream on and off, moves received bytes into the capture store and through the decoder, watches
// that frames keep arriving, probes the other ports when they stop, and says which layout the
// controls take. A confirmed device that is lost on every port ends its recording there; the link
// then listens on the ports in turn, quietly and without touching that recording, and begins a
// recording of its own when the device answers again. Driven by the start/stop button, the
// acquisition tick, the decoder's frame-seen call and the serial port's signals; it announces what
// happened with signals.
class DeviceLink : public QObject, public FrameListener
{
    Q_OBJECT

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

    DeviceLink(SerialDeviceList& devices, SerialPort& port, Clock& clock, CapturePipeline& capture,
               const GainFilterStatus& selections);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    const AcquisitionState& state() const { return m_state; }
    // Settings key `Serial`: the port tried first at the next start.
    int devicePort() const { return m_state.devicePort; }
    void setDevicePort(int port) { m_state.devicePort = port; }
    // The engineering panel's "Inicio/Versão": the start and stop commands are sent.
    bool sendsStartStop() const { return m_sendsStartStop; }
    void setSendsStartStop(bool send) { m_sendsStartStop = send; }
    // The user who records, for the collection stamp.
    const QString& collectorName() const { return m_collector; }
    void setCollectorName(const QString& name) { m_collector = name; }

    // The start/stop action: start, stop, or the no-device branch, by state.
    void startStop();
    // The acquisition tick: link supervision, then draining of the receive ring.
    void tick();
    // Once per frame, from the decoder.
    void frameSeen() override;
    // A block of bytes received from the serial port.
    void receive(const std::uint8_t* bytes, std::size_t n);
    // The serial devices present have changed.
    void deviceChanged();
    // The main window closes: the device is told to stop and the port is closed.
    void shutdown();
    // The recording of a lost device was taken up (saved, measured, printed, replaced): the link
    // stops listening for the device, so that it does not begin a new recording by itself.
    void stopReconnecting();

    bool tickRunning() const;
    int tickInterval() const;

Q_SIGNALS:
    // A link message, composed here in the clinic's words.
    void message(const QString& text, quorvex::MessagePlace place);
    void bannerHidden();
    // The controls take this layout; every layout but Acquiring means acquisition went off.
    void layoutChanged(quorvex::ControlLayout layout);
    // The number of the port being tried.
    void portNumberShown(int portNumber);
    // The number of serial devices present.
    void deviceCountChanged(int count);
    // The device's serial number from its identification, or blanks.
    void serialNumberShown(const QString& serialNumber);
    // The capture store was reset for a new recording (acquisition was started, or a port found by
    // probing answered): the live sweep starts again at column 0 and the review is put away.
    void started();
    // 20 or more committed frames wait for the live display.
    void framesReady();
    // Acquisition stopped: the recording was rebuilt from the history ring.
    void recordingFinished();
    void collectionStamped(const quorvex::CollectionStamp& stamp);

private:
    void start();
    void stop();
    void noDevice();
    void giveUp();
    void probeNext();
    void endRecording();
    void listen(int index);
    void listenTick();
    void listenTo(const std::uint8_t* bytes, std::size_t n);
    void endListening();
    void resume();
    int rememberedIndex() const;
    void drain();
    void stampCollection();
    void takeIdentification(const std::uint8_t* bytes, int n);
    void expectIdentification();
    void identifyAnswer();
    void beginRecording();
    void openSelected();
    void send(const DeviceCommand& command);
    void show(const QString& text, bool banner);

    SerialDeviceList& m_devices;
    SerialPort& m_port;
    Clock& m_clock;
    CapturePipeline& m_capture;
    const LeadSamples& m_samples;
    const GainFilterStatus& m_selections;
    std::unique_ptr<Timer> m_timer1;
    std::unique_ptr<Timer> m_timer5;
    AcquisitionState m_state;
    bool m_sendsStartStop = true;
    QString m_collector;
    // The start procedure is running (its waits process events, so a second press can arrive).
    bool m_starting = false;
    // Bytes received since the link was made.
    std::int64_t m_received = 0;
    // A port opened without the start procedure's look at its answer: where in the receive ring
    // its answer begins and m_received then; the answer is read when the port is confirmed.
    bool m_answerAwaited = false;
    int m_answerAt = 0;
    std::int64_t m_receivedAtOpen = 0;
    // The port being tried was reached by probing: when it is confirmed, its stream begins a
    // recording of its own.
    bool m_probed = false;
    // While the link listens for a lost device: the bytes of the port listened to are decoded here,
    // apart from the recording, and its first bytes are kept for the device's identification.
    std::unique_ptr<CapturePipeline> m_listening;
    std::vector<std::uint8_t> m_heard;
};

} // namespace quorvex
