// The serial device list over a device folder of the test's own: nodes that appear and leave, a
// pseudo-terminal's link that appears, loses its terminal and goes. Each change is announced
// within a second, and the system's ports are enumerated only when a serial node came or went;
// with the kernel's notices and with the fallback that looks once a second.
#include "platform/qt/qtserialdevicelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace quorvex {
namespace {

// A pseudo-terminal whose slave node exists while the object lives.
class PseudoTerminal
{
public:
    PseudoTerminal() : m_master(::posix_openpt(O_RDWR | O_NOCTTY))
    {
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
            m_slave = QString::fromLocal8Bit(::ptsname(m_master));
    }
    ~PseudoTerminal() { close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& slave() const { return m_slave; }
    // The terminal goes: its slave node is removed.
    void close()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master;
    QString m_slave;
};

struct NoticeCase
{
    const char* name;
    bool notices;
    // How long a change may take to be announced.
    int withinMs;
};

class SerialDeviceListTest : public ::testing::TestWithParam<NoticeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(devFolder.isValid());
        ASSERT_TRUE(linkFolder.isValid());
    }

    // The system's ports: the serial-looking nodes of the test's device folder.
    QtSerialDeviceList::SystemPorts systemPorts() const
    {
        const QString folder = devFolder.path();
        return {folder,
                [folder] {
                    QStringList paths;
                    for (const QString& name : QDir(folder).entryList({QStringLiteral("tty*")},
                                                                      QDir::Files | QDir::System, QDir::Name))
                        paths.append(folder + QLatin1Char('/') + name);
                    return paths;
                },
                GetParam().notices};
    }
    QString node(const char* name) const { return devFolder.filePath(QString::fromLatin1(name)); }
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The list announces a change within the case's time, and then lists `expected`.
    void expectAnnounced(QtSerialDeviceList& list, QSignalSpy& changed, const QStringList& expected,
                         const char* what)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count() > 0; }, GetParam().withinMs)) << what;
        changed.clear();
        list.refresh();
        QStringList listed;
        for (int i = 0; i < list.count(); ++i) {
            list.select(i);
            listed.append(list.selectedPath());
        }
        EXPECT_EQ(listed, expected) << what;
    }
    // Nothing is announced and nothing enumerated for a while.
    void expectQuiet(const QtSerialDeviceList& list, QSignalSpy& changed, const char* what)
    {
        const int enumerations = list.enumerations();
        QTest::qWait(QtSerialDeviceList::kFallbackMs + QtSerialDeviceList::kSecondLookMs + 300);
        EXPECT_EQ(changed.count(), 0) << what;
        EXPECT_EQ(list.enumerations(), enumerations) << what;
    }

    QTemporaryDir devFolder;
    QTemporaryDir linkFolder;
};

TEST_P(SerialDeviceListTest, TheSystemsPortsAreEnumeratedOnlyWhenASerialNodeComesOrGoes)
{
    touch(node("ttyS0"));
    QtSerialDeviceList list({}, systemPorts());
    QSignalSpy changed(&list, &SerialDeviceList::changed);
    EXPECT_EQ(list.usesNotices(), GetParam().notices);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.enumerations(), 1);
    expectQuiet(list, changed, "nothing changed");

    // A device plugged in; the first look and the second one a second later.
    touch(node("ttyUSB0"));
    expectAnnounced(list, changed, {node("ttyS0"), node("ttyUSB0")}, "plugged in");
    QTest::qWait(QtSerialDeviceList::kSecondLookMs + 300);
    EXPECT_LE(list.enumerations(), 3);

    // Nodes of other kinds (a disk, a folder) are not serial devices.
    touch(node("sda1"));
    ASSERT_TRUE(QDir(devFolder.path()).mkdir(QStringLiteral("input")));
    expectQuiet(list, changed, "a disk and a folder");

    // Unplugged, and another plugged in while the first is away: both noticed.
    const int before = list.enumerations();
    ASSERT_TRUE(QFile::remove(node("ttyUSB0")));
    expectAnnounced(list, changed, {node("ttyS0")}, "unplugged");
    touch(node("ttyACM0"));
    expectAnnounced(list, changed, {node("ttyACM0"), node("ttyS0")}, "another plugged in");
    QTest::qWait(QtSerialDeviceList::kSecondLookMs + 300);
    EXPECT_LE(list.enumerations() - before, 4);
    // Refreshing the list takes what was noticed: nothing is enumerated for it.
    const int enumerations = list.enumerations();
    list.refresh();
    EXPECT_EQ(list.enumerations(), enumerations);
}

TEST_P(SerialDeviceListTest, APseudoTerminalsLinkIsListedWhileItLeadsToTheTerminal)
{
    const QString link = linkFolder.filePath(QStringLiteral("ttySIM0"));
    QtSerialDeviceList list({link}, systemPorts());
    QSignalSpy changed(&list, &SerialDeviceList::changed);
    EXPECT_EQ(list.count(), 0);

    // The simulated device starts: its link appears.
    auto terminal = std::make_unique<PseudoTerminal>();
    ASSERT_FALSE(terminal->slave().isEmpty());
    ASSERT_TRUE(QFile::link(terminal->slave(), link));
    expectAnnounced(list, changed, {link}, "link made");

    // The terminal goes while the link stays (a device killed without a chance to tidy up).
    terminal->close();
    expectAnnounced(list, changed, {}, "terminal gone");

    // It comes back on another terminal: the link is made again.
    terminal = std::make_unique<PseudoTerminal>();
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(terminal->slave(), link));
    expectAnnounced(list, changed, {link}, "link made again");

    // The device ends tidily: the link is removed.
    ASSERT_TRUE(QFile::remove(link));
    expectAnnounced(list, changed, {}, "link removed");
    // None of it was a system port.
    EXPECT_EQ(list.enumerations(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    DeviceList, SerialDeviceListTest,
    ::testing::Values(NoticeCase{"KernelNotices", true, 1000},
                      NoticeCase{"LookingOnceASecond", false, QtSerialDeviceList::kFallbackMs + 500}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST(SerialDeviceList, SerialDeviceNames)
{
    for (const char* name : {"ttyUSB0", "ttyACM3", "ttyS0", "ttyAMA0", "rfcomm0", "ircomm1", "tnt0"})
        EXPECT_TRUE(QtSerialDeviceList::isSerialDeviceName(QString::fromLatin1(name))) << name;
    for (const char* name : {"sda1", "input", "hidraw0", "ptmx", "pts", "serial"})
        EXPECT_FALSE(QtSerialDeviceList::isSerialDeviceName(QString::fromLatin1(name))) << name;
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
