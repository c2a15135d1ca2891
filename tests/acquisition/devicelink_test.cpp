#include "linkrig.h"
#include "platform/serialportnumber.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

using testing::frameSamples;
using testing::LinkRig;

const QString kSearching = QStringLiteral("Procurando Porta de comunicação");
const QString kLinkOk = QStringLiteral("Comunicação OK");
const QString kGaveUp = QStringLiteral("Comunicação desativada");
const QString kWaiting = QStringLiteral("Esperando dispositivo USB");
const QString kNoDevice = QStringLiteral("Nenhum dispositivo USB conectado");
const DeviceCommand kStart = deviceCommand('V', 1);
const DeviceCommand kStop = deviceCommand('V', 0);

int countOf(const std::vector<FakeSerialPort::Command>& sent, const DeviceCommand& c)
{
    return int(std::count(sent.begin(), sent.end(), c));
}

struct SearchCase
{
    const char* name;
    QStringList devices;
    int devicePort;
    QString expectOpened;
    bool expectFound; // found: start command, waits, "Porta de comunicação OK"
};

class PortSearch : public ::testing::TestWithParam<SearchCase>
{};

TEST_P(PortSearch, OpensTheRightPortAndSendsStartOnlyWhenFound)
{
    const SearchCase& c = GetParam();
    LinkRig rig(c.devices);
    rig.link.setDevicePort(c.devicePort);
    rig.link.startStop();

    EXPECT_TRUE(rig.port.isOpen());
    EXPECT_EQ(rig.port.opened, QStringList{c.expectOpened});
    EXPECT_FALSE(rig.port.rts);
    EXPECT_TRUE(rig.port.dtr);
    EXPECT_EQ(countOf(rig.port.sent, kStart), c.expectFound ? 1 : 0);
    const std::vector<int> waits = c.expectFound ? std::vector<int>{150, 1000} : std::vector<int>{};
    EXPECT_EQ(rig.clock.waits, waits);
    EXPECT_EQ(rig.view.statusText, c.expectFound ? QStringLiteral("Porta de comunicação OK") : kSearching);
    EXPECT_EQ(rig.view.bannerVisible, !c.expectFound);
    EXPECT_EQ(rig.view.layout, ControlLayout::Acquiring);
    EXPECT_TRUE(rig.link.state().acquiring);
    EXPECT_TRUE(rig.link.tickRunning());
    EXPECT_EQ(rig.link.tickInterval(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceLink, PortSearch,
    ::testing::Values(
        SearchCase{"OneDeviceWhateverItsNumber", {"/dev/ttyUSB7"}, 1, "/dev/ttyUSB7", true},
        SearchCase{"RememberedPortSecond", {"/dev/ttyUSB0", "/dev/ttyACM3"}, 3, "/dev/ttyACM3", true},
        SearchCase{"NeitherMatches", {"/dev/ttyUSB0", "/dev/ttyACM3"}, 5, "/dev/ttyUSB0", false}),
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

    ASSERT_LE(std::size_t(rig.samples.count()), rig.sentFrames.size());
    const std::size_t first = rig.sentFrames.size() - std::size_t(rig.samples.count());
    for (int i = 0; i < rig.samples.count(); ++i) {
        const auto expected = frameSamples(rig.sentFrames[first + std::size_t(i)]);
        for (int k = 0; k < 12; ++k)
            ASSERT_EQ(rig.samples.sample(k, i), expected[std::size_t(k)]) << "frame " << i << " lead " << k;
    }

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

TEST(DeviceLink, LostLinkProbesTheOthersThenRestartsByItself)
{
    LinkRig rig({"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2"});
    rig.answering = {"/dev/ttyUSB0"};
    rig.link.setDevicePort(0);
    rig.link.startStop();
    rig.run(500);
    ASSERT_EQ(rig.view.statusText, kLinkOk);

    // The device is pulled out; two other serial devices stay listed.
    rig.answering.clear();
    rig.devices.plug({"/dev/ttyUSB1", "/dev/ttyUSB2"});
    EXPECT_EQ(rig.view.deviceCountText, QStringLiteral("2"));
    EXPECT_EQ(rig.view.statusText, QStringLiteral("  "));

    rig.run(2010);
    EXPECT_EQ(rig.port.path(), QStringLiteral("/dev/ttyUSB2")); // probe index 1
    EXPECT_EQ(rig.view.statusText, kSearching);
    const int startsBefore = countOf(rig.port.sent, kStart);

    rig.run(2010);
    // Given up, then started afresh because the link had answered.
    EXPECT_TRUE(rig.view.statusHistory.contains(kGaveUp));
    EXPECT_EQ(rig.view.layoutHistory.back(), ControlLayout::Acquiring);
    EXPECT_NE(std::find(rig.view.layoutHistory.begin(), rig.view.layoutHistory.end(), ControlLayout::GiveUp),
              rig.view.layoutHistory.end());
    EXPECT_TRUE(rig.link.state().acquiring);
    EXPECT_TRUE(rig.link.tickRunning());
    EXPECT_EQ(rig.link.tickInterval(), 10);
    EXPECT_EQ(rig.port.path(), QStringLiteral("/dev/ttyUSB1")); // remembered port gone: device 0
    EXPECT_EQ(rig.view.statusText, kSearching);
    EXPECT_EQ(countOf(rig.port.sent, kStart), startsBefore);

    // The device comes back on the first port: the restarted search picks it up.
    rig.answering = {"/dev/ttyUSB1"};
    rig.run(2010 + 500);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
}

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

    // Plugged in again: the next tick probes, gives up and, since the link had answered, restarts.
    rig.answering = {"/dev/ttyUSB0"};
    rig.devices.plug({"/dev/ttyUSB0"});
    rig.run(3000);
    EXPECT_EQ(rig.link.tickInterval(), 10);
    rig.run(500);
    EXPECT_EQ(rig.view.statusText, kLinkOk);
}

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
    rig.samples.restartSweep(); // as if the display had moved on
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
    std::array<bool, 9> off; // RA LA LL V1 V2 V3 V4 V5 V6
    const char* gain;
    const char* filter;
    const char* edit6;
};

class StatusDisplay : public ::testing::TestWithParam<StatusCase>
{};

TEST_P(StatusDisplay, ShowsWhatTheDeviceReportsEveryTwoSeconds)
{
    const StatusCase& c = GetParam();
    LinkRig rig({});
    rig.status.statusA = c.a;
    rig.status.statusB = c.b;
    rig.clock.advance(1999);
    EXPECT_EQ(rig.view.statusTicks, 0);
    rig.clock.advance(1);
    ASSERT_EQ(rig.view.statusTicks, 1);
    const StatusReport& r = *rig.view.report;
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(r.electrodeOff[i], c.off[i]) << "panel " << i;
    EXPECT_EQ(r.gainText, QString::fromUtf8(c.gain));
    EXPECT_EQ(r.filterText, QString::fromUtf8(c.filter));
    EXPECT_EQ(QString::number(r.statusByte), QString::fromUtf8(c.edit6));
}

constexpr bool X = true, o = false;
INSTANTIATE_TEST_SUITE_P(
    GainFilterStatus, StatusDisplay,
    ::testing::Values(
        StatusCase{
            "A7F", 0x7F, 0x00, {X, X, X, X, X, X, X, o, o}, "Ganho : 5mm/mV", "Filtro : Desligado", "0"},
        StatusCase{
            "B32", 0x00, 0x32, {o, o, o, o, o, o, o, o, o}, "Ganho : 20mm/mV", "Filtro : Ligado", "50"},
        StatusCase{
            "A80BC0", 0x80, 0xC0, {o, o, o, o, o, o, o, X, X}, "Ganho : 5mm/mV", "Filtro : Desligado", "192"},
        StatusCase{
            "A40B10", 0x40, 0x10, {X, o, o, o, o, o, o, o, o}, "Ganho : 10mm/mV", "Filtro : Desligado", "16"},
        StatusCase{
            "B20", 0x00, 0x20, {o, o, o, o, o, o, o, o, o}, "Ganho : 20mm/mV", "Filtro : Desligado", "32"}),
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
