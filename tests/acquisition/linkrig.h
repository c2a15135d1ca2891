#pragma once

#include "acquisition/acquisitionsession.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "frames.h"
#include "sessionrecorder.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace quorvex::testing {

// One colon-variant frame; the reserved byte is chosen so that no byte after the start byte is
// ':' (such a frame would restart at that byte and never be committed).
inline std::vector<std::uint8_t> colonFrame(std::uint8_t statusA, std::uint8_t statusB,
                                            const std::array<int, 12>& samples)
{
    FrameSpec frame{statusA, statusB, samples};
    for (int reserved = 0; reserved < 256; ++reserved) {
        frame.reserved = std::uint8_t(reserved);
        std::vector<std::uint8_t> f;
        appendFrame(f, frame, FrameVariant::Colon);
        if (std::find(f.begin() + 1, f.end(), std::uint8_t(':')) == f.end())
            return f;
    }
    return {};
}

// The samples of frame number n of the test device's stream.
inline std::array<int, 12> frameSamples(int n)
{
    std::array<int, 12> s{};
    for (int k = 0; k < 12; ++k)
        s[std::size_t(k)] = (n * 7 + k * 83) % 1024;
    return s;
}

// The acquisition device behind a fake port: it answers the start command on the paths in
// `answering` with its identification, then streams 240 frames a second on the open port while
// time passes (stream), until the stop command.
struct TestDevice
{
    TestDevice(FakeSerialPort& port, FakeClock& clock) : port(port), clock(clock)
    {
        port.onSend = [this](const QString& path, const std::uint8_t* b, std::size_t n) {
            if (n != 4 || !answering.contains(path) || b[0] != 0x1B || b[1] != 'V')
                return;
            streaming = b[2] == 1;
            if (streaming) {
                std::vector<std::uint8_t> answer(identification.begin(), identification.end());
                answer.push_back(0);
                this->port.receive(answer);
            }
        };
    }

    // Frames the device sends during ms milliseconds, when it streams on the open port.
    void stream(int ms)
    {
        const qint64 until = (clock.elapsedMs() + ms) * 240 / 1000;
        for (; framesDue < until; ++framesDue) {
            if (!streaming || !port.isOpen() || !answering.contains(port.path()))
                continue;
            const auto frame =
                makeFrame ? makeFrame(framesSent) : colonFrame(statusA, statusB, frameSamples(framesSent));
            if (!frame.empty()) // a frame with a ':' in its data cannot be sent in this variant
                sentFrames.push_back(framesSent);
            ++framesSent;
            port.receive(frame);
        }
    }

    // Lets ms milliseconds pass, 10 ms at a time, with the device streaming.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            stream(10);
            clock.advance(10);
        }
    }

    // The device is pulled out: it answers nowhere and sends nothing more.
    void unplug()
    {
        answering.clear();
        streaming = false;
    }

    FakeSerialPort& port;
    FakeClock& clock;
    QSet<QString> answering;
    QByteArray identification = "AND ECG12 FW 2.1 N0042";
    bool streaming = false;
    std::uint8_t statusA = 0;
    std::uint8_t statusB = 0x10;
    qint64 framesDue = 0;
    int framesSent = 0;
    std::vector<int> sentFrames; // numbers of the frames actually sent, in order
    // The bytes of frame number n, when the test sends something else than the usual frames.
    std::function<std::vector<std::uint8_t>(int n)> makeFrame;
};

// The acquisition session with fakes around it, and a test device that answers the start command on
// the paths in `answering` and then streams frames while time passes.
struct LinkRig
{
    explicit LinkRig(QStringList paths) : devices(std::move(paths))
    {
        session.setCollectorName(QStringLiteral("Dra. Ana"));
        clock.onWait = [this](int ms) { device.stream(ms); };
    }

    void stream(int ms) { device.stream(ms); }
    void run(int ms) { device.run(ms); }

    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    AcquisitionSession session{devices, port, clock};
    SessionRecorder view{session};
    DeviceLink& link = session.link();
    GainFilterStatus& selections = session.selections();
    const LeadSamples& samples = session.samples();
    DeviceStatus& status = session.capture().status();

    TestDevice device{port, clock};
    // The device's state, as the tests set and read it.
    QSet<QString>& answering = device.answering;
    QByteArray& identification = device.identification;
    bool& streaming = device.streaming;
    std::uint8_t& statusA = device.statusA;
    std::uint8_t& statusB = device.statusB;
    int& framesSent = device.framesSent;
    std::vector<int>& sentFrames = device.sentFrames;
    std::function<std::vector<std::uint8_t>(int n)>& makeFrame = device.makeFrame;
};

} // namespace quorvex::testing
