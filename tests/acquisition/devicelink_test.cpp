#include "linkrig.h"
#include "measurement/recordinggaps.h"
#include "platform/serialportnumber.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::frameSamples;
using testing::LinkRig;

const QString kSearching = QStringLiteral("Procurando Porta de comunicação");
const QString kLinkOk = QStringLiteral("Comunicação OK");
const QString kGaveUp = QStringLiteral("Comunicação desativada");
const QString kAwaiting = QStringLiteral("Aguardando o aparelho…");
const QString kWaiting = QStringLiteral("Esperando dispositivo USB");
const QString kNoDevice = QStringLiteral("Nenhum dispositivo USB conectado");
const QString kPortOk = QStringLiteral("Porta de comunicação OK");
const DeviceCommand kStart = deviceCommand('V', 1);
const DeviceCommand kStop = deviceCommand('V', 0);

int countOf(const std::vector<FakeSerialPort::Command>& sent, const DeviceCommand& c)
{
    return int(std::count(sent.begin(), sent.end(), c));
}

// Whether the recording is the last frames the device sent, in order and unchanged: nothing left
// out between them and nothing from before.
::testing::AssertionResult recordsTheLastFramesSent(const LinkRig& rig)
{
    const int n = rig.samples.count();
    if (std::size_t(n) > rig.sentFrames.size())
        return ::testing::AssertionFailure() << n << " frames recorded, " << rig.sentFrames.size() << " sent";
    const std::size_t first = rig.sentFrames.size() - std::size_t(n);
    for (int i = 0; i < n; ++i) {
        const auto expected = frameSamples(rig.sentFrames[first + std::size_t(i)]);
        for (int k = 0; k < 12; ++k) {
            if (rig.samples.sample(k, i) != expected[std::size_t(k)])
                return ::testing::AssertionFailure()
                       << "recorded frame " << i << " of " << n << ", lead " << k;
        }
    }
    return ::testing::AssertionSuccess();
}

// The number of the first frame in the recording (when it records the last frames sent).
int firstRecordedFrame(const LinkRig& rig)
{
    return rig.sentFrames[rig.sentFrames.size() - std::size_t(rig.samples.count())];
}

struct SearchCase
{
    const char* name;
    QStringList devices;
    int devicePort;
    bool deviceAnswers; // the device is on the port the search opens
    QString expectOpened;
    bool expectFound; // found: start command and waits
    QString expectStatus;
};

class PortSearch : public ::testing::TestWithParam<SearchCase>
{};

