// The device link over a real pseudo-terminal, with the simulated device on the other end.
#include "acquisition/acquisitionsession.h"
#include "platform/qt/qtclock.h"
#include "platform/qt/qtserialdevicelist.h"
#include "platform/qt/qtserialport.h"
#include "platform/serialportnumber.h"
#include "sessionrecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace quorvex {
namespace {

const QString kDevsim = QStringLiteral(QUORVEX_DEVSIM);
const QString kLinkOk = QStringLiteral("Comunicação OK");
const QString kWaiting = QStringLiteral("Esperando dispositivo USB");
const QString kAwaiting = QStringLiteral("Aguardando o aparelho…");
const QString kPortOk = QStringLiteral("Porta de comunicação OK");

// Processes events until the condition holds or the deadline passes.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QtClock clock;
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        clock.wait(20);
    }
    return true;
}

// The decoded frames of a raw stream (at most 8000 of them), one array of twelve samples each.
std::vector<std::array<int, 12>> decodeStream(const QByteArray& bytes)
{
    CapturePipeline capture;
    capture.feed(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    const LeadSamples& samples = capture.samples();
    std::vector<std::array<int, 12>> frames;
    for (int i = 0; i < samples.count(); ++i) {
        std::array<int, 12> f{};
        for (int k = 0; k < 12; ++k)
            f[std::size_t(k)] = samples.sample(k, i);
        frames.push_back(f);
    }
    return frames;
}

TEST(LinkOverPty, RecordsTheSimulatorsSamplesAndWaitsWhenItGoes)
{
    ASSERT_TRUE(QFileInfo::exists(kDevsim)) << "build quorvex-devsim first";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString linkPath = dir.filePath(QStringLiteral("ttySIM0"));
    const QString rawPath = dir.filePath(QStringLiteral("stream.raw"));

    // What the simulator sends for this seed, written out as fast as possible.
    QProcess raw;
    raw.start(kDevsim, {QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--seconds"),
                        QStringLiteral("30"), QStringLiteral("--raw-out"), rawPath});
    ASSERT_TRUE(raw.waitForFinished(60000));
    ASSERT_EQ(raw.exitCode(), 0) << raw.readAllStandardError().constData();
    QFile rawFile(rawPath);
    ASSERT_TRUE(rawFile.open(QIODevice::ReadOnly));
    const auto sent = decodeStream(rawFile.readAll());
    ASSERT_GT(sent.size(), 2000u);

    QProcess sim;
    sim.start(kDevsim, {QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--link"), linkPath});
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(linkPath); }, 10000))
        << sim.readAllStandardError().constData();

    QtSerialDeviceList devices({linkPath}, false);
    ASSERT_EQ(devices.count(), 1);
    QtSerialPort port;
    QtClock clock;
    AcquisitionSession session(devices, port, clock);
    testing::SessionRecorder view(session);
    const DeviceLink& link = session.link();
    const LeadSamples& samples = session.samples();

    session.startStop();
    EXPECT_TRUE(view.serialNumber.startsWith(QLatin1Char('N'))) << view.serialNumber.toStdString();
    ASSERT_TRUE(waitFor([&] { return view.statusText == kLinkOk; }, 10000));
    EXPECT_EQ(link.devicePort(), 0);
    waitFor([] { return false; }, 2000);
    session.startStop();

    // The recording is the simulator's frames, in order and unchanged. A machine too busy to read
    // the port in time loses bytes; then the recording must say it has a gap, never join the
    // stretches silently.
    ASSERT_GT(samples.count(), 300);
    auto recorded = [&samples](int i) {
        std::array<int, 12> f{};
        for (int k = 0; k < 12; ++k)
            f[std::size_t(k)] = samples.sample(k, i);
        return f;
    };
    std::size_t at = 0;
    while (at + 2 < sent.size() &&
           !(sent[at] == recorded(0) && sent[at + 1] == recorded(1) && sent[at + 2] == recorded(2)))
        ++at;
    ASSERT_LT(at + 2, sent.size()) << "first recorded frame not in the stream";
    bool joined = false;
    for (int i = 0; i < samples.count(); ++i, ++at) {
        if (at < sent.size() && recorded(i) == sent[at])
            continue;
        // Frames are missing here: the recording goes on at a later frame of the stream.
        joined = true;
        while (at < sent.size() && !(recorded(i) == sent[at]))
            ++at;
        ASSERT_LT(at, sent.size()) << "recorded frame " << i << " not in the stream after the one before";
    }
    EXPECT_EQ(samples.recordingHasGaps(), joined) << samples.integrity().bytesLost << " bytes lost";

    // Linked again, then the simulator goes away: probing, then waiting for a device every 3 s.
    session.startStop();
    ASSERT_TRUE(waitFor([&] { return view.statusText == kLinkOk; }, 10000));
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(10000));
    ASSERT_TRUE(waitFor([&] { return view.bannerHistory.count(kWaiting) >= 2; }, 15000))
        << view.statusHistory.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(devices.count(), 0);
    EXPECT_EQ(link.tickInterval(), 3000);
    EXPECT_TRUE(link.state().acquiring);
    session.shutdown();
}

