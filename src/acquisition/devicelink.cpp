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
const QString kAwaitingDevice = QStringLiteral("Aguardando o aparelho…");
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
    // Pressed while the link listens for a lost device: the operator's start takes over.
    endListening();
    if (m_devices.count() == 0)
        noDevice();
    else if (m_state.acquiring)
        stop();
    else
        start();
}

void DeviceLink::receive(const std::uint8_t* bytes, std::size_t n)
{
    if (m_state.reconnecting) {
        listenTo(bytes, n);
        return;
    }
    m_received += std::int64_t(n);
    m_capture.receive(bytes, n);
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
    if (s.reconnecting) {
        listenTick();
        return;
    }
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
                m_capture.resetForAcquisition();
                Q_EMIT started();
            }
            show(kLinkOk, true);
            s.deviceAnswered = true;
        }
    } else {
        // The port is silent: whatever comes next does not continue the stream so far.
        m_capture.markGap();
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
        // The lost device's recording is made: nothing more joins it.
        if (s.reconnecting)
            return;
    }
    drain();
}

void DeviceLink::giveUp()
{
    AcquisitionState& s = m_state;
    s.probeIndex = 0;
    m_devices.select(0);
    m_timer1->stop();
    s.acquiring = false;
    if (!s.deviceAnswered) {
        show(kGaveUp, true);
        Q_EMIT layoutChanged(ControlLayout::GiveUp);
        m_timer1->setInterval(kIdleTickMs);
        return;
    }
    // The confirmed device was lost: what it sent up to the loss is the recording, shown and
    // stamped as after a stop, and the link waits for the device to answer again. The controls
    // stay in one layout meanwhile, so that the recording can be saved or a new one started.
    show(kAwaitingDevice, true);
    Q_EMIT layoutChanged(ControlLayout::GiveUp);
    endRecording();
    s.reconnecting = true;
    const int remembered = rememberedIndex();
    listen(remembered >= 0 ? remembered : 0);
}

int DeviceLink::rememberedIndex() const
{
    const int selected = m_devices.selectedIndex();
    int found = -1;
    for (int i = 0; i < m_devices.count() && found < 0; ++i) {
        m_devices.select(i);
        if (m_devices.portNumber() == m_state.devicePort)
            found = i;
    }
    m_devices.select(selected);
    return found;
}

void DeviceLink::listen(int index)
{
    // Each port listed is listened to for as long as a silent port is probed, sent the start
    // command like a probed one; nothing is shown but the port's number.
    AcquisitionState& s = m_state;
    m_port.close();
    if (m_devices.count() == 0) {
        // Nothing to listen to: the next device listed starts the listening again.
        m_timer1->stop();
        return;
    }
    s.probeIndex = index % m_devices.count();
    s.watchdog = AcquisitionState::kWatchdogTicks;
    m_devices.select(s.probeIndex);
    Q_EMIT portNumberShown(m_devices.portNumber());
    if (!m_listening)
        m_listening = std::make_unique<CapturePipeline>();
    m_listening->decoder().setVariant(m_capture.decoder().variant());
    m_listening->beginRecording();
    m_heard.clear();
    openSelected();
    if (m_sendsStartStop)
        send(kStartCommand);
    m_timer1->setInterval(kTickMs);
    m_timer1->start();
}

void DeviceLink::listenTo(const std::uint8_t* bytes, std::size_t n)
{
    constexpr std::size_t kKept = kIdentificationSearch + kIdentificationMax;
    m_heard.insert(m_heard.end(), bytes, bytes + std::min(n, kKept - std::min(kKept, m_heard.size())));
    if (m_listening)
        m_listening->feed(bytes, n);
}

void DeviceLink::listenTick()
{
    // As many whole frames as confirm a probed port: the device is back.
    if (m_listening && m_listening->samples().count() >= AcquisitionState::kFoundFrames) {
        resume();
        return;
    }
    if (--m_state.watchdog <= 0)
        listen(m_state.probeIndex + 1);
}

void DeviceLink::resume()
{
    // The lost device answers on the port listened to: a recording of its own begins there, as
    // after a start, and its link counts as confirmed.
    AcquisitionState& s = m_state;
    m_heard.resize(std::size_t(kIdentificationSearch + kIdentificationMax), 0);
    takeIdentification(m_heard.data(), int(m_heard.size()));
    endListening();
    s.acquiring = true;
    m_timer1->setInterval(kTickMs);
    m_timer1->start();
    m_capture.framesDrawn();
    m_capture.resetReceiveRing();
    m_received = 0;
    m_probed = false;
    m_answerAwaited = false;
    m_capture.status() = DeviceStatus{};
    beginRecording();
    s.probeIndex = 0;
    s.foundCountdown = 0;
    s.watchdog = AcquisitionState::kWatchdogTicks;
    s.linkReported = true;
    s.deviceAnswered = true;
    s.devicePort = m_devices.portNumber();
    show(kLinkOk, true);
    Q_EMIT started();
    Q_EMIT layoutChanged(ControlLayout::Acquiring);
}

void DeviceLink::endListening()
{
    // The port stays open: whoever ends the listening decides what becomes of it.
    m_state.reconnecting = false;
    m_listening.reset();
    m_heard.clear();
}

void DeviceLink::stopReconnecting()
{
    if (!m_state.reconnecting)
        return;
    endListening();
    m_timer1->stop();
    m_timer1->setInterval(kIdleTickMs);
    m_port.close();
    show(kGaveUp, false);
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
    while (m_capture.hasReceived()) {
        m_capture.drainOne();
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
    m_capture.framesDrawn();
    m_capture.resetReceiveRing();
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
        m_capture.zeroReceiveRing();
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
        // The port is called OK only when the device sent something on it; a silent one is still
        // being searched.
        show(m_received > 0 ? kPortFound : kSearching, false);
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
    m_capture.resetForAcquisition();
    m_capture.resetIntegrity();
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
    m_timer5->stop();
    Q_EMIT bannerHidden();
    endRecording();
}

void DeviceLink::endRecording()
{
    // The last 40000 received bytes become the recording, stamped.
    m_capture.finishRecording();
    m_state.deviceAnswered = false;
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
    m_capture.finishRecording();
    s.deviceAnswered = false;
}

void DeviceLink::deviceChanged()
{
    const int index = m_devices.selectedIndex();
    m_devices.refresh();
    m_devices.select(index);
    Q_EMIT deviceCountChanged(m_devices.count());
    if (!m_state.reconnecting) {
        Q_EMIT message(kCleared, MessagePlace::StatusBar);
        return;
    }
    // Listening for a lost device: the remembered port when it is listed again, else the list
    // from its start; the status bar goes on saying what the link does.
    Q_EMIT message(kAwaitingDevice, MessagePlace::StatusBar);
    const int remembered = rememberedIndex();
    listen(remembered >= 0 ? remembered : 0);
}

void DeviceLink::shutdown()
{
    endListening();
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