TEST_P(PortSearch, OpensTheRightPortAndSendsStartOnlyWhenFound)
{
    const SearchCase& c = GetParam();
    LinkRig rig(c.devices);
    if (c.deviceAnswers)
        rig.answering = {c.expectOpened};
    rig.link.setDevicePort(c.devicePort);
    rig.link.startStop();

    EXPECT_TRUE(rig.port.isOpen());
    EXPECT_EQ(rig.port.opened, QStringList{c.expectOpened});
    EXPECT_FALSE(rig.port.rts);
    EXPECT_TRUE(rig.port.dtr);
    EXPECT_EQ(countOf(rig.port.sent, kStart), c.expectFound ? 1 : 0);
    const std::vector<int> waits = c.expectFound ? std::vector<int>{150, 1000} : std::vector<int>{};
    EXPECT_EQ(rig.clock.waits, waits);
    // The port is called OK only when the device answered on it.
    EXPECT_EQ(rig.view.statusText, c.expectStatus);
    EXPECT_EQ(rig.view.bannerVisible, !c.expectFound);
    EXPECT_EQ(rig.view.layout, ControlLayout::Acquiring);
    EXPECT_TRUE(rig.link.state().acquiring);
    EXPECT_TRUE(rig.link.tickRunning());
    EXPECT_EQ(rig.link.tickInterval(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLink, PortSearch,
    ::testing::Values(
        SearchCase{"OneDeviceWhateverItsNumber", {"/dev/ttyUSB7"}, 1, true, "/dev/ttyUSB7", true, kPortOk},
        SearchCase{
            "RememberedPortSecond", {"/dev/ttyUSB0", "/dev/ttyACM3"}, 3, true, "/dev/ttyACM3", true, kPortOk},
        SearchCase{"OneSilentDevice", {"/dev/ttyUSB7"}, 1, false, "/dev/ttyUSB7", true, kSearching},
        SearchCase{"RememberedPortSilent",
                   {"/dev/ttyUSB0", "/dev/ttyACM3"},
                   3,
                   false,
                   "/dev/ttyACM3",
                   true,
                   kSearching},
        SearchCase{
            "NeitherMatches", {"/dev/ttyUSB0", "/dev/ttyACM3"}, 5, false, "/dev/ttyUSB0", false, kSearching}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST(DeviceLink, LinksRecordsAndStampsTheExam)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.answering = {"/dev/ttyACM3"};
    rig.link.setDevicePort(3);
    rig.link.startStop();
    EXPECT_EQ(rig.link.state().identification, QStringLiteral("AND ECG12 FW 2.1 N0042"));
    EXPECT_EQ(rig.view.serialNumber, QStringLiteral("N0042"));

    rig.run(300); // 72 frames: 50 confirm the link
    EXPECT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_TRUE(rig.view.bannerVisible);
    EXPECT_TRUE(rig.link.state().deviceAnswered);
    EXPECT_EQ(rig.link.devicePort(), 3); // kept for the settings key `Serial`
    EXPECT_GT(rig.view.liveDraws, 0);

    rig.run(2000);
    rig.link.startStop();
    EXPECT_EQ(rig.port.sent.back(), kStop);
    EXPECT_TRUE(rig.port.isOpen());
    EXPECT_FALSE(rig.link.tickRunning());
    EXPECT_FALSE(rig.link.state().deviceAnswered);
    EXPECT_EQ(rig.view.layout, ControlLayout::Stop);
    EXPECT_EQ(rig.view.statusText, QStringLiteral("  "));
    EXPECT_FALSE(rig.view.bannerVisible);
    EXPECT_EQ(rig.view.recordingsShown, 1);

    // The recording holds the last frames of the stream, in order.
    ASSERT_GT(rig.samples.count(), 400);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));

    // The stamp for the exam, right before the recording is shown.
    ASSERT_EQ(rig.view.stamps.size(), 1u);
    const CollectionStamp& stamp = rig.view.stamps.front();
    EXPECT_EQ(stamp.at.date(), QDate(2024, 3, 5));
    EXPECT_EQ(stamp.at.time().hour(), 14);
    EXPECT_EQ(stamp.at.time().minute(), 7);
    EXPECT_EQ(stamp.collector, QStringLiteral("Dra. Ana"));
    EXPECT_EQ(stamp.gain, 1);
    EXPECT_EQ(stamp.filter, 1);
}

TEST(DeviceLink, IdentificationShownOnlyWhenTheFifthWordBeginsWithN)
{
    const struct
    {
        QByteArray answer;
        QString expectText;
        QString expectEdit5;
    } cases[] = {
        {"AND ECG12 FW 2.1 N0042", "AND ECG12 FW 2.1 N0042", "N0042"},
        {"xxAND A B C N123456789 tail", "AND A B C N123456789 tail", "N1234"},
        {"AND ECG12 FW 2.1 X0042", "AND ECG12 FW 2.1 X0042", "     "},
        {"AND ECG12", "AND ECG12", "     "},
        {"", "", "     "},
        {QByteArray(150, 'Z').prepend("AND "), QByteArray(95, 'Z').prepend("AND "), "     "},
    };
    for (const auto& c : cases) {
        LinkRig rig({"/dev/ttyUSB0"});
        rig.answering = {"/dev/ttyUSB0"};
        rig.identification = c.answer;
        rig.link.startStop();
        EXPECT_EQ(rig.link.state().identification, c.expectText) << c.answer.constData();
        EXPECT_EQ(rig.view.serialNumber, c.expectEdit5) << c.answer.constData();
    }
}

TEST(DeviceLink, SilentPortsAreProbedInTurnThenGivenUp)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.link.setDevicePort(5);
    rig.link.startStop();
    EXPECT_TRUE(rig.port.sent.empty());

    rig.run(2000); // 200 ticks: the watchdog runs out but the port is not yet declared silent
    EXPECT_EQ(rig.port.opened, QStringList{"/dev/ttyUSB0"});
    rig.run(10);
    EXPECT_EQ(rig.port.opened, (QStringList{"/dev/ttyUSB0", "/dev/ttyACM3"}));
    EXPECT_EQ(rig.port.sent, std::vector<FakeSerialPort::Command>{kStart});
    EXPECT_EQ(rig.view.portNumberText, QStringLiteral("3"));
    EXPECT_EQ(rig.view.statusText, kSearching);
    EXPECT_EQ(rig.view.bannerCaption, kSearching);

    rig.run(2010);
    EXPECT_EQ(rig.view.statusText, kGaveUp);
    EXPECT_TRUE(rig.view.bannerVisible);
    EXPECT_EQ(rig.view.layout, ControlLayout::GiveUp);
    EXPECT_FALSE(rig.link.state().acquiring);
    EXPECT_FALSE(rig.link.tickRunning());
    EXPECT_EQ(rig.link.tickInterval(), 3000);
    EXPECT_FALSE(rig.port.isOpen());
    EXPECT_EQ(rig.view.stops(), 1);
    // Nothing had answered: no restart.
    rig.run(10000);
    EXPECT_EQ(rig.port.sent.size(), 1u);
    EXPECT_EQ(rig.link.devicePort(), 5);
}

