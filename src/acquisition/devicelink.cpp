#include "acquisition/devicelink.h"

#include "acquisition/capturepipeline.h"
#include "acquisition/gainfilterstatus.h"
#include "capture/leadsamples.h"
#include "platform/clock.h"
#include "platform/serialdevicelist.h"
#include "platform/serialport.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace quorvex {

namespace {
const QString kSearching = QStringLiteral("Procurando Porta de comunicação");
const QString kLinkOk = QStringLiteral("Comunicação OK");
const QString kWaitingForDevice = QStringLiteral("Esperando dispositivo USB");
const QString kGaveUp = QStringLiteral("Comunicação desativada");
const QString kNoDevice = QStringLiteral("Nenhum dispositivo USB conectado");
const QString kPortFound = QStringLiteral("Porta de comunicação OK");
const QString kCleared = QStringLiteral("  ");
const QString kNoIdentification = QStringLiteral("     ");

// Clears a flag when the scope ends, however it ends.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }

private:
    bool& m_flag;
};
} // namespace

DeviceLink::DeviceLink(SerialDeviceList& devices, SerialPort& port, Clock& clock, CapturePipeline& capture,
                       const GainFilterStatus& selections)
    : m_devices(devices), m_port(port), m_clock(clock), m_capture(capture), m_samples(capture.samples()),
      m_selections(selections), m_timer1(clock.createTimer()), m_timer5(clock.createTimer())
{
    m_timer1->setInterval(kTickMs);
    m_timer1->setCallback([this] { tick(); });
    m_timer5->setSingleShot(true);
    m_timer5->setInterval(kBannerMs);
    m_timer5->setCallback([this] { Q_EMIT bannerHidden(); });
    connect(&m_port, &SerialPort::received, this, &DeviceLink::receive);
    connect(&m_devices, &SerialDeviceList::changed, this, &DeviceLink::deviceChanged);
}

DeviceLink::~DeviceLink() = default;

bool DeviceLink::tickRunning() const
{
    return m_timer1->isActive();
}

int DeviceLink::tickInterval() const
{
    return m_timer1->interval();
}

void DeviceLink::startStop()
{
    // A second press while the start procedure waits for the device is ignored.
    if (m_starting)
        return;
    if (m_devices.count() == 0)
        noDevice();
    else if (m_state.acquiring)
        stop();
    else
        start();
}

void DeviceLink::receive(const std::uint8_t* bytes, std::size_t n)
{
    m_received += std::int64_t(n);
    m_samples.appendReceived(bytes, n);
}

void DeviceLink::frameSeen()
{
    if (m_state.foundCountdown > 0)
        --m_state.foundCountdown;
    else
        m_state.watchdog = AcquisitionState::kWatchdogTicks;
}

void DeviceLink::tick()
{
    AcquisitionState& s = m_state;
    if (s.watchdog > 0) {
        --s.watchdog;
        if (s.foundCountdown == 0 && !s.linkReported) {
            s.linkReported = true;
            s.devicePort = m_devices.portNumber();
            if (m_answerAwaited)
                identifyAnswer();
            // A port found by probing: its stream is not joined to what came before the search.
            if (m_probed) {
                m_probed = false;
                m_samples.resetForAcquisition();
                Q_EMIT started();
            }
            show(kLinkOk, true);
            s.deviceAnswered = true;
        }
    } else {
        // The port is silent: whatever comes next does not continue the stream so far.
        m_samples.markGap();
        m_port.close();
        ++s.probeIndex;
        if (m_devices.count() == 0) {
            show(kWaitingForDevice, true);
            s.probeIndex = 0;
            m_timer1->setInterval(kIdleTickMs);
            return;
        }
        if (s.probeIndex >= m_devices.count())
            giveUp();
        else
            probeNext();
    }
    drain();
}

void DeviceLink::giveUp()
{
    AcquisitionState& s = m_state;
    s.probeIndex = 0;
    m_devices.select(0);
    m_timer1->stop();
    show(kGaveUp, true);
    s.acquiring = false;
    Q_EMIT layoutChanged(ControlLayout::GiveUp);
    m_timer1->setInterval(kIdleTickMs);
    // A link that had answered is started afresh.
    if (s.deviceAnswered)
        startStop();
}

