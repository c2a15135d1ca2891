/*
 * Drives the main ECG window through WindowRig. The rig writes an INI into a temporary folder,
 * builds MainWindow over fake serial devices, a fake port, a fake clock and a fake message sink,
 * and makes the port answer the start-streaming command with an identification line. Tests push
 * colon frames through the port while advancing the fake clock. They then check widgets by object
 * name, pixels of the live picture, status-bar texts and the settings written at close.
 * LostDeviceRig adds a TestDevice, driven by the clock's waits, that can be unplugged and plugged
 * back. Modal windows are answered through NextModal, which acts on the next dialog and records
 * its object name.
 */
#include "acquisition/linkrig.h"
#include "app/drawingarea.h"
#include "app/mainwindow.h"
#include "app/mainwindowcontrols.h"
#include "app/measurementoverlay.h"
#include "app/programwindows.h"
#include "fakes/fakeclock.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "storage/datamodule.h"
#include "support/nextmodal.h"
#include "users/windows/loginwindow.h"
#include "windows/measuredvalueswindow.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvex {
namespace {

using enum Lead;

// The default trace colour in the window's settings form;
// FirstStartWithoutSettingsFileUsesTheDefaults checks it as qRgb(0, 0, 0x40). Pixel counts compare
// against it with the alpha byte added.
const QRgb kTrace = rgbFromSetting(4194304);

// The window with fakes behind it and a device on the remembered port that answers.
struct WindowRig
{
    // The default prepare only sets Form/Serial to 3; passing an empty lambda leaves no file at
    // all. The inner scope destroys the QSettings, and so writes the file, before MainWindow reads
    // it.
    explicit WindowRig(const std::function<void(QSettings&)>& prepare =
                           [](QSettings& s) { s.setValue(QStringLiteral("Form/Serial"), 3); })
        : devices({"/dev/ttyUSB0", "/dev/ttyACM3"})
    {
        {
            QSettings s(settingsPath(), QSettings::IniFormat);
            prepare(s);
        }
        window = std::make_unique<MainWindow>(devices, port, clock, SettingsFile(settingsPath()), messages);
        // A 4-byte command whose second byte is 'V' switches streaming on or off by its third
        // byte. When it switches streaming on, the port answers with an identification line; its
        // last field "N7" later appears in Edit5.
        port.onSend = [this](const QString&, const std::uint8_t* b, std::size_t n) {
            if (n == 4 && b[1] == 'V')
                streaming = b[2] == 1;
            if (n == 4 && b[1] == 'V' && b[2] == 1)
                port.receive(
                    std::vector<std::uint8_t>{'A', 'N', 'D', ' ', 'E', ' ', 'F', ' ', '2', ' ', 'N', '7', 0});
        };
    }
    QString settingsPath() const { return dir.filePath(QStringLiteral("Quorvex.INI")); }
    // Time passes with a frame on four ticks of five.
    void run(int ms)
    {
        // run: every 10 ms tick, while streaming, a frame is received on ticks 0 to 3 of each
        // five. 2000 ms thus gives 200 ticks and 160 frames, each carrying statusA as its status
        // byte.
        for (int t = 0; t < ms; t += 10) {
            if (streaming && (t / 10) % 5 != 4)
                port.receive(testing::colonFrame(statusA, 0x32, testing::frameSamples(frame++)));
            clock.advance(10);
        }
    }
    // Time passes with the device's 240 frames per second, going on from where the last call left.
    void stream(int ms)
    {
        // stream keeps 240 frames a second across calls through streamedMs and sent. After the
        // first 10 ms the limit is 2400/1000, so frames 0 to 2 go out. After 20 ms the limit is
        // 4800, so two more follow. Its status byte is 0.
        for (int t = 10; t <= ms; t += 10) {
            streamedMs += 10;
            while (streaming && sent * 1000 < streamedMs * 240) {
                port.receive(testing::colonFrame(0, 0x32, testing::frameSamples(frame++)));
                ++sent;
            }
            clock.advance(10);
        }
    }
    template <typename T>
    T* find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* buttonNamed(const char* name) const { return find<QPushButton>(name); }
    QSettings written() const { return QSettings(settingsPath(), QSettings::IniFormat); }

    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    std::unique_ptr<MainWindow> window;
    bool streaming = false;
    std::uint8_t statusA = 0;
    int frame = 0;
    qint64 sent = 0;
    qint64 streamedMs = 0;
};

using testing::NextModal;

// Trace-coloured pixels of one column of the live picture, rows y0 <= y < y1.
int tracePixels(const QImage& picture, int x, int y0, int y1, QRgb colour = kTrace)
{
    // tracePixels counts rows y0..y1-1 of column x. pixel() returns an opaque ARGB value while
    // colours taken from settings have no alpha, hence the OR with 0xFF000000.
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += picture.pixel(x, y) == (colour | 0xFF000000) ? 1 : 0;
    return n;
}

int colouredPixels(const QImage& picture, QRect area, QRgb colour)
{
    // The QRect's right() and bottom() are inclusive, so a rectangle of width 300 covers 300
    // columns and bottom() + 1 ends the row range.
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        n += tracePixels(picture, x, area.top(), area.bottom() + 1, colour);
    return n;
}

// Pixels of the (antialiased) black time labels: dark grey, not the dark blue of the traces.
int labelPixels(const QImage& picture, QRect area)
{
    // A pixel counts when it is dark in all three channels and its red and blue differ by under
    // 16. The trace colour (0, 0, 0x40) differs by 64 and is excluded.
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb p = picture.pixel(x, y);
            n += qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128 && qAbs(qRed(p) - qBlue(p)) < 16 ? 1 : 0;
        }
    }
    return n;
}