TEST(DeviceLink, ProbingFindsTheDeviceOnAnotherPort)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.answering = {"/dev/ttyACM3"};
    rig.link.setDevicePort(5);
    rig.link.startStop();
    rig.run(2010 + 500);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_EQ(rig.link.devicePort(), 3);
    EXPECT_TRUE(rig.link.state().deviceAnswered);
}

TEST(DeviceLink, LostLinkProbesTheOthersThenKeepsTheRecordingAndListensForTheDevice)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.setDevicePort(0);
    rig.link.startStop();
    rig.run(3000);
    ASSERT_EQ(rig.view.statusText, kLinkOk);

    // The device is pulled out; two other serial devices stay listed.
    const qsizetype shownBeforeTheLoss = rig.view.statusHistory.size();
    rig.device.unplug();
    rig.devices.plug({"/dev/ttyUSB1", "/dev/ttyUSB2"});
    EXPECT_EQ(rig.view.deviceCountText, QStringLiteral("2"));
    EXPECT_EQ(rig.view.statusText, QStringLiteral("  "));

    rig.run(2010);
    EXPECT_EQ(rig.port.path(), QStringLiteral("/dev/ttyUSB2")); // probe index 1
    EXPECT_EQ(rig.view.statusText, kSearching);

    // Every port tried: acquisition goes off, and what was recorded up to the loss is the
    // recording, stamped and shown as after a stop.
    rig.run(2010);
    EXPECT_EQ(rig.view.statusText, kAwaiting);
    EXPECT_EQ(rig.view.layout, ControlLayout::GiveUp);
    EXPECT_FALSE(rig.link.state().acquiring);
    EXPECT_FALSE(rig.link.state().deviceAnswered);
    EXPECT_TRUE(rig.link.state().reconnecting);
    EXPECT_EQ(rig.view.recordingsShown, 1);
    EXPECT_EQ(rig.view.stamps.size(), 1u);
    ASSERT_GT(rig.samples.count(), 500);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));
    const int recorded = rig.samples.count();

    // The link listens on the ports in turn, 2 s each, sending the start command, without a word
    // and without touching the recording.
    const int startsBefore = countOf(rig.port.sent, kStart);
    const std::size_t layouts = rig.view.layoutHistory.size();
    rig.run(12000);
    EXPECT_GE(countOf(rig.port.sent, kStart) - startsBefore, 5);
    const QStringList lastOpened = rig.port.opened.mid(rig.port.opened.size() - 4);
    EXPECT_TRUE(lastOpened == (QStringList{"/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyUSB2"}) ||
                lastOpened == (QStringList{"/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB1"}))
        << lastOpened.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rig.view.statusText, kAwaiting);
    EXPECT_EQ(rig.view.layoutHistory.size(), layouts);
    EXPECT_EQ(rig.view.starts, 1);
    EXPECT_EQ(rig.samples.count(), recorded);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));
    EXPECT_FALSE(rig.view.statusHistory.mid(shownBeforeTheLoss).contains(kPortOk));

    // The device comes back on the first port: acquisition starts again by itself, a recording of
    // its own.
    rig.answering = {"/dev/ttyUSB1"};
    rig.identification = "AND ECG12 FW 2.1 N0057";
    const int firstAfterTheReturn = rig.framesSent;
    rig.run(4500);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_EQ(rig.view.layout, ControlLayout::Acquiring);
    EXPECT_TRUE(rig.link.state().acquiring);
    EXPECT_TRUE(rig.link.state().deviceAnswered);
    EXPECT_FALSE(rig.link.state().reconnecting);
    EXPECT_EQ(rig.link.tickInterval(), 10);
    EXPECT_EQ(rig.link.devicePort(), 1);
    EXPECT_EQ(rig.view.serialNumber, QStringLiteral("N0057"));
    EXPECT_EQ(rig.view.starts, 2);
    rig.run(3000);
    rig.link.startStop();
    ASSERT_GT(rig.samples.count(), 500);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));
    EXPECT_GE(firstRecordedFrame(rig), firstAfterTheReturn);
    EXPECT_FALSE(rig.view.statusHistory.mid(shownBeforeTheLoss).contains(kPortOk));
}