void DeviceLink::probeNext()
{
    AcquisitionState& s = m_state;
    // Probing runs at the full rate, also after waiting for a device at the slow one: a device
    // that answers sends 48 bytes a tick, and a silent port is left after 2 s.
    m_timer1->setInterval(kTickMs);
    m_devices.select(s.probeIndex);
    s.foundCountdown = AcquisitionState::kFoundFrames;
    s.watchdog = AcquisitionState::kWatchdogTicks;
    s.linkReported = false;
    m_probed = true;
    Q_EMIT portNumberShown(m_devices.portNumber());
    if (m_devices.count() > 0 && !m_port.isOpen()) {
        openSelected();
        expectIdentification();
        if (m_sendsStartStop)
            send(kStartCommand);
    }
    Q_EMIT message(kSearching, MessagePlace::BannerCaption);
}

void DeviceLink::drain()
{
    while (m_samples.hasReceived()) {
        m_samples.drainOne();
        if (m_samples.framesSinceDraw() >= kFramesPerDraw)
            Q_EMIT framesReady();
    }
}

void DeviceLink::start()
{
    FlagScope starting(m_starting);
    AcquisitionState& s = m_state;
    m_timer1->setInterval(kTickMs);
    s.acquiring = true;
    m_samples.framesDrawn();
    m_samples.resetReceiveRing();
    m_received = 0;
    s.linkReported = false;
    m_probed = false;
    m_answerAwaited = false;
    // The status bar shows what this acquisition's frames say, nothing before.
    m_capture.status() = DeviceStatus{};

    // Port search: the only device listed, or the one on the remembered port.
    bool found = false;
    const int devices = m_devices.count();
    for (int i = 0; i < devices; ++i) {
        m_devices.select(i);
        Q_EMIT portNumberShown(m_devices.portNumber());
        if (devices == 1) {
            m_devices.select(0);
            found = true;
            break;
        }
        if (m_devices.portNumber() == s.devicePort) {
            found = true;
            break;
        }
    }

    if (found) {
        m_port.clearInput();
        if (m_devices.count() > 0)
            openSelected();
        m_port.setRts(false);
        m_port.setDtr(true);
        m_samples.zeroReceiveRing();
        if (m_sendsStartStop)
            send(kStartCommand);
        // Received bytes reach the receive ring during the wait.
        m_clock.wait(kAnswerWaitMs);
        // The search and the copy stay inside the receive ring: 1999 + 2 and 1999 + 99 < 5000.
        static_assert(kIdentificationSearch + kIdentificationMax < LeadSamples::kRxSize);
        takeIdentification(m_samples.receiveRing(), kIdentificationSearch + kIdentificationMax);
        s.foundCountdown = AcquisitionState::kFoundFrames;
        s.watchdog = AcquisitionState::kWatchdogTicks;
        s.probeIndex = 0;
        show(kPortFound, false);
        m_clock.wait(kSettleWaitMs);
        m_port.clearBuffers();
        // Bytes already in the receive ring stay and are drained by the next tick.
        beginRecording();
        m_timer1->start();
        Q_EMIT started();
    } else {
        m_devices.select(0);
        m_port.clearInput();
        // A port left open on a device no longer listed (the one recorded last) moves to device 0.
        if (m_devices.count() > 0 && (!m_port.isOpen() || m_port.path() != m_devices.selectedPath())) {
            openSelected();
            m_port.setRts(false);
            m_port.setDtr(true);
        }
        // No start command here; should this port answer all the same, its identification is
        // looked for in what it sent.
        expectIdentification();
        s.foundCountdown = AcquisitionState::kFoundFrames;
        s.watchdog = AcquisitionState::kWatchdogTicks;
        s.probeIndex = 0;
        show(kSearching, true);
        // Every start begins a recording: nothing of the previous one stays in front of it.
        beginRecording();
        m_timer1->start();
        Q_EMIT started();
    }
    Q_EMIT layoutChanged(ControlLayout::Acquiring);
}

void DeviceLink::beginRecording()
{
    m_samples.resetForAcquisition();
    m_samples.resetIntegrity();
}

