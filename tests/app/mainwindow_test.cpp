#include "acquisition/devicelink.h"
#include "acquisition/linkrig.h"
#include "app/mainwindow.h"
#include "fakes/fakeclock.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvex {
namespace {

// The window with fakes behind it and a device on the remembered port that answers.
struct WindowRig
{
    WindowRig() : devices({"/dev/ttyUSB0", "/dev/ttyACM3"})
    {
        QSettings(settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("Form/Serial"), 3);
        window = std::make_unique<MainWindow>(devices, port, clock, SettingsFile(settingsPath()));
        port.onSend = [this](const QString&, const std::uint8_t* b, std::size_t n) {
            if (n == 4 && b[1] == 'V')
                streaming = b[2] == 1;
            if (n == 4 && b[1] == 'V' && b[2] == 1)
                port.receive(
                    std::vector<std::uint8_t>{'A', 'N', 'D', ' ', 'E', ' ', 'F', ' ', '2', ' ', 'N', '7', 0});
        };
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("Quorvex.INI")); }
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            if (streaming && (t / 10) % 5 != 4)
                port.receive(testing::colonFrame(statusA, 0x32, testing::frameSamples(frame++)));
            clock.advance(10);
        }
    }
    template <typename T>
    T* find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* buttonNamed(const char* name) const { return find<QPushButton>(name); }

    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
    bool streaming = false;
    std::uint8_t statusA = 0;
    int frame = 0;
};

TEST(MainWindow, ControlsHaveTheirNamesCaptionsAndInitialStates)
{
    WindowRig rig;
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Lumora V 1.10"));
    EXPECT_EQ(rig.window->minimumSize(), QSize(1000, 550));
    EXPECT_EQ(rig.window->maximumSize(), QSize(1580, 1000));
    const struct
    {
        const char* name;
        const char* caption;
        const char* hint;
        bool enabled;
        bool hidden;
    } buttons[] = {
        {"SpeedButton6", "Registra ECG", "Grava ECG", true, false},
        {"SpeedButton5", "Parar registro", "Para gravação ou replay", false, false},
        {"sBitBtn5", "Ganho", "Altera ganho de ECG", false, false},
        {"sBitBtn6", "Filtro", "", true, true},
    };
    for (const auto& b : buttons) {
        QPushButton* w = rig.buttonNamed(b.name);
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_EQ(w->isEnabled(), b.enabled) << b.name;
        EXPECT_EQ(w->isHidden(), b.hidden) << b.name;
    }
    EXPECT_TRUE(rig.find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(rig.find<QCheckBox>("sCheckBox3")->text(), QStringLiteral("Inicio/Versão"));
    EXPECT_TRUE(rig.find<QWidget>("sPanel16")->isHidden());
    EXPECT_TRUE(rig.find<QWidget>("sPanel44")->isHidden());
    EXPECT_EQ(rig.find<QLabel>("sPanel11")->text(), QStringLiteral("V6"));
    EXPECT_EQ(rig.find<QLineEdit>("sEdit2")->text(), QStringLiteral("2"));
}

TEST(MainWindow, RecordingSwitchesTheLayoutsAndKeepsThePortForTheSettings)
{
    WindowRig rig;
    rig.find<QCheckBox>("ckbFiltro")->setChecked(true);
    rig.buttonNamed("SpeedButton6")->click();
    EXPECT_EQ(rig.port.path(), QStringLiteral("/dev/ttyACM3"));
    EXPECT_EQ(rig.find<QLineEdit>("Edit5")->text(), QStringLiteral("N7"));
    EXPECT_TRUE(rig.buttonNamed("SpeedButton5")->isEnabled());
    EXPECT_TRUE(rig.buttonNamed("SpeedButton6")->isHidden());
    EXPECT_FALSE(rig.buttonNamed("sBitBtn5")->isHidden());
    EXPECT_FALSE(rig.buttonNamed("sBitBtn6")->isHidden());
    EXPECT_TRUE(rig.buttonNamed("sBitBtn7")->isHidden());
    EXPECT_FALSE(rig.find<QMenu>("Arquivo1")->menuAction()->isEnabled());
    EXPECT_EQ(rig.find<QProgressBar>("ProgressBar1")->maximum(), 0); // moving

    rig.statusA = 0x7F;
    rig.run(2000);
    EXPECT_EQ(rig.find<QLabel>("StatusBar1Panel4")->text(), QStringLiteral("Comunicação OK"));
    EXPECT_EQ(rig.find<QLabel>("sPanel44")->text(), QStringLiteral("Comunicação OK"));
    EXPECT_TRUE(rig.find<QLabel>("sPanel2")->property("electrodeOff").toBool());
    EXPECT_FALSE(rig.find<QLabel>("sPanel10")->property("electrodeOff").toBool());
    EXPECT_EQ(rig.find<QLabel>("StatusBar1Panel1")->text(), QStringLiteral("Ganho : 20mm/mV"));
    EXPECT_EQ(rig.find<QLabel>("StatusBar1Panel2")->text(), QStringLiteral("Filtro : Ligado"));
    EXPECT_EQ(rig.find<QLineEdit>("Edit6")->text(), QStringLiteral("50"));

    rig.find<QCheckBox>("Filtro40")->setChecked(true);
    rig.buttonNamed("sBitBtn6")->click();
    EXPECT_EQ(rig.port.parameters('F'), std::vector<int>{2});

    rig.buttonNamed("SpeedButton5")->click();
    EXPECT_FALSE(rig.buttonNamed("SpeedButton5")->isEnabled());
    EXPECT_FALSE(rig.buttonNamed("SpeedButton6")->isHidden());
    EXPECT_TRUE(rig.buttonNamed("sBitBtn5")->isHidden());
    EXPECT_FALSE(rig.buttonNamed("sBitBtn7")->isHidden());
    EXPECT_EQ(rig.find<QProgressBar>("ProgressBar1")->maximum(), 40000);
    EXPECT_GT(rig.window->samples().count, 0);
    EXPECT_EQ(rig.find<QLineEdit>("Edit1")->text(), rig.window->exam().DataColeta.text());

    rig.window->close();
    EXPECT_EQ(
        QSettings(rig.settingsPath(), QSettings::IniFormat).value(QStringLiteral("Form/Serial")).toInt(), 3);
    EXPECT_EQ(rig.port.sent.back(), deviceCommand('V', 0));
    EXPECT_FALSE(rig.port.isOpen());
}

TEST(MainWindow, CorvaneCheckBoxChoosesTheFrameVariant)
{
    WindowRig rig;
    rig.find<QCheckBox>("CheckBox1")->setChecked(false);
    EXPECT_EQ(rig.window->decoder().variant(), FrameVariant::Tilde);
    rig.find<QCheckBox>("CheckBox1")->setChecked(true);
    EXPECT_EQ(rig.window->decoder().variant(), FrameVariant::Colon);
}

} // namespace
} // namespace quorvex