struct ListeningCase
{
    const char* name;
    // What happens while the link listens for the lost device, before it comes back.
    std::function<void(LinkRig&)> meanwhile;
    bool recordsWhenItAnswers;
};

void PrintTo(const ListeningCase& c, std::ostream* os)
{
    *os << c.name;
}

class WhileTheLinkListens : public ::testing::TestWithParam<ListeningCase>
{};

TEST_P(WhileTheLinkListens, OnlyTheOperatorOrTheDevicesAnswerStartsARecording)
{
    const ListeningCase& c = GetParam();
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.answering = {"/dev/ttyACM3"};
    rig.link.setDevicePort(3);
    rig.link.startStop();
    rig.run(2000);
    ASSERT_EQ(rig.view.statusText, kLinkOk);
    const qsizetype shownBeforeTheLoss = rig.view.statusHistory.size();
    rig.device.unplug();
    rig.devices.plug({"/dev/ttyUSB0"});
    rig.run(5000);
    ASSERT_TRUE(rig.link.state().reconnecting);

    c.meanwhile(rig);
    rig.answering = {"/dev/ttyACM3"};
    rig.devices.plug({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.run(6000);
    EXPECT_EQ(rig.link.state().acquiring, c.recordsWhenItAnswers);
    EXPECT_EQ(rig.view.statusText == kLinkOk, c.recordsWhenItAnswers) << rig.view.statusText.toStdString();
    // Neither the silent port nor the device's return is called a port OK.
    EXPECT_FALSE(rig.view.statusHistory.mid(shownBeforeTheLoss).contains(kPortOk));
    if (!c.recordsWhenItAnswers) {
        EXPECT_FALSE(rig.link.tickRunning());
        EXPECT_FALSE(rig.port.isOpen());
        EXPECT_EQ(rig.view.layout, ControlLayout::GiveUp);
    }
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLink, WhileTheLinkListens,
    ::testing::Values(ListeningCase{"NothingHappens", [](LinkRig&) {}, true},
                      // "Registra ECG": a search of its own, at once.
                      ListeningCase{"TheOperatorStarts",
                                    [](LinkRig& rig) {
                                        rig.link.startStop();
                                        EXPECT_TRUE(rig.link.state().acquiring);
                                        EXPECT_FALSE(rig.link.state().reconnecting);
                                        EXPECT_EQ(rig.view.layout, ControlLayout::Acquiring);
                                        EXPECT_EQ(rig.view.statusText, kSearching);
                                    },
                                    true},
                      // The recording was saved, measured or taken to another window.
                      ListeningCase{"TheRecordingIsTakenUp",
                                    [](LinkRig& rig) { rig.session.stopReconnecting(); }, false}),
    [](const ::testing::TestParamInfo<ListeningCase>& info) { return std::string(info.param.name); });

TEST(DeviceLink, UnpluggedWithNothingLeftWaitsForADeviceEveryThreeSeconds)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.startStop();
    rig.run(500);
    rig.answering.clear();
    rig.devices.plug({});

    rig.run(2010);
    EXPECT_EQ(rig.view.bannerHistory.count(kWaiting), 1);
    EXPECT_EQ(rig.link.tickInterval(), 3000);
    EXPECT_FALSE(rig.port.isOpen());
    rig.run(3000);
    EXPECT_EQ(rig.view.bannerHistory.count(kWaiting), 2);
    EXPECT_TRUE(rig.link.state().acquiring);

    // Plugged in again: the next tick probes and gives up; since the link had answered, the link
    // listens for the device and records again when it answers.
    rig.answering = {"/dev/ttyUSB0"};
    rig.devices.plug({"/dev/ttyUSB0"});
    rig.run(3000);
    EXPECT_EQ(rig.link.tickInterval(), 10);
    rig.run(500);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
}

TEST(DeviceLink, ASwappedDeviceFoundByProbingRecordsOnlyItsOwnPatient)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.answering = {"/dev/ttyACM3"};
    rig.link.setDevicePort(3);
    rig.link.startStop();
    rig.run(6000);
    rig.link.startStop();
    ASSERT_GT(rig.samples.count(), 1000); // the first patient's recording
    ASSERT_EQ(rig.view.starts, 1);

    // Another device on another port; the remembered one is gone, so the start probes.
    rig.answering = {"/dev/ttyUSB5"};
    rig.identification = "AND ECG12 FW 2.3 N0077";
    rig.devices.plug({"/dev/ttyUSB0", "/dev/ttyUSB5"});
    const int firstOfTheSecond = rig.framesSent;
    rig.link.startStop();
    EXPECT_EQ(rig.view.starts, 2); // the live sweep begins again at column 0
    rig.run(2010 + 3000);
    ASSERT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_EQ(rig.link.devicePort(), 5);
    rig.link.startStop();

    ASSERT_GT(rig.samples.count(), 400);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));
    EXPECT_GE(firstRecordedFrame(rig), firstOfTheSecond);
    // The identification of the device that answered.
    EXPECT_EQ(rig.link.state().identification, QStringLiteral("AND ECG12 FW 2.3 N0077"));
    EXPECT_EQ(rig.view.serialNumber, QStringLiteral("N0077"));
}