// A pseudo-terminal with nothing on its other end: a serial port where no device answers.
class SilentTerminal
{
public:
    SilentTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_path = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~SilentTerminal()
    {
        if (m_master >= 0)
            ::close(m_master);
    }
    SilentTerminal(const SilentTerminal&) = delete;
    SilentTerminal& operator=(const SilentTerminal&) = delete;

    const QString& path() const { return m_path; }

private:
    int m_master;
    QString m_path;
};

// The simulator is killed in the middle of a recording while another port stays listed: the link
// tries that port and gives up, keeps the recording and never calls a port OK while nothing
// answers; acquisition stays off until the simulator runs again, and then records by itself.
TEST(LinkOverPty, AKilledSimulatorLeavesTheRecordingStoppedUntilItRunsAgain)
{
    ASSERT_TRUE(QFileInfo::exists(kDevsim)) << "build quorvex-devsim first";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString linkPath = dir.filePath(QStringLiteral("ttySIM0"));
    SilentTerminal other;
    ASSERT_FALSE(other.path().isEmpty());
    const QStringList simulator{QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--link"),
                                linkPath};
    QProcess sim;
    sim.start(kDevsim, simulator);
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(linkPath); }, 10000));

    QtSerialDeviceList devices({linkPath, other.path()}, false);
    ASSERT_EQ(devices.count(), 2);
    QtSerialPort port;
    QtClock clock;
    AcquisitionSession session(devices, port, clock);
    testing::SessionRecorder view(session);
    session.setDevicePort(serialPortNumber(linkPath));
    session.startStop();
    ASSERT_TRUE(waitFor([&] { return view.statusText == kLinkOk; }, 10000));
    waitFor([] { return false; }, 2000);

    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(10000));
    const int shownBefore = view.statusHistory.size();
    const std::size_t layoutsBefore = view.layoutHistory.size();
    ASSERT_TRUE(waitFor([&] { return view.layout == ControlLayout::GiveUp; }, 10000))
        << view.statusHistory.join(QLatin1Char('|')).toStdString();
    waitFor([] { return false; }, 8000);
    const QStringList shown = view.statusHistory.mid(shownBefore);
    EXPECT_FALSE(shown.contains(kPortOk)) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(view.statusText, kAwaiting);
    EXPECT_EQ(view.layoutHistory.size(), layoutsBefore + 1);
    EXPECT_FALSE(session.state().acquiring);
    EXPECT_EQ(view.recordingsShown, 1);
    EXPECT_GT(session.samples().count(), 500);

    sim.start(kDevsim, simulator);
    ASSERT_TRUE(waitFor([&] { return view.statusText == kLinkOk; }, 15000))
        << view.statusHistory.mid(shownBefore).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(view.layout, ControlLayout::Acquiring);
    EXPECT_TRUE(session.state().acquiring);
    EXPECT_FALSE(view.statusHistory.mid(shownBefore).contains(kPortOk));
    session.startStop();
    session.shutdown();
    sim.terminate();
    sim.waitForFinished(10000);
}

} // namespace
} // namespace quorvex

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