void DeviceLink::takeIdentification(const std::uint8_t* bytes, int n)
{
    // The answer from the three bytes "AND" onward, up to a zero byte, at most 99 characters.
    AcquisitionState& s = m_state;
    s.identification.clear();
    const int search = std::min(kIdentificationSearch, n - 2);
    for (int i = 0; i < search; ++i) {
        if (bytes[i] == 'A' && bytes[i + 1] == 'N' && bytes[i + 2] == 'D') {
            int length = 0;
            while (length < kIdentificationMax && i + length < n && bytes[i + length] != 0)
                ++length;
            s.identification = QString::fromLatin1(reinterpret_cast<const char*>(bytes + i), length);
            break;
        }
    }
    // The fifth word, when it begins with 'N', carries the serial number.
    const QStringList words = s.identification.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 5 && words.at(4).startsWith(QLatin1Char('N')))
        s.serialNumber = words.at(4).left(5);
    else
        s.serialNumber = kNoIdentification;
    Q_EMIT serialNumberShown(s.serialNumber);
}

void DeviceLink::expectIdentification()
{
    m_answerAwaited = true;
    m_answerAt = m_samples.rxWrite();
    m_receivedAtOpen = m_received;
}

void DeviceLink::identifyAnswer()
{
    // What the port sent since it was opened, in order, as long as the receive ring still holds
    // it; what is not there reads as zeros.
    m_answerAwaited = false;
    constexpr int kLength = kIdentificationSearch + kIdentificationMax;
    std::array<std::uint8_t, kLength> answer{};
    const std::int64_t sent = m_received - m_receivedAtOpen;
    if (sent < LeadSamples::kRxSize) {
        const std::uint8_t* rx = m_samples.receiveRing();
        const int n = int(std::min<std::int64_t>(sent, kLength));
        for (int i = 0; i < n; ++i)
            answer[std::size_t(i)] = rx[(m_answerAt + i) % LeadSamples::kRxSize];
    }
    takeIdentification(answer.data(), kLength);
}

void DeviceLink::stop()
{
    AcquisitionState& s = m_state;
    show(kCleared, false);
    if (m_sendsStartStop)
        send(kStopCommand);
    m_port.clearInput(); // the port stays open
    m_timer1->stop();
    s.acquiring = false;
    Q_EMIT layoutChanged(ControlLayout::Stop);
    m_samples.rebuildFromHistory();
    s.deviceAnswered = false;
    m_timer5->stop();
    Q_EMIT bannerHidden();
    stampCollection();
    Q_EMIT recordingFinished();
}

void DeviceLink::stampCollection()
{
    CollectionStamp stamp;
    stamp.at = m_clock.now();
    stamp.collector = m_collector;
    stamp.gain = m_selections.gainIndex();
    stamp.filter = m_selections.filterIndex();
    Q_EMIT collectionStamped(stamp);
}

void DeviceLink::noDevice()
{
    AcquisitionState& s = m_state;
    show(kNoDevice, true);
    s.acquiring = false;
    // Idle: no tick runs (a tick left running would report the missing device every 3 s).
    m_timer1->stop();
    Q_EMIT layoutChanged(ControlLayout::NoDevice);
    // The previous recording is rebuilt and stays on display.
    m_samples.rebuildFromHistory();
    s.deviceAnswered = false;
}

void DeviceLink::deviceChanged()
{
    const int index = m_devices.selectedIndex();
    m_devices.refresh();
    m_devices.select(index);
    Q_EMIT deviceCountChanged(m_devices.count());
    Q_EMIT message(kCleared, MessagePlace::StatusBar);
}

void DeviceLink::shutdown()
{
    m_timer1->stop();
    if (m_port.isOpen() && m_sendsStartStop) {
        send(kStopCommand);
        m_clock.wait(kCloseWaitMs);
        m_port.close();
    }
}

void DeviceLink::openSelected()
{
    const QString path = m_devices.selectedPath();
    if (path.isEmpty())
        return;
    // The port follows the selected device: one left open on another device is moved.
    if (m_port.isOpen() && m_port.path() == path)
        return;
    m_port.open(path);
}

void DeviceLink::send(const DeviceCommand& command)
{
    m_port.send(command.data(), command.size());
}

void DeviceLink::show(const QString& text, bool banner)
{
    Q_EMIT message(text, banner ? MessagePlace::Banner : MessagePlace::StatusBar);
    if (banner)
        m_timer5->start();
}

} // namespace quorvex