TEST(MainWindow, ControlsHaveTheirNamesCaptionsAndInitialStates)
{
    WindowRig rig;
    EXPECT_EQ(rig.window->objectName(), QStringLiteral("TForm1"));
    EXPECT_EQ(rig.window->windowTitle(), QStringLiteral("Lumora V 1.10"));
    EXPECT_EQ(rig.window->minimumSize(), QSize(1000, 550));
    EXPECT_EQ(rig.window->maximumSize(), QSize(1580, 1000));
    // The window is not shown, so isHidden (an explicit hide) is checked rather than isVisible.
    const struct
    {
        const char* name;
        const char* caption;
        const char* hint;
        bool enabled;
        bool hidden;
    } buttons[] = {
        {"sBitBtn7", "Salva Dados", "", true, false},
        {"SpeedButton4", "Laudo Paciente", "Dados do paciente", true, false},
        {"SpeedButton6", "Registra ECG", "Grava ECG", true, false},
        {"SpeedButton5", "Parar registro", "Para gravação ou replay", false, false},
        {"sBitBtn5", "Ganho", "Altera ganho de ECG", false, false},
        {"sBitBtn6", "Filtro", "", true, true},
        {"SpeedButton9", "Medições", "Mostra curvas para medições", true, false},
        {"SpeedButton8", "Voltar para ECG", "Volta para aquisição de sinal de ECG", false, true},
        {"sBitBtn1", "Reiniciar medições ", "", true, true},
        {"sBitBtn2", "Desfazer  medição", "", true, true},
        {"BitBtn1", "Tabela", "Tabela de dados medidos", true, true},
        {"sSpeedButton6", "Voltar para o Banco de dados", "", true, true},
    };
    for (const auto& b : buttons) {
        QPushButton* w = rig.buttonNamed(b.name);
        ASSERT_NE(w, nullptr) << b.name;
        EXPECT_EQ(w->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(b.hint)) << b.name;
        EXPECT_EQ(w->isEnabled(), b.enabled) << b.name;
        EXPECT_EQ(w->isHidden(), b.hidden) << b.name;
    }
    const struct
    {
        const char* name;
        const char* caption;
        bool enabled;
        bool visible;
    } actions[] = {
        {"Sair1", "&Sair", true, true},
        {"Externo1", "Captura ECG", true, false},
        {"Replay1", "Replay", true, false},
        {"CordaGrade1", "Cor da Grade", true, true},
        {"CordoECG1", "Cor do ECG", true, true},
        {"CordaGardedeimpresso1", "Cor da Grade de impressão", false, true},
        {"Sobre1", "Sobre", true, true},
        {"NPaciente", "   Paciente :   Sem dados do paciente , favor preencher.", true, true},
        {"NUsuario", "Usuário :", true, false},
    };
    // A QAction's enabled state is compared only for entries that should be visible; hidden
    // entries are checked for their caption and visibility alone.
    for (const auto& a : actions) {
        auto* w = rig.find<QAction>(a.name);
        ASSERT_NE(w, nullptr) << a.name;
        EXPECT_EQ(w->text(), QString::fromUtf8(a.caption)) << a.name;
        EXPECT_EQ(w->isVisible(), a.visible) << a.name;
        if (a.visible) {
            EXPECT_EQ(w->isEnabled(), a.enabled) << a.name;
        }
    }
    EXPECT_TRUE(rig.find<QAction>("NPaciente")->isChecked());
    EXPECT_FALSE(rig.find<QMenu>("ECG1")->menuAction()->isVisible());
    const char* leads[] = {"D1", "D2", "D3", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    for (int k = 0; k < 12; ++k) {
        auto* label = rig.find<QLabel>(QStringLiteral("Label%1").arg(k + 1).toLatin1().constData());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromLatin1(leads[k]));
        EXPECT_TRUE(label->font().bold() && label->font().italic());
        EXPECT_EQ(label->font().pixelSize(), 16);
        EXPECT_EQ(label->parentWidget()->objectName(),
                  k < 6 ? QStringLiteral("Panel4") : QStringLiteral("Panel2"));
    }
    EXPECT_EQ(rig.find<QLabel>("sPanel15")->text(), QStringLiteral("D2"));
    EXPECT_TRUE(rig.find<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(rig.find<QCheckBox>("sCheckBox3")->text(), QStringLiteral("Inicio/Versão"));
    for (const char* hidden : {"sPanel16", "sPanel44", "sEdit3", "sPanel43", "sPageControl1", "sScrollBar1",
                               "Panel1", "Edit1", "txtHora", "DBImage1"})
        EXPECT_TRUE(rig.find<QWidget>(hidden)->isHidden()) << hidden;
    EXPECT_EQ(rig.find<QLineEdit>("sEdit3")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(rig.find<QLabel>("sPanel11")->text(), QStringLiteral("V6"));
    EXPECT_EQ(rig.find<QLineEdit>("sEdit2")->text(), QStringLiteral("2"));
    EXPECT_EQ(rig.find<QComboBox>("nrDeviceBox1")->count(), 2);
    // Filling the port combo box with the two fake ports must not move the device list's selection
    // away from index 0.
    EXPECT_EQ(rig.devices.selectedIndex(), 0); // filling the port list leaves the selection
}

// Every control that the layouts switch is one control of the window, found by its object name,
// and a setting reaches it: a menu of the bar through its entry, a menu entry, a widget.
TEST(MainWindow, EveryControlOfTheLayoutsIsFoundByItsObjectName)
{
    WindowRig rig;
    QStringList names;
    // Each MainControl must have a unique object name and match exactly one QAction or QWidget. A
    // menu of the bar is handled through its menuAction, because its visibility and enabled state
    // live on that action.
    for (int k = 0; k < kMainControlCount; ++k) {
        const auto control = MainControl(k);
        const QString name = QString::fromLatin1(controlObjectName(control));
        EXPECT_FALSE(names.contains(name)) << qPrintable(name);
        names.append(name);
        const auto actions = rig.window->findChildren<QAction*>(name);
        const auto widgets = rig.window->findChildren<QWidget*>(name);
        ASSERT_EQ(actions.size() + widgets.size(), 1) << qPrintable(name);

        QAction* entry = actions.isEmpty() ? nullptr : actions.front();
        if (auto* menu = qobject_cast<QMenu*>(widgets.value(0)))
            entry = menu->menuAction();
        const auto enabled = [&] { return entry ? entry->isEnabled() : widgets.front()->isEnabled(); };
        const auto hidden = [&] { return entry ? !entry->isVisible() : widgets.front()->isHidden(); };
        // The setting is {control, enabled, visible}, and an empty optional leaves that property
        // alone. The second call only shows the control; the third only enables it. The third must
        // leave it shown, proving that {} does not reset visibility.
        applyControlSetting(*rig.window, {control, false, false});
        EXPECT_FALSE(enabled()) << qPrintable(name);
        EXPECT_TRUE(hidden()) << qPrintable(name);
        applyControlSetting(*rig.window, {control, {}, true});
        EXPECT_FALSE(hidden()) << qPrintable(name);
        applyControlSetting(*rig.window, {control, true, {}});
        EXPECT_TRUE(enabled()) << qPrintable(name);
        EXPECT_FALSE(hidden()) << qPrintable(name);
    }
}

TEST(MainWindow, FirstStartWithoutSettingsFileUsesTheDefaults)
{
    // With no file at all the window must fall back to its defaults. The exam number is the
    // current year followed by "00001". Closing writes Form/Exames as "1" and Form/InitMax as "0".
    WindowRig rig([](QSettings&) {});
    EXPECT_EQ(rig.window->pos(), QPoint(2, 2));
    EXPECT_EQ(rig.window->renderer().gridColour() | 0xFF000000, qRgb(0xDB, 0xFF, 0xDB));
    EXPECT_EQ(rig.window->renderer().traceColour() | 0xFF000000, qRgb(0, 0, 0x40));
    EXPECT_TRUE(rig.find<QRadioButton>("sRadioButton1")->isChecked());
    EXPECT_FALSE(rig.find<QRadioButton>("sRadioButton2")->isChecked());
    EXPECT_FALSE(rig.window->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(rig.find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("D2"));
    EXPECT_EQ(rig.window->exam().Exame.text(),
              QStringLiteral("%1%2").arg(rig.window->today().year()).arg("00001"));
    EXPECT_EQ(rig.window->logoPath(), QDir::current().filePath(QStringLiteral("logo.jpg")));

    rig.window->close();
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/Exames")).toString(), QStringLiteral("1"));
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/InitMax")).toString(), QStringLiteral("0"));
}

TEST(MainWindow, EveryKeyRoundTripsThroughTheWindow)
{
    // A password value of the form earlier versions wrote, for "outra".
    const QString stored =
        QStringLiteral("0011223344556677:7f2415fb114987ab30feb7f0df47a1adfedab68db9448f5ce62feb420fa213cf");
    // Each value is compared as the string the window writes back, so formats must survive
    // unchanged, e.g. "/tmp/a;/tmp/b".
    const std::vector<std::pair<QString, QString>> keys = {
        {"Form/Top", "31"},
        {"Form/Left", "47"},
        {"Form/Exames", "812"},
        {"Form/Imp_mili", "65280"},
        {"Form/Grade", "16711680"},
        {"Form/Curva", "255"},
        {"Form/DER", "5"},
        {"Form/Serial", "7"},
        {"Form/PRINTER", "0"},
        {"Form/Retrato", "0"},
        {"Form/InitMax", "1"},
        {"Form/ExtraPorts", "/tmp/a;/tmp/b"},
        {"Form/Engenharia", stored},
        {"Form5/Top", "120"},
        {"Form5/Left", "240"},
        {"FrmCadastroPaciente/CcampoObrg1", "0"},
        {"FrmCadastroPaciente/CcampoObrg2", "1"},
        {"FrmCadastroPaciente/CcampoObrg3", "0"},
        {"FrmCadastroPaciente/CcampoObrg4", "1"},
    };
    WindowRig rig([&keys](QSettings& s) {
        for (const auto& [key, value] : keys)
            s.setValue(key, value);
    });
    EXPECT_TRUE(rig.window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(rig.find<QRadioButton>("sRadioButton2")->isChecked());
    // DER only chooses the lead list's item; the rhythm strip stays on D2.
    EXPECT_EQ(rig.find<QComboBox>("ComboBox1")->currentText(), QStringLiteral("aVF"));
    EXPECT_EQ(rig.window->renderer().rhythmLead(), D2);
    EXPECT_EQ(rig.window->renderer().gridColour() | 0xFF000000, qRgb(0, 0, 0xFF));
    // Form/Exames 812 gives an exam number ending in "00812", padded to five digits.
    EXPECT_EQ(rig.window->exam().Exame.text().right(5), QStringLiteral("00812"));

    // The file is replaced by the window's close only.
    QFile::remove(rig.settingsPath());
    rig.window->close();
    const QSettings written = rig.written();
    for (const auto& [key, value] : keys)
        EXPECT_EQ(written.value(key).toString(), value) << key.toStdString();
}

// The panel's password of every installation, put together here so that no file holds it whole.
QString enginePassword()
{
    return QStringLiteral("kwp") + QString::number(7140);
}

// typed is a function, so each case builds its text when the test runs; opens says whether the
// panel should be shown afterwards.
struct PasswordCase
{
    const char* name;
    QString (*typed)();
    bool opens;
};

class EngineeringPassword : public ::testing::TestWithParam<PasswordCase>
{};

TEST_P(EngineeringPassword, OnlyTheRightTextTogglesThePanel)
{
    WindowRig rig;
    rig.window->show();
    auto* field = rig.find<QLineEdit>("sEdit3");
    auto* panel = rig.find<QWidget>("sPanel16");
    // Two rounds check that each click on Image3 shows the field empty again and that the toggle
    // repeats. The failing cases (a shorter text, capitals, a trailing space, an empty text) show
    // the comparison is exact and case-sensitive, with no trimming.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(rig.find<QLabel>("Image3"), Qt::LeftButton);
        EXPECT_FALSE(field->isHidden());
        EXPECT_TRUE(field->text().isEmpty());
        QTest::keyClicks(field, GetParam().typed());
        // Leaving the field is what submits the text; a FocusOut is sent directly because the
        // window may not hold focus in the test.
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(field, &leave);
        EXPECT_TRUE(field->isHidden());
        // The click hides the panel, the right text shows it again.
        EXPECT_EQ(panel->isHidden(), !GetParam().opens) << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EngineeringPassword,
    ::testing::Values(PasswordCase{"exact", [] { return enginePassword(); }, true},
                      PasswordCase{"shorter", [] { return enginePassword().chopped(1); }, false},
                      PasswordCase{"capitals", [] { return enginePassword().toUpper(); }, false},
                      PasswordCase{"trailing space", [] { return enginePassword() + QLatin1Char(' '); },
                                   false},
                      PasswordCase{"empty", [] { return QString(); }, false}));

TEST(MainWindow, APasswordOfAnEarlierFormIsReplacedByAHashOnceItOpensThePanel)
{
    const QString legacy =
        QStringLiteral("0011223344556677:7f2415fb114987ab30feb7f0df47a1adfedab68db9448f5ce62feb420fa213cf");
    // The stored value is in the older form. Typing the matching word must open the panel, and the
    // close must then write an argon2id hash that still matches the same word.
    WindowRig rig([&legacy](QSettings& s) { s.setValue(QStringLiteral("Form/Engenharia"), legacy); });
    rig.window->show();
    QTest::mouseClick(rig.find<QLabel>("Image3"), Qt::LeftButton);
    QTest::keyClicks(rig.find<QLineEdit>("sEdit3"), QStringLiteral("outra"));
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(rig.find<QLineEdit>("sEdit3"), &leave);
    EXPECT_FALSE(rig.find<QWidget>("sPanel16")->isHidden());

    rig.window->close();
    const QByteArray written = rig.written().value(QStringLiteral("Form/Engenharia")).toString().toLatin1();
    EXPECT_TRUE(written.startsWith("$argon2id$")) << written.constData();
    EXPECT_TRUE(engineeringPasswordMatches(written, QStringLiteral("outra")));
}

TEST(MainWindow, SettingsThatCannotBeWrittenAreReportedAtClose)
{
    QTemporaryDir dir;
    // A plain file named "notafolder" means neither settings path can have its folder created. The
    // single message must name the second path given to SettingsFile.
    QFile blocker(dir.filePath(QStringLiteral("notafolder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    MainWindow window(devices, port, clock,
                      SettingsFile(dir.filePath(QStringLiteral("notafolder/Quorvex.INI")),
                                   dir.filePath(QStringLiteral("notafolder/user/Quorvex.INI"))),
                      messages);
    window.close();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(
        messages.shown.front().startsWith(QStringLiteral("Não foi possível gravar as configurações")));
    EXPECT_TRUE(messages.shown.front().contains(QStringLiteral("notafolder/user/Quorvex.INI")));
}

TEST(MainWindow, Timer6HidesThePasswordField)
{
    WindowRig rig;
    rig.window->show();
    QTest::mouseClick(rig.find<QLabel>("Image3"), Qt::LeftButton);
    // The password field stays up through 14990 ms of the fake clock and is gone at 15000 ms.
    rig.clock.advance(14990);
    EXPECT_FALSE(rig.find<QLineEdit>("sEdit3")->isHidden());
    rig.clock.advance(10);
    EXPECT_TRUE(rig.find<QLineEdit>("sEdit3")->isHidden());
}

// Lead 4 (aVL) at 512, every other lead at 1023: the strip shows which lead it draws.
void markLeadFour(MainWindow& window)
{
    // The capture buffer holds kSamplesPerLead samples per lead, one lead after another. Lead
    // aVL's block is set to 512 and every other block to 1023, so any drawn row at the 512 level
    // comes from aVL.
    LeadSamples& s = window.session().capture().samplesForTesting();
    for (int k = 0; k < kLeadCount; ++k)
        std::fill_n(s.lead() + k * LeadSamples::kSamplesPerLead, LeadSamples::kSamplesPerLead,
                    k == leadIndex(aVL) ? 512 : 1023);
}

struct LeadChoice
{
    const char* label;
    bool byDrop;
};

class RhythmLeadChoice : public ::testing::TestWithParam<LeadChoice>
{};

TEST_P(RhythmLeadChoice, AvlLabelChoosesTheStripLead)
{
    WindowRig rig;
    markLeadFour(*rig.window);
    auto* label = rig.find<QLabel>(GetParam().label);
    // Drop path: the MIME type carries the lead as a decimal number. During the move Panel1
    // follows the pointer at an offset of (10, 10): a move to (300, 200) places it at (310, 210).
    // The drop hides it again and applies the lead.
    if (GetParam().byDrop) {
        QWidget* client = rig.window->clientArea();
        QMimeData data;
        data.setData(QString::fromLatin1(DrawingArea::kLeadMimeType), QByteArray::number(int(aVL)));
        QDragEnterEvent enter(QPoint(290, 190), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &enter);
        QDragMoveEvent move(QPoint(300, 200), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &move);
        EXPECT_TRUE(move.isAccepted());
        EXPECT_FALSE(rig.find<QWidget>("Panel1")->isHidden());
        EXPECT_EQ(rig.find<QWidget>("Panel1")->pos(), QPoint(310, 210));
        QDropEvent drop(QPointF(300, 200), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_TRUE(rig.find<QWidget>("Panel1")->isHidden());
    } else {
        QTest::mouseClick(label, Qt::LeftButton);
    }
    EXPECT_EQ(rig.window->renderer().rhythmLead(), aVL);
    EXPECT_EQ(rig.find<QLabel>("sPanel15")->text(), QStringLiteral("aVL"));
    if (GetParam().byDrop) {
        // Acquisition is off: the strip is drawn again for the new lead (512 lies at H - 94).
        const int h = rig.window->traceLayout().plotHeight;
        // With no acquisition running, the strip is redrawn at once. More than 250 of the 300
        // pixels at row H - 94, from x 41 on, must be in the trace colour.
        EXPECT_GT(colouredPixels(rig.window->livePicture(), QRect(41, h - 94, 300, 1), kTrace), 250);
    }
}

INSTANTIATE_TEST_SUITE_P(ClickOrDrop, RhythmLeadChoice,
                         ::testing::Values(LeadChoice{"Label5", false}, LeadChoice{"Label5", true}));

TEST(MainWindow, DropOfSomethingElseIsRefused)
{
    WindowRig rig;
    QMimeData data;
    // Plain text, even "aVL", lacks the lead MIME type, so both the enter and the drop are refused
    // and the strip stays on D2.
    data.setText(QStringLiteral("aVL"));
    QDragEnterEvent enter(QPoint(290, 190), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window->clientArea(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 200), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window->clientArea(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(rig.window->renderer().rhythmLead(), D2);
}

TEST(MainWindow, Label1TurnsRedAtItsClickAndStaysRed)
{
    WindowRig rig;
    auto* label1 = rig.find<QLabel>("Label1");
    auto* label2 = rig.find<QLabel>("Label2");
    // Clicking Label2 alone does not turn it red. After Label1 is clicked, a later click on Label2
    // leaves Label1 red. That last click on Label2 also leaves the strip on D2.
    QTest::mouseClick(label2, Qt::LeftButton);
    EXPECT_FALSE(label2->styleSheet().contains(QStringLiteral("red")));
    QTest::mouseClick(label1, Qt::LeftButton);
    QTest::mouseClick(label2, Qt::LeftButton);
    EXPECT_TRUE(label1->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(rig.find<QLabel>("sPanel15")->text(), QStringLiteral("D2"));
}

TEST(MainWindow, ResizeRecomputesTheLayout)
{
    WindowRig rig;
    rig.window->show();
    // The sizes include the minimum size; processEvents delivers each resize before the layout is
    // read.
    for (const QSize size : {QSize(1100, 700), QSize(1500, 960), QSize(1000, 550)}) {
        rig.window->resize(size);
        QApplication::processEvents();
        const QWidget* client = rig.window->clientArea();
        const TraceLayout l = rig.window->traceLayout();
        // The expected layout is recomputed from the client height, sPanel1's x and Panel4's
        // height. The window's own layout must agree with it, and the lead panels and labels must
        // sit on its half width and row bases.
        const TraceLayout expected = TraceLayout::compute(client->height(), rig.find<QWidget>("sPanel1")->x(),
                                                          rig.find<QWidget>("Panel4")->height());
        EXPECT_EQ(l.plotHeight, client->height() - 5);
        EXPECT_EQ(l.traceWidth, expected.traceWidth);
        EXPECT_EQ(l.rowStep, expected.rowStep);
        EXPECT_EQ(l.rowBase, expected.rowBase);
        EXPECT_EQ(rig.find<QWidget>("Panel2")->x(), l.halfWidth);
        EXPECT_EQ(rig.find<QWidget>("Label1")->y(), l.rowBase[1]);
        EXPECT_EQ(rig.find<QWidget>("Label12")->y(), l.rowBase[6]);
        // The static grid is drawn again: the major line at x = 0 runs down to the strip.
        EXPECT_EQ(
            tracePixels(rig.window->livePicture(), 0, 1, l.stripTop(), rig.window->renderer().gridColour()),
            l.stripTop() - 1);
    }
}

TEST(MainWindow, RecordsLiveAndShowsTheReviewAtStop)
{
    WindowRig rig;
    const TraceLayout l = rig.window->traceLayout();
    // halfWidth must exceed 400 so that columns 100 and 100 + halfWidth both fall inside the
    // sweeps.
    ASSERT_GT(l.halfWidth, 400);
    rig.buttonNamed("SpeedButton6")->click();
    // 6000 ms of stream is 1440 frames.
    rig.stream(6000);
    const QImage& live = rig.window->livePicture();
    // Column 100 holds the traces of the six limb leads, of the six chest leads and of the strip.
    EXPECT_GE(tracePixels(live, 100, 1, l.stripTop()), 6);
    EXPECT_GE(tracePixels(live, 100 + l.halfWidth, 1, l.stripTop()), 6);
    EXPECT_GE(tracePixels(live, 100, l.stripTop(), l.plotHeight + 1), 1);

    rig.buttonNamed("SpeedButton5")->click();
    auto* bar = rig.find<QScrollBar>("sScrollBar1");
    // The review shows 2 × halfWidth columns, so the scroll range is the rest (n). The bar starts
    // at n, showing the end of the recording.
    const int n = rig.window->samples().count() - 2 * l.halfWidth;
    ASSERT_GT(n, 0);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximum(), n);
    EXPECT_EQ(bar->value(), n);
    EXPECT_EQ(bar->singleStep(), 100);
    EXPECT_EQ(bar->pageStep(), 500);
    // Time labels of the review (row 50) and of the strip (H - 150).
    EXPECT_GT(labelPixels(live, QRect(30, 50, l.halfWidth - 30, 14)), 0);
    EXPECT_GT(labelPixels(live, QRect(40, l.plotHeight - 150, l.traceWidth - 40, 14)), 0);

    // An odd position still labels the seconds (p mod 240 = 1).
    bar->setValue(241);
    EXPECT_GT(labelPixels(live, QRect(30, 50, l.halfWidth - 30, 14)), 0);

    // With the print panel shown the review draws 350 columns from x 40 and leaves the rest white.
    rig.find<QWidget>("sPanel43")->show();
    // The handler is called directly so the review is redrawn with the print panel shown. Column
    // 389 (the last of 350 drawn from x 40) must hold something other than white; column 395 must
    // be white on every row.
    rig.window->sScrollBar1Change();
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_LT(tracePixels(live, 40 + 349, 1, l.stripTop(), white), l.stripTop() - 1);
    EXPECT_EQ(tracePixels(live, 40 + 355, 1, l.stripTop(), white), l.stripTop() - 1);
}

// An exam keeps the last 8.3 seconds of a recording: a longer one says so on the status bar once it
// stops, a shorter one says nothing.
TEST(MainWindow, ARecordingLongerThanAnExamKeepsSaysSoWhenItStops)
{
    // 6000 ms (1440 frames) fits in 8.3 s and 12000 ms does not. Only the longer one wraps the
    // history and shows the notice after stopping. Starting again clears the notice.
    for (const int ms : {6000, 12000}) {
        WindowRig rig;
        rig.buttonNamed("SpeedButton6")->click();
        rig.stream(ms);
        auto* notice = rig.find<QLabel>("StatusBar1Panel0");
        EXPECT_TRUE(notice->text().isEmpty()) << ms; // while recording, nothing is lost yet
        rig.buttonNamed("SpeedButton5")->click();
        EXPECT_EQ(rig.window->samples().historyWrapped(), ms > 8300) << ms;
        EXPECT_EQ(notice->text(), ms > 8300 ? QStringLiteral("Registro: últimos 8,3 s") : QString()) << ms;
        EXPECT_TRUE(notice->styleSheet().isEmpty()) << "no fault, not shown as one";
        // The next recording starts without it.
        rig.buttonNamed("SpeedButton6")->click();
        EXPECT_TRUE(notice->text().isEmpty()) << ms;
    }
}

TEST(MainWindow, ShortRecordingHidesTheReviewScrollBar)
{
    WindowRig rig;
    rig.buttonNamed("SpeedButton6")->click();
    rig.stream(1000);
    rig.buttonNamed("SpeedButton5")->click();
    // 1000 ms gives 240 frames, no more than the columns the review shows, so no scrolling is
    // needed and the bar stays hidden.
    EXPECT_LE(rig.window->samples().count(), 2 * rig.window->traceLayout().halfWidth);
    EXPECT_TRUE(rig.find<QScrollBar>("sScrollBar1")->isHidden());
}

// During a recording the window repaints only the columns each block drew; what it shows must
// still be the live picture wherever no control lies over it, block after block, through the wraps
// of both sweeps.
TEST(MainWindow, TheWindowShowsTheLivePictureAsItIsDrawn)
{
    WindowRig rig;
    rig.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.window.get()));
    QWidget* area = rig.window->clientArea();
    const QImage& live = rig.window->livePicture();
    const QPoint origin = area->mapTo(rig.window.get(), QPoint(0, 0));
    // The region compared is the drawing area clipped to the picture, minus every visible direct
    // child. A grabbed screen row is compared with the picture row. std::mismatch returns the end
    // of the range when all pixels agree, so x beyond r.right() means the row matches.
    auto expectShown = [&](const char* when) {
        QCoreApplication::processEvents();
        // The part of the drawing area where the picture shows: no control over it.
        QRegion shown(QRect(QPoint(0, 0), area->size().boundedTo(live.size())));
        for (const QWidget* child : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible())
                shown -= child->geometry();
        }
        ASSERT_FALSE(shown.isEmpty());
        const QImage screen = rig.window->screen()
                                  ->grabWindow(rig.window->winId())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        for (const QRect& r : shown) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const auto* onScreen =
                    reinterpret_cast<const QRgb*>(screen.constScanLine(origin.y() + y)) + origin.x();
                const auto* drawn = reinterpret_cast<const QRgb*>(live.constScanLine(y));
                const QRgb* differs =
                    std::mismatch(onScreen + r.left(), onScreen + r.right() + 1, drawn + r.left()).first;
                const int x = int(differs - onScreen);
                ASSERT_GT(x, r.right()) << when << ": pixel " << x << "," << y << " shows " << std::hex
                                        << *differs << ", the picture has " << drawn[x];
            }
        }
    };

    expectShown("before the recording");
    int blocks = 0;
    QObject::connect(&rig.window->session(), &AcquisitionSession::framesReady, [&blocks] { ++blocks; });
    rig.buttonNamed("SpeedButton6")->click();
    const int traceWidth = rig.window->traceLayout().traceWidth;
    // The bound is twice traceWidth at 120 columns a second, plus 1.5 s. With traceWidth 960 that
    // is 16000 + 1500 ms, checked after every 250 ms block.
    for (int ms = 0; ms < 2 * 1000 * traceWidth / 120 + 1500; ms += 250) {
        rig.stream(250);
        expectShown("recording");
    }
    // The rhythm sweep went across the window twice.
    EXPECT_GE(blocks * TraceRenderer::kColumnsPerBlock, 2 * traceWidth);
    rig.buttonNamed("SpeedButton5")->click();
    expectShown("after the recording");
}

TEST(MainWindow, RecordingSwitchesTheLayoutsAndKeepsThePortForTheSettings)
{
    WindowRig rig;
    // The filter box is ticked before recording, which the status bar later shows as "Filtro :
    // Ligado".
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

    // statusA 0x7F in every frame makes sPanel2 show an electrode off and sPanel10 none.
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
    // Ticking Filtro40 and pressing sBitBtn6 must send one F command with parameter 2.
    EXPECT_EQ(rig.port.parameters('F'), std::vector<int>{2});

    rig.buttonNamed("SpeedButton5")->click();
    EXPECT_FALSE(rig.buttonNamed("SpeedButton5")->isEnabled());
    EXPECT_FALSE(rig.buttonNamed("SpeedButton6")->isHidden());
    EXPECT_TRUE(rig.buttonNamed("sBitBtn5")->isHidden());
    EXPECT_FALSE(rig.buttonNamed("sBitBtn7")->isHidden());
    EXPECT_EQ(rig.find<QProgressBar>("ProgressBar1")->maximum(), 40000);
    EXPECT_GT(rig.window->samples().count(), 0);
    // The recording's stamp in the open exam; the date stays in the collection field.
    const ExamData& exam = rig.window->exam();
    // The collection date and time come from the fake clock. CarimboColeta holds the same text as
    // DataColeta, and Edit1 shows it too.
    EXPECT_EQ(exam.DataColeta.text(), QStringLiteral("05/03/2024"));
    EXPECT_TRUE(exam.HoraColeta.text().startsWith(QStringLiteral("14:07:")));
    EXPECT_EQ(exam.CarimboColeta, exam.DataColeta.text());
    EXPECT_EQ(exam.Ganho, 1);
    EXPECT_EQ(exam.Filtro, 2); // one press of the filter button
    EXPECT_EQ(rig.find<QLineEdit>("Edit1")->text(), exam.DataColeta.text());

    rig.window->close();
    // Form/Serial is written back as 3 even though the recording used /dev/ttyACM3. The last
    // command stops streaming and the port is closed.
    EXPECT_EQ(rig.written().value(QStringLiteral("Form/Serial")).toInt(), 3);
    EXPECT_EQ(rig.port.sent.back(), deviceCommand('V', 0));
    EXPECT_FALSE(rig.port.isOpen());
}

// A recording whose device is pulled out while another serial port stays listed, as the window
// shows it: what the status bar said and how often the recording buttons came and went.
struct LostDeviceRig
{
    LostDeviceRig()
    {
        // Whenever the window waits on the clock, the device streams for that long, so waits
        // inside the window's code also move the device forward. answering lists the ports on
        // which the device replies.
        rig.clock.onWait = [this](int ms) { device.stream(ms); };
        device.answering = {QStringLiteral("/dev/ttyACM3")};
    }
    QLabel* status() const { return rig.find<QLabel>("StatusBar1Panel4"); }
    // Recording from the device on the remembered port, then the device is pulled out.
    void recordThenLose(int recordMs)
    {
        rig.buttonNamed("SpeedButton6")->click();
        device.run(recordMs);
        ASSERT_EQ(status()->text(), QStringLiteral("Comunicação OK"));
        // After the unplug the device list offers only /dev/ttyUSB0, so another port stays listed
        // while the device is away.
        device.unplug();
        rig.devices.plug({QStringLiteral("/dev/ttyUSB0")});
    }
    // Time passes, 10 ms at a time, noting every text of the status bar and every change of layout.
    void watch(int ms)
    {
        // Each 10 ms step notes the status text when it differs from the last one noted. It counts
        // a layout change whenever the hidden state of SpeedButton6 flips.
        for (int t = 0; t < ms; t += 10) {
            device.run(10);
            if (texts.isEmpty() || texts.back() != status()->text())
                texts.append(status()->text());
            const bool recordingLayout = rig.buttonNamed("SpeedButton6")->isHidden();
            layoutChanges += recordingLayout != wasRecordingLayout ? 1 : 0;
            wasRecordingLayout = recordingLayout;
        }
    }
    // The device is plugged in again.
    void bringBack()
    {
        device.answering = {QStringLiteral("/dev/ttyACM3")};
        rig.devices.plug({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM3")});
    }
    void expectStoppedLayout() const
    {
        EXPECT_FALSE(rig.buttonNamed("SpeedButton6")->isHidden());
        EXPECT_TRUE(rig.buttonNamed("SpeedButton6")->isEnabled());
        EXPECT_FALSE(rig.buttonNamed("sBitBtn7")->isHidden());
        EXPECT_FALSE(rig.buttonNamed("SpeedButton5")->isEnabled());
        EXPECT_TRUE(rig.buttonNamed("sBitBtn5")->isHidden());
        EXPECT_EQ(rig.find<QProgressBar>("ProgressBar1")->maximum(), 40000);
    }
    void expectRecordingLayout() const
    {
        EXPECT_TRUE(rig.buttonNamed("SpeedButton6")->isHidden());
        EXPECT_TRUE(rig.buttonNamed("sBitBtn7")->isHidden());
        EXPECT_TRUE(rig.buttonNamed("SpeedButton5")->isEnabled());
        EXPECT_EQ(rig.find<QProgressBar>("ProgressBar1")->maximum(), 0);
    }

    WindowRig rig;
    testing::TestDevice device{rig.port, rig.clock};
    QStringList texts;
    int layoutChanges = 0;
    // true because watch only starts once a recording is running.
    bool wasRecordingLayout = true;
};

// While the lost device is away the window stays stopped, with the recording up to the loss on
// display and stamped, and no text says that a port is OK; when the device answers again the window
// records again by itself.
TEST(MainWindow, ALostDeviceLeavesTheRecordingStoppedUntilTheDeviceAnswersAgain)
{
    LostDeviceRig lost;
    WindowRig& rig = lost.rig;
    // 8000 ms of recording is about 1920 frames at 240 a second, hence the check for more than
    // 1500 samples kept after the loss.
    lost.recordThenLose(8000);
    lost.watch(20000);
    EXPECT_FALSE(lost.texts.contains(QStringLiteral("Porta de comunicação OK")))
        << lost.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lost.texts.back(), QStringLiteral("Aguardando o aparelho…"));
    // A single change, to the stopped layout; a window that retried by flipping into recording and
    // back would count more.
    EXPECT_EQ(lost.layoutChanges, 1);
    lost.expectStoppedLayout();
    EXPECT_FALSE(rig.find<QScrollBar>("sScrollBar1")->isHidden());
    EXPECT_GT(rig.window->samples().count(), 1500);
    EXPECT_TRUE(rig.window->exam().HoraColeta.text().startsWith(QStringLiteral("14:07:")));

    lost.bringBack();
    lost.watch(6000);
    EXPECT_EQ(lost.status()->text(), QStringLiteral("Comunicação OK"));
    // The second change is the return to recording once the device answers on /dev/ttyACM3 again.
    EXPECT_EQ(lost.layoutChanges, 2);
    lost.expectRecordingLayout();
    EXPECT_TRUE(rig.window->session().state().acquiring);
    EXPECT_FALSE(lost.texts.contains(QStringLiteral("Porta de comunicação OK")));
}

// "Registra ECG" pressed while the lost device is away starts a recording at once: the search for
// the device, which finds it when it is plugged in again.
TEST(MainWindow, RegistraEcgWhileTheLostDeviceIsAwayStartsARecording)
{
    LostDeviceRig lost;
    WindowRig& rig = lost.rig;
    lost.recordThenLose(3000);
    lost.watch(5000);
    lost.expectStoppedLayout();

    // Pressing record while the device is away switches to the recording layout at once and shows
    // the search text. The recording continues once bringBack returns the device.
    rig.buttonNamed("SpeedButton6")->click();
    lost.watch(10);
    lost.expectRecordingLayout();
    EXPECT_TRUE(rig.window->session().state().acquiring);
    EXPECT_EQ(lost.status()->text(), QStringLiteral("Procurando Porta de comunicação"));

    lost.bringBack();
    const int framesBefore = lost.device.framesSent;
    lost.watch(5000);
    EXPECT_EQ(lost.status()->text(), QStringLiteral("Comunicação OK"));
    lost.expectRecordingLayout();
    EXPECT_FALSE(lost.texts.contains(QStringLiteral("Porta de comunicação OK")))
        << lost.texts.join(QLatin1Char('|')).toStdString();
    rig.buttonNamed("SpeedButton5")->click();
    // 5000 ms at 240 a second is 1200 frames, so more than 500 after the return shows that the
    // stream resumed.
    EXPECT_GT(lost.device.framesSent - framesBefore, 500);
    EXPECT_GT(rig.window->samples().count(), 500);
}

TEST(MainWindow, StatusBarShowsOnlyWhatTheDeviceReportedAndTellsOfAGap)
{
    WindowRig rig;
    auto known = [&rig](const char* panel) {
        return rig.find<QLabel>(panel)->property("electrodeKnown").toBool();
    };
    auto text = [&rig](const char* name) { return rig.find<QLabel>(name)->text(); };
    EXPECT_FALSE(known("sPanel2"));
    EXPECT_FALSE(known("sPanel11"));

    // Started, two status ticks, no frame yet: still nothing invented.
    rig.buttonNamed("SpeedButton6")->click();
    // Two seconds of status ticks with no frame must leave the electrode panels unknown and the
    // gain, filter and Edit6 texts empty.
    rig.clock.advance(2000);
    EXPECT_FALSE(known("sPanel2"));
    EXPECT_TRUE(text("StatusBar1Panel1").isEmpty());
    EXPECT_TRUE(text("StatusBar1Panel2").isEmpty());
    EXPECT_TRUE(rig.find<QLineEdit>("Edit6")->text().isEmpty());

    rig.statusA = 0x40; // RA off
    rig.run(2000);
    EXPECT_TRUE(known("sPanel2"));
    EXPECT_TRUE(rig.find<QLabel>("sPanel2")->property("electrodeOff").toBool());
    EXPECT_TRUE(known("sPanel3"));
    EXPECT_FALSE(rig.find<QLabel>("sPanel3")->property("electrodeOff").toBool());
    EXPECT_EQ(text("StatusBar1Panel1"), QStringLiteral("Ganho : 20mm/mV"));
    EXPECT_TRUE(text("StatusBar1Panel0").isEmpty());
    EXPECT_TRUE(text("lblFramesReceived").startsWith(QStringLiteral("Quadros recebidos: ")));
    EXPECT_NE(text("lblFramesReceived"), QStringLiteral("Quadros recebidos: 0"));
    EXPECT_EQ(text("lblBytesLost"), QStringLiteral("Bytes perdidos: 0"));

    // The window is held up while 1.5 s of stream arrive: the receive ring overflows.
    for (int i = 0; i < 360; ++i)
        rig.port.receive(testing::colonFrame(0x40, 0x32, testing::frameSamples(rig.frame++)));
    rig.run(2000);
    const QString notice = QStringLiteral("Registro com falhas: 5000 bytes perdidos");
    EXPECT_EQ(text("StatusBar1Panel0"), notice);
    rig.buttonNamed("SpeedButton5")->click();
    EXPECT_EQ(text("StatusBar1Panel0"), notice);
    EXPECT_EQ(text("lblBytesLost"), QStringLiteral("Bytes perdidos: 5000"));
    EXPECT_TRUE(rig.window->samples().recordingHasGaps());

    // The next recording starts whole.
    rig.buttonNamed("SpeedButton6")->click();
    EXPECT_TRUE(text("StatusBar1Panel0").isEmpty());
    EXPECT_EQ(text("lblBytesLost"), QStringLiteral("Bytes perdidos: 0"));
}

TEST(MainWindow, CorvaneCheckBoxChoosesTheFrameVariant)
{
    WindowRig rig;
    rig.find<QCheckBox>("CheckBox1")->setChecked(false);
    EXPECT_EQ(rig.window->decoder().variant(), FrameVariant::Tilde);
    rig.find<QCheckBox>("CheckBox1")->setChecked(true);
    EXPECT_EQ(rig.window->decoder().variant(), FrameVariant::Colon);
}

TEST(MainWindow, AboutWindowsShowTheSerialNumberAndStartTheRepaintTimer)
{
    // The Sobre menu entry opens a 350-pixel square window; the picture button opens a 500-pixel
    // one.
    const struct
    {
        bool fromPictureButton;
        int side;
    } cases[] = {{false, 350}, {true, 500}};
    for (const auto& c : cases) {
        WindowRig rig;
        rig.window->show();
        // The device's identification gives the serial number shown in `Edit5`.
        rig.buttonNamed("SpeedButton6")->click();
        ASSERT_EQ(rig.find<QLineEdit>("Edit5")->text(), QStringLiteral("N7"));
        QString serial;
        QSize size;
        NextModal modal([&](QWidget* about) {
            serial = about->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
            size = about->size();
            static_cast<QDialog*>(about)->accept();
        });
        if (c.fromPictureButton)
            rig.find<QToolButton>("sSpeedButton1")->click();
        else
            rig.find<QAction>("Sobre1")->trigger();
        EXPECT_EQ(modal.seen, QStringLiteral("TForm3"));
        EXPECT_EQ(serial, QStringLiteral("N7"));
        EXPECT_EQ(size, QSize(c.side, c.side));
        EXPECT_TRUE(rig.window->repaintPending());
    }
}

TEST(MainWindow, LogoClickOpensTheLogoWindowAndReloadsTheLogo)
{
    const QString previous = QDir::currentPath();
    QTemporaryDir folder;
    // logoPath is logo.jpg in the current directory, so the test works in a temporary directory.
    // The rig is destroyed in the inner block before the previous directory is restored.
    QDir::setCurrent(folder.path());
    {
        WindowRig rig;
        rig.window->show();
        auto* logo = rig.find<QLabel>("Image1");
        EXPECT_TRUE(logo->pixmap().isNull());
        // The logo file appears while the logo window is open. The pixmap must be loaded after the
        // dialog closes.
        NextModal modal([&](QWidget* window) {
            // A logo appears while the logo window is open.
            QImage picture(40, 20, QImage::Format_RGB32);
            picture.fill(Qt::red);
            picture.save(folder.filePath(QStringLiteral("logo.jpg")), "JPG");
            static_cast<QDialog*>(window)->accept();
        });
        QTest::mouseClick(logo, Qt::LeftButton);
        EXPECT_EQ(modal.seen, QStringLiteral("TForm6"));
        EXPECT_FALSE(logo->pixmap().isNull());
        EXPECT_FALSE(logo->isHidden());
        EXPECT_TRUE(rig.window->repaintPending());
    }
    QDir::setCurrent(previous);
}

TEST(MainWindow, ColourMenuChangesTheGridAtOnceOnlyOnOk)
{
    for (const bool ok : {true, false}) {
        WindowRig rig;
        bool customWhite = true;
        NextModal modal([&](QWidget* window) {
            auto* dialog = static_cast<QColorDialog*>(window);
            // Every custom colour of the colour dialog must be white when it opens.
            for (int i = 0; i < QColorDialog::customCount(); ++i)
                customWhite = customWhite && QColorDialog::customColor(i) == QColor(Qt::white);
            dialog->setCurrentColor(QColor(255, 0, 0));
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
        rig.find<QAction>("CordaGrade1")->trigger();
        EXPECT_EQ(modal.seen, QStringLiteral("ColorDialog"));
        EXPECT_TRUE(customWhite);
        // Accepting paints the grid red at once. Rejecting keeps the default grid. The close then
        // writes 255 or 14417883 respectively.
        const QRgb expected = ok ? qRgb(255, 0, 0) : qRgb(0xDB, 0xFF, 0xDB);
        EXPECT_EQ(rig.window->livePicture().pixel(0, 10), expected);
        EXPECT_TRUE(rig.window->repaintPending());
        rig.window->close();
        EXPECT_EQ(rig.written().value(QStringLiteral("Form/Grade")).toInt(), ok ? 255 : 14417883);
    }
}

TEST(MeasurementOverlay, HandsTheMouseToTheSessionAtTheScrollOffsets)
{
    LeadSamples samples;
    MeasurementSet set;
    MeasurementSession session(set, samples);
    QWidget area;
    area.resize(800, 600);
    QImage marks(3000, 1000, QImage::Format_RGB32);
    QImage cursor(3000, 1000, QImage::Format_RGB32);
    MeasurementOverlay overlay(session, samples, marks, cursor, area);
    int clicks = 0;
    QObject::connect(&overlay, &MeasurementOverlay::clicked, [&clicks] { ++clicks; });
    overlay.setGeometry(area.rect());
    // With a scroll offset of (30, 0), a move at (100, 200) puts the session's cursor at (130,
    // 200). The release is reported once as clicked.
    overlay.setScroll(QPoint(30, 0));
    session.enter(D2);

    QMouseEvent move(QEvent::MouseMove, QPointF(100, 200), QPointF(100, 200), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&overlay, &move);
    EXPECT_EQ(session.cursor(), QPoint(130, 200));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 200), QPointF(100, 200), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&overlay, &release);
    EXPECT_EQ(clicks, 1);
}

TEST(ProgramWindows, ShowingOrClosingAnotherWindowStartsTheRepaintTimer)
{
    WindowRig rig;
    rig.window->show();
    ProgramWindows windows(*rig.window, nullptr);
    SaveConfirmationWindow& notice = windows.saveConfirmation();
    // Advancing 100 ms lets any repaint already pending from showing the main window run first.
    rig.clock.advance(100);
    ASSERT_FALSE(rig.window->repaintPending());
    notice.show();
    EXPECT_TRUE(rig.window->repaintPending());
    rig.clock.advance(100);
    EXPECT_FALSE(rig.window->repaintPending());
    notice.hide();
    EXPECT_TRUE(rig.window->repaintPending());

    // The login window is not one of them.
    rig.clock.advance(100);
    windows.login().show();
    windows.login().hide();
    EXPECT_FALSE(rig.window->repaintPending());
}

TEST(ProgramWindows, AreCreatedInOrderAndClosingTheLoginEndsTheProgram)
{
    WindowRig rig;
    rig.window->show();
    ProgramWindows windows(*rig.window, nullptr);
    EXPECT_EQ(windows.creationOrder(),
              QStringList({"TForm1", "TForm2", "TForm4", "TForm5", "TDataModule1", "TFrmCadastroUsuario",
                           "TFrmLogin", "TFrmPaciente", "TFrmCadastroPaciente"}));
    EXPECT_EQ(windows.login().windowTitle(), QStringLiteral("Login"));
    // The measured-values table stays above the main window, not above the others.
    EXPECT_EQ(windows.tableWindow().parentWidget(), rig.window.get());

    // Without a database the login window tells so; closing it ends the program.
    NextModal login([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // The login window opens after 1000 ms of the fake clock, not at 999. It is rejected, and the
    // message reports the missing user table.
    rig.clock.advance(999);
    EXPECT_TRUE(login.seen.isEmpty());
    rig.clock.advance(1);
    EXPECT_EQ(login.seen, QStringLiteral("TFrmLogin"));
    EXPECT_TRUE(
        rig.messages.shown.value(0).startsWith(QStringLiteral("Erro Banco de dados : Tabela Usuario")));

    // One more second and the event loop close the main window. The settings file then holds
    // Form/Grade, so the close wrote it.
    rig.clock.advance(1000);
    QApplication::processEvents();
    // Leaving from the login closes the main window, which writes the settings.
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_TRUE(rig.written().contains(QStringLiteral("Form/Grade")));
}

} // namespace
} // namespace quorvex