TEST(DeviceLink, APortConfirmedWithoutAnAnswerLeavesNoSerialNumberOfAnotherDevice)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyACM3"});
    rig.answering = {"/dev/ttyACM3"};
    rig.link.setDevicePort(3);
    rig.link.startStop();
    rig.run(500);
    rig.link.startStop();
    ASSERT_EQ(rig.view.serialNumber, QStringLiteral("N0042"));

    // A device that streams without being asked, on the first port; the remembered one is gone.
    rig.devices.plug({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.streaming = true;
    rig.link.startStop();
    rig.run(500);
    ASSERT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_EQ(countOf(rig.port.sent, kStart), 1); // none on this path
    EXPECT_TRUE(rig.link.state().identification.isEmpty());
    EXPECT_EQ(rig.view.serialNumber, QStringLiteral("     "));
}

struct ReplugCase
{
    const char* name;
    QString device; // where the device is listed again, the other port staying silent
};

void PrintTo(const ReplugCase& c, std::ostream* os)
{
    *os << c.name;
}

class Replug : public ::testing::TestWithParam<ReplugCase>
{};

TEST_P(Replug, LinkComesBackAtTheFullTickRateAndRecordsWithoutGaps)
{
    const QStringList ports{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    LinkRig rig(ports);
    rig.answering = {GetParam().device};
    rig.link.setDevicePort(serialPortNumber(GetParam().device));
    rig.link.startStop();
    rig.run(1000);
    ASSERT_EQ(rig.view.statusText, kLinkOk);

    // Both unplugged (a hub pulled out): waiting for a device every 3 s.
    rig.answering.clear();
    rig.streaming = false;
    rig.devices.plug({});
    rig.run(2010);
    ASSERT_EQ(rig.view.statusText, kWaiting);
    ASSERT_EQ(rig.link.tickInterval(), 3000);

    // Plugged in again: the device answers within seconds, at the 10 ms tick.
    rig.answering = {GetParam().device};
    rig.devices.plug(ports);
    rig.run(10000);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
    EXPECT_EQ(rig.link.tickInterval(), 10);
    EXPECT_TRUE(rig.link.state().acquiring);

    rig.run(3000);
    rig.link.startStop();
    ASSERT_GT(rig.samples.count(), 400);
    EXPECT_TRUE(recordsTheLastFramesSent(rig));
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, Replug,
                         ::testing::Values(ReplugCase{"DeviceFirst", "/dev/ttyUSB0"},
                                           ReplugCase{"DeviceSecond", "/dev/ttyUSB1"}),
                         [](const ::testing::TestParamInfo<ReplugCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DeviceLink, StatusComesOnlyFromFramesWhoseChecksumMatches)
{
    // LA, LL, V1 and V3 off: status A is 0x3A, the colon variant's start byte, so every frame
    // restarts at its status byte and none is committed; the device is at 20 mm/mV.
    LinkRig rig({"/dev/ttyUSB0"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.makeFrame = [](int n) {
        testing::FrameSpec f{0x3A, 0x20, frameSamples(n)};
        std::vector<std::uint8_t> bytes;
        testing::appendFrame(bytes, f, FrameVariant::Colon);
        return bytes;
    };
    rig.link.startStop();
    rig.run(2000);
    ASSERT_TRUE(rig.view.report.has_value());
    // Nothing that the device did not say: no electrode, no gain, no filter.
    const StatusReport& r = *rig.view.report;
    EXPECT_EQ(r.electrodeOff, (std::array<bool, 9>{}));
    EXPECT_TRUE(r.gainText.isEmpty()) << r.gainText.toStdString();
    EXPECT_TRUE(r.filterText.isEmpty()) << r.filterText.toStdString();
    EXPECT_EQ(rig.samples.count(), 0);
}

struct HeldUpCase
{
    const char* name;
    int streamedAfterMs; // time after the hold-up before the stop (its first 1.5 s already arrived)
    bool gapInRecording;
};

void PrintTo(const HeldUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeldUpTick : public ::testing::TestWithParam<HeldUpCase>
{};

TEST_P(HeldUpTick, LostBytesAreCountedAndARecordingWithTheGapIsMarked)
{
    const HeldUpCase& c = GetParam();
    LinkRig rig({"/dev/ttyUSB0"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.startStop();
    rig.run(2000);
    ASSERT_EQ(rig.view.statusText, kLinkOk);
    ASSERT_EQ(rig.session.integrity().counts.bytesLost, 0);

    // The user-interface thread is held up: 1.5 s of stream (7200 bytes) arrive with no tick
    // between them. The receive ring keeps 5000 bytes; the first 5000 are overwritten.
    rig.stream(1500);
    rig.run(c.streamedAfterMs);
    const IntegrityReport live = *rig.view.integrity;
    EXPECT_EQ(live.counts.bytesLost, 5000);
    rig.link.startStop();

    const IntegrityReport report = rig.session.integrity();
    EXPECT_EQ(report.counts.bytesLost, 5000);
    EXPECT_LE(report.counts.framesDropped, 2); // frames cut where the stream jumps
    EXPECT_GE(report.counts.framesReceived, rig.samples.count());
    EXPECT_EQ(rig.samples.recordingHasGaps(), c.gapInRecording);
    EXPECT_EQ(rig.view.integrity->recordingHasGaps, c.gapInRecording);
    EXPECT_EQ(recordsTheLastFramesSent(rig), !c.gapInRecording);
    if (c.gapInRecording) {
        // Shown in the status bar while recording and after the stop; measurement refuses it.
        EXPECT_EQ(live.notice(), QStringLiteral("Registro com falhas: 5000 bytes perdidos"));
        EXPECT_EQ(rig.view.integrity->notice(), QStringLiteral("Registro com falhas: 5000 bytes perdidos"));
        const QString refusal = recordingGapsMessage(report.counts);
        EXPECT_TRUE(refusal.startsWith(QStringLiteral("Registro com falhas"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("5000 bytes perdidos"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("registre o ECG novamente"))) << refusal.toStdString();
    } else {
        // The last 8.33 s followed each other: no gap to show (the figures still tell it), only that
        // the recording ran longer than an exam keeps.
        EXPECT_FALSE(rig.view.integrity->recordingHasGaps);
        EXPECT_EQ(rig.view.integrity->notice(), QStringLiteral("Registro: últimos 8,3 s"));
    }

    // The next start begins with fresh figures.
    rig.link.startStop();
    EXPECT_EQ(rig.session.integrity().counts.bytesLost, 0);
    EXPECT_FALSE(rig.session.integrity().recordingHasGaps);
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, HeldUpTick,
                         ::testing::Values(HeldUpCase{"StoppedSoonAfter", 3000, true},
                                           HeldUpCase{"StoppedAfterAFullHistory", 11000, false}),
                         [](const ::testing::TestParamInfo<HeldUpCase>& info) {
                             return std::string(info.param.name);
                         });

struct LostLinkCase
{
    const char* name;
    bool otherPortAnswers;
    int probedForMs; // time on the other port before the stop
    bool gapInRecording;
    bool recordedAfterTheLoss; // the recording comes from the other port alone
};

void PrintTo(const LostLinkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LostLink : public ::testing::TestWithParam<LostLinkCase>
{};

TEST_P(LostLink, TheStreamBeforeTheSilenceIsNeverJoinedToTheNextPorts)
{
    const LostLinkCase& c = GetParam();
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.setDevicePort(0);
    rig.link.startStop();
    rig.run(3000);
    // The device goes quiet; after 2 s the link probes the other port.
    rig.answering.clear();
    rig.run(2010);
    ASSERT_EQ(rig.view.statusText, kSearching);
    const int lastBeforeTheLoss = rig.framesSent;
    if (c.otherPortAnswers)
        rig.answering = {"/dev/ttyUSB1"};
    rig.run(c.probedForMs);
    rig.link.startStop();

    EXPECT_GT(rig.samples.count(), 10);
    EXPECT_EQ(rig.samples.recordingHasGaps(), c.gapInRecording);
    if (!c.gapInRecording) {
        EXPECT_TRUE(recordsTheLastFramesSent(rig));
    }
    if (c.recordedAfterTheLoss) {
        EXPECT_GE(firstRecordedFrame(rig), lastBeforeTheLoss);
    }
}

INSTANTIATE_TEST_SUITE_P(DeviceLink, LostLink,
                         ::testing::Values(
                             // What was recorded before the silence stays, whole.
                             LostLinkCase{"StoppedWhileTheOtherPortIsSilent", false, 0, false, false},
                             // The other port's first frames (not yet 50) follow the silence: a gap.
                             LostLinkCase{"StoppedBeforeTheOtherPortIsConfirmed", true, 100, true, false},
                             // Confirmed: its stream is a recording of its own.
                             LostLinkCase{"StoppedAfterTheOtherPortAnswered", true, 3000, false, true}),
                         [](const ::testing::TestParamInfo<LostLinkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(DeviceLink, StartWithNothingPluggedKeepsThePreviousRecording)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.startStop();
    rig.run(1000);
    rig.link.startStop();
    const int recorded = rig.samples.count();
    ASSERT_GT(recorded, 100);
    const int lastSample = rig.samples.sample(11, recorded - 1);

    rig.devices.plug({});
    rig.session.capture().restartSweep(); // as if the display had moved on
    rig.link.startStop();
    EXPECT_EQ(rig.view.statusText, kNoDevice);
    EXPECT_TRUE(rig.view.bannerVisible);
    EXPECT_EQ(rig.view.layout, ControlLayout::NoDevice);
    EXPECT_FALSE(rig.link.state().acquiring);
    EXPECT_FALSE(rig.link.tickRunning());
    EXPECT_EQ(rig.samples.count(), recorded);
    EXPECT_EQ(rig.samples.sample(11, recorded - 1), lastSample);

    // The banner goes 3 s after it was last shown.
    rig.clock.advance(2999);
    EXPECT_TRUE(rig.view.bannerVisible);
    rig.clock.advance(1);
    EXPECT_FALSE(rig.view.bannerVisible);
}

TEST(DeviceLink, StartStopCommandsFollowTheCheckBox)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.session.setSendsStartStop(false);
    rig.link.startStop();
    rig.link.startStop();
    rig.link.shutdown();
    EXPECT_TRUE(rig.port.sent.empty());
    EXPECT_TRUE(rig.port.isOpen()); // left to close with the process

    rig.session.setSendsStartStop(true);
    rig.clock.waits.clear();
    rig.link.shutdown();
    EXPECT_EQ(rig.port.sent, std::vector<FakeSerialPort::Command>{kStop});
    EXPECT_EQ(rig.clock.waits, std::vector<int>{1000});
    EXPECT_FALSE(rig.port.isOpen());
}

TEST(DeviceLink, SecondPressDuringTheStartWaitsIsIgnored)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.clock.onWait = [&rig](int) { rig.link.startStop(); };
    rig.link.startStop();
    EXPECT_TRUE(rig.link.state().acquiring);
    EXPECT_EQ(countOf(rig.port.sent, kStop), 0);
    EXPECT_EQ(rig.view.layout, ControlLayout::Acquiring);
}

TEST(DeviceLink, DeviceChangeKeepsTheSelectionAndShowsTheCount)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    rig.devices.select(1);
    rig.devices.plug({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    EXPECT_EQ(rig.devices.selectedIndex(), 1);
    EXPECT_EQ(rig.view.deviceCountText, QStringLiteral("3"));
    rig.devices.select(7); // out of range: ignored
    EXPECT_EQ(rig.devices.selectedIndex(), 1);
}

TEST(GainFilterStatus, ThreeGainPressesSend2Then0Then1)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.link.startStop();
    for (int i = 0; i < 3; ++i)
        rig.selections.gainClicked();
    EXPECT_EQ(rig.port.parameters('G'), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(rig.selections.gainIndex(), 1);
    EXPECT_EQ(rig.view.gainText, QStringLiteral("Ganho : 10mm/mV"));
}

TEST(GainFilterStatus, FilterCommandCarriesTheCheckBoxMask)
{
    LinkRig rig({"/dev/ttyUSB0"});
    rig.link.startStop();
    rig.session.setFilterMask(1 | 4); // Filtro60 and Filtro05
    rig.selections.filterClicked();
    EXPECT_EQ(rig.port.parameters('F'), std::vector<int>{5});
    EXPECT_EQ(rig.view.filterButtonCaption, QStringLiteral("Filtro"));
    EXPECT_EQ(rig.selections.filterIndex(), 2);
}

TEST(GainFilterStatus, ClosedPortOnlyAdvancesTheCounters)
{
    LinkRig rig({"/dev/ttyUSB0"});
    for (int i = 0; i < 4; ++i) {
        rig.selections.gainClicked();
        rig.selections.filterClicked();
    }
    EXPECT_TRUE(rig.port.sent.empty());
    EXPECT_TRUE(rig.view.gainText.isEmpty());
    EXPECT_EQ(rig.selections.gainIndex(), 2);   // 1 -> 2 -> 0 -> 1 -> 2
    EXPECT_EQ(rig.selections.filterIndex(), 1); // 1 -> 2 -> 3 -> 0 -> 1
    rig.selections.resetSelections();
    EXPECT_EQ(rig.selections.gainIndex(), 1);
}

struct StatusCase
{
    const char* name;
    std::uint8_t a, b;
    bool reported;           // a frame was committed
    std::array<bool, 9> off; // RA LA LL V1 V2 V3 V4 V5 V6
    const char* gain;
    const char* filter;
    int statusByte;
};

class StatusDisplay : public ::testing::TestWithParam<StatusCase>
{};

TEST_P(StatusDisplay, ShowsWhatTheDeviceReportsEveryTwoSeconds)
{
    const StatusCase& c = GetParam();
    LinkRig rig({});
    rig.status.statusA = c.a;
    rig.status.statusB = c.b;
    rig.status.reported = c.reported;
    rig.clock.advance(1999);
    EXPECT_EQ(rig.view.statusTicks, 0);
    rig.clock.advance(1);
    ASSERT_EQ(rig.view.statusTicks, 1);
    const StatusReport& r = *rig.view.report;
    EXPECT_EQ(r.deviceReported, c.reported);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(r.electrodeOff[i], c.off[i]) << "panel " << i;
    EXPECT_EQ(r.gainText.toStdString(), c.gain);
    EXPECT_EQ(r.filterText.toStdString(), c.filter);
    EXPECT_EQ(r.statusByte, c.statusByte);
}

constexpr bool X = true, o = false;
INSTANTIATE_TEST_SUITE_P(
    GainFilterStatus, StatusDisplay,
    ::testing::Values(
        StatusCase{
            "A7F", 0x7F, 0x00, X, {X, X, X, X, X, X, X, o, o}, "Ganho : 5mm/mV", "Filtro : Desligado", 0},
        StatusCase{
            "B32", 0x00, 0x32, X, {o, o, o, o, o, o, o, o, o}, "Ganho : 20mm/mV", "Filtro : Ligado", 50},
        StatusCase{"A80BC0",
                   0x80,
                   0xC0,
                   X,
                   {o, o, o, o, o, o, o, X, X},
                   "Ganho : 5mm/mV",
                   "Filtro : Desligado",
                   192},
        StatusCase{"A40B10",
                   0x40,
                   0x10,
                   X,
                   {X, o, o, o, o, o, o, o, o},
                   "Ganho : 10mm/mV",
                   "Filtro : Desligado",
                   16},
        StatusCase{
            "B20", 0x00, 0x20, X, {o, o, o, o, o, o, o, o, o}, "Ganho : 20mm/mV", "Filtro : Desligado", 32},
        // Before the first frame nothing is shown, whatever the bytes hold.
        StatusCase{"NothingReportedYet", 0x7F, 0x32, o, {o, o, o, o, o, o, o, o, o}, "", "", 0}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(AcquisitionSession, PortAndDeviceListOutliveIt)
{
    FakeSerialDeviceList devices({"/dev/ttyUSB0"});
    FakeSerialPort port;
    FakeClock clock;
    {
        AcquisitionSession session(devices, port, clock);
        session.startStop();
        ASSERT_TRUE(port.isOpen());
    }
    // Nobody listens any more: received bytes and a device change go nowhere.
    port.receive(testing::colonFrame(0, 0x10, frameSamples(1)));
    devices.plug({});
    EXPECT_EQ(devices.count(), 1);
}

TEST(SerialPortNumber, FromTheDeviceName)
{
    const struct
    {
        const char* name;
        int number;
    } cases[] = {
        {"COM3", 3},       {"COM12", 12},     {"ttyUSB0", 0}, {"ttyACM3", 3},
        {"/dev/pts/5", 5}, {"/dev/ttyS", -1}, {"", -1},       {"tty99999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialPortNumber(QString::fromLatin1(c.name)), c.number) << c.name;
}

} // namespace
} // namespace quorvex
