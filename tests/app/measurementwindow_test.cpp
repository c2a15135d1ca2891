#include "acquisition/capturepipeline.h"
#include "app/mainwindow.h"
#include "app/measurementoverlay.h"
#include "app/programwindows.h"
#include "capture/leadsamples.h"
#include "delineation/delineationfailure.h"
#include "fakes/fakeclock.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "frames.h"
#include "measurement/recordinggaps.h"
#include "storage/datamodule.h"
#include "storage/examfile.h"
#include "support/clirun.h"
#include "windows/measuredvalueswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace quorvex {
namespace {

using enum Lead;

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);

// One beat of the simulated device's truth file: frame indexes.
struct Beat
{
    int pOn = 0;
    int pEnd = 0;
    int qrsOn = 0;
    int sEnd = 0;
    int tOn = 0;
    int tEnd = 0;
    int r = 0;
};

// Eight seconds of the simulated device's stream with a fixed seed, in the variant with escaping
// (so no frame is lost to a start byte in its data; 1920 frames, all of them in the 40000 bytes
// the recording keeps, so that sample i is frame i), and where its beats lie.
struct SimulatedRecording
{
    QByteArray stream;
    std::vector<Beat> beats;
};

const SimulatedRecording& simulatedRecording()
{
    static const SimulatedRecording recording = [] {
        SimulatedRecording r;
        QTemporaryDir dir;
        const QString raw = dir.filePath(QStringLiteral("raw.bin"));
        const QString truth = dir.filePath(QStringLiteral("truth.csv"));
        QProcess sim;
        sim.start(QStringLiteral(QUORVEX_DEVSIM_EXE), {"--seconds", "8", "--seed", "11", "--hr", "75",
                                                       "--tilde", "--raw-out", raw, "--truth", truth});
        EXPECT_TRUE(sim.waitForFinished(60000));
        EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().constData();
        QFile rawFile(raw);
        EXPECT_TRUE(rawFile.open(QIODevice::ReadOnly));
        r.stream = rawFile.readAll();
        QFile truthFile(truth);
        EXPECT_TRUE(truthFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = truthFile.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> c = lines[i].split(',');
            if (c.size() != 8)
                continue;
            r.beats.push_back({c[1].toInt(), c[2].toInt(), c[3].toInt(), c[4].toInt(), c[5].toInt(),
                               c[6].toInt(), c[7].toInt()});
        }
        return r;
    }();
    return recording;
}

// The main window with fakes behind it, its measured-values window, and a device on the
// remembered port that answers and streams the simulated recording.
class MeasurementWindowTest : public ::testing::Test
{
protected:
    MeasurementWindowTest() : devices({"/dev/ttyUSB0", "/dev/ttyACM3"})
    {
        {
            QSettings s(settingsPath(), QSettings::IniFormat);
            s.setValue(QStringLiteral("Form/Serial"), 3);
        }
        window = std::make_unique<MainWindow>(devices, port, clock, SettingsFile(settingsPath()), messages);
        window->attachTableWindow(table);
        // The device speaks the variant with escaping ("Corvane" unchecked).
        find<QCheckBox>("CheckBox1")->setChecked(false);
        port.onSend = [this](const QString&, const std::uint8_t* b, std::size_t n) {
            if (n == 4 && b[1] == 'V')
                streaming = b[2] == 1;
            if (n == 4 && b[1] == 'V' && b[2] == 1)
                port.receive(
                    std::vector<std::uint8_t>{'A', 'N', 'D', ' ', 'E', ' ', 'F', ' ', '2', ' ', 'N', '7', 0});
        };
        window->show();
    }

    QString settingsPath() const { return dir.filePath(QStringLiteral("Quorvex.INI")); }
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }
    MeasurementOverlay* overlay() const { return find<MeasurementOverlay>("measurementOverlay"); }
    QScrollBar* scrollBar(const char* name) const { return find<QScrollBar>(name); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }

    // "Registra ECG", the stream as the device sends it (48 bytes every 10 ms), "Parar registro".
    // With `heldUp`, the window is held up once for as long as 6000 bytes take to arrive, so that
    // the receive ring overflows.
    void record(bool heldUp = false)
    {
        button("SpeedButton6")->click();
        const QByteArray& stream = simulatedRecording().stream;
        for (qsizetype at = 0; at < stream.size(); at += 48) {
            if (heldUp && at == 19968) {
                const QByteArray burst = stream.mid(at, 6000);
                port.receive(reinterpret_cast<const std::uint8_t*>(burst.constData()),
                             std::size_t(burst.size()));
                at += 6000 - 48;
                continue;
            }
            if (streaming) {
                const QByteArray chunk = stream.mid(at, 48);
                port.receive(reinterpret_cast<const std::uint8_t*>(chunk.constData()),
                             std::size_t(chunk.size()));
            }
            clock.advance(10);
        }
        clock.advance(50);
        button("SpeedButton5")->click();
    }
    void enterMeasurement()
    {
        button("SpeedButton9")->click();
        ASSERT_TRUE(window->measurement().isOn());
    }
    // Measuring by hand: entering places the automatic marks, which the physician discards by
    // starting both pages again.
    void measureByHand()
    {
        enterMeasurement();
        choosePage(MeasurementPage::StLevel);
        button("sBitBtn1")->click();
        choosePage(MeasurementPage::Intervals);
        button("sBitBtn1")->click();
        ASSERT_EQ(window->measurement().intervalStep(), 0);
        ASSERT_EQ(window->measurement().stStep(), 0);
        // With no mark left, nothing says that the marks were placed automatically.
        ASSERT_NE(text("StatusBar1Panel4"),
                  QStringLiteral("Marcas automáticas: confira e corrija se necessário"));
    }

    // The mouse over the drawing area at a client point, and a click there.
    void moveTo(QPoint client)
    {
        QMouseEvent e(QEvent::MouseMove, client, overlay()->mapToGlobal(QPointF(client)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay(), &e);
    }
    void clickAt(QPoint client)
    {
        moveTo(client);
        QMouseEvent e(QEvent::MouseButtonRelease, client, overlay()->mapToGlobal(QPointF(client)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay(), &e);
    }
    // A click on sample x of the picture, scrolled so that x is shown, at client row 300.
    void clickSample(int x)
    {
        QScrollBar* h = scrollBar("ScrollBar1");
        h->setValue(std::clamp(x - 400, 0, h->maximum()));
        clickAt(QPoint(x - h->value(), 300));
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(overlay(), &e);
    }
    void choosePage(MeasurementPage page) { find<QTabWidget>("sPageControl1")->setCurrentIndex(int(page)); }

    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    MeasuredValuesWindow table;
    std::unique_ptr<MainWindow> window;
    bool streaming = false;
};

TEST_F(MeasurementWindowTest, EnteringAndLeavingSwitchTheControls)
{
    record();
    const QImage live = window->livePicture().copy();
    // The hidden menu's items, shown so that their enabled state can be seen.
    for (const char* item : {"Externo1", "Replay1"})
        find<QAction>(item)->setVisible(true);
    enterMeasurement();
    const struct
    {
        const char* name;
        bool hidden;
        std::optional<bool> enabled;
    } entered[] = {
        {"ProgressBar1", true, {}},    {"Panel2", true, {}},          {"Panel4", true, {}},
        {"sPanel14", true, {}},        {"sScrollBar1", true, {}},     {"SpeedButton3", true, {}},
        {"SpeedButton5", true, false}, {"sBitBtn5", true, false},     {"sBitBtn6", true, false},
        {"SpeedButton6", true, false}, {"SpeedButton9", true, false}, {"sBitBtn7", true, {}},
        {"sPageControl1", false, {}},  {"sPanel12", false, {}},       {"sPanel13", false, {}},
        {"ScrollBar1", false, {}},     {"ScrollBar2", false, {}},     {"sPanel39", false, {}},
        {"CheckBox3", false, {}},      {"sBitBtn1", false, {}},       {"sBitBtn2", false, {}},
        {"SpeedButton8", false, true}, {"SpeedButton4", false, {}},
    };
    for (const auto& c : entered) {
        QWidget* w = find(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->isHidden(), c.hidden) << c.name;
        if (c.enabled) {
            EXPECT_EQ(w->isEnabled(), *c.enabled) << c.name;
        }
    }
    EXPECT_FALSE(find<QAction>("Externo1")->isEnabled());
    EXPECT_FALSE(find<QAction>("Replay1")->isEnabled());
    EXPECT_EQ(button("SpeedButton4")->text(), QStringLiteral("Laudo Paciente"));
    EXPECT_FALSE(button("btnMedicaoAutomatica")->isHidden());
    // A recording not measured yet is measured automatically on entering, for the physician to check.
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Fim de medições de intervalos"));
    EXPECT_EQ(text("StatusBar1Panel4"),
              QStringLiteral("Marcas automáticas: confira e corrija se necessário"));
    EXPECT_EQ(text("sPanel12"), QStringLiteral("D1"));
    EXPECT_EQ(text("sPanel13"), QStringLiteral("aVF"));
    // The scroll range ends where the eighth second ends: the last column shown is 1919.
    const int traceWidth = window->traceLayout().traceWidth;
    EXPECT_EQ(scrollBar("ScrollBar1")->minimum(), 0);
    EXPECT_EQ(scrollBar("ScrollBar1")->maximum(), 1920 - traceWidth);
    EXPECT_EQ(scrollBar("ScrollBar1")->geometry().left(), 0);
    EXPECT_EQ(scrollBar("ScrollBar1")->width(), traceWidth);
    EXPECT_EQ(scrollBar("ScrollBar2")->maximum(), 1000 - window->clientArea()->height() - 5);
    // The rhythm lead is the lead list's (D2 by default).
    EXPECT_EQ(window->renderer().rhythmLead(), D2);
    EXPECT_TRUE(find<QRadioButton>("sRadioButton4")->isChecked());
    EXPECT_EQ(window->livePicture(), live);

    button("SpeedButton8")->click();
    ASSERT_FALSE(window->measurement().isOn());
    const struct
    {
        const char* name;
        bool hidden;
        std::optional<bool> enabled;
    } left[] = {
        {"sPageControl1", true, {}},    {"ScrollBar1", true, {}},
        {"ScrollBar2", true, {}},       {"sPanel39", true, {}},
        {"CheckBox3", true, {}},        {"sBitBtn1", true, {}},
        {"sBitBtn2", true, {}},         {"sPanel12", true, {}},
        {"sPanel13", true, {}},         {"btnMedicaoAutomatica", true, {}},
        {"sBitBtn5", true, false},      {"sBitBtn6", true, false},
        {"SpeedButton8", true, false},  {"Panel2", false, {}},
        {"Panel4", false, {}},          {"sPanel14", false, {}},
        {"ProgressBar1", false, {}},    {"sBitBtn7", false, {}},
        {"SpeedButton6", false, true},  {"SpeedButton9", false, true},
        {"SpeedButton3", false, {}},    {"SpeedButton4", false, {}},
        {"SpeedButton5", false, false}, {"sScrollBar1", false, {}},
    };
    for (const auto& c : left) {
        QWidget* w = find(c.name);
        EXPECT_EQ(w->isHidden(), c.hidden) << c.name;
        if (c.enabled) {
            EXPECT_EQ(w->isEnabled(), *c.enabled) << c.name;
        }
    }
    EXPECT_TRUE(find<QAction>("Externo1")->isEnabled());
    EXPECT_TRUE(find<QAction>("Replay1")->isEnabled());
    // The review is back at its position.
    const int n = window->samples().count() - 2 * window->traceLayout().halfWidth;
    EXPECT_EQ(scrollBar("sScrollBar1")->maximum(), n);
}

TEST_F(MeasurementWindowTest, ARecordingWithAGapIsNotMeasured)
{
    record(true);
    ASSERT_TRUE(window->samples().recordingHasGaps());
    ASSERT_GT(window->samples().integrity().bytesLost, 0);
    button("SpeedButton9")->click();
    EXPECT_FALSE(window->measurement().isOn());
    EXPECT_EQ(messages.shown, QStringList{recordingGapsMessage(window->samples().integrity())});
    EXPECT_TRUE(find("sPageControl1")->isHidden());
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_FALSE(button("SpeedButton9")->isHidden());
    EXPECT_TRUE(button("SpeedButton9")->isEnabled());
}

TEST_F(MeasurementWindowTest, AnExamThatMayNotBeRecordedKeepsItsRecordButtonDisabledAfterTheMode)
{
    record();
    window->exam().RecordingAllowed = false;
    enterMeasurement();
    button("SpeedButton8")->click();
    EXPECT_FALSE(button("SpeedButton6")->isHidden());
    EXPECT_FALSE(button("SpeedButton6")->isEnabled());
}

TEST_F(MeasurementWindowTest, MouseMovesShowTheCrosshairFromThePicturesWithoutRedrawingTraces)
{
    record();
    enterMeasurement();
    scrollBar("ScrollBar1")->setValue(120);
    scrollBar("ScrollBar2")->setValue(30);
    const QImage marks = window->measurementPicture().copy();
    const QImage live = window->livePicture().copy();
    for (int x = 200; x < 260; ++x)
        moveTo(QPoint(x, 250));
    EXPECT_TRUE(overlay()->showsCursorImage());
    EXPECT_EQ(window->measurement().cursor(), QPoint(259 + 120, 280));
    const QImage& cursor = window->printPicture();
    const TraceLayout l = window->traceLayout();
    EXPECT_EQ(cursor.pixel(379, 30) | 0xFF000000, kBlue);
    EXPECT_EQ(cursor.pixel(379, 30 + l.plotHeight - 1) | 0xFF000000, kBlue);
    EXPECT_EQ(cursor.pixel(120, 280) | 0xFF000000, kBlue);
    EXPECT_EQ(cursor.pixel(120 + l.traceWidth - 1, 280) | 0xFF000000, kBlue);
    EXPECT_NE(cursor.pixel(378, 200) | 0xFF000000, kBlue); // the old lines are gone
    // Nothing was drawn again: the marks image and the live picture are as they were.
    EXPECT_EQ(window->measurementPicture(), marks);
    EXPECT_EQ(window->livePicture(), live);

    // The tags follow the vertical scroll bar.
    EXPECT_EQ(find("sPanel12")->y(), 180 - 30);
    EXPECT_EQ(find("sPanel13")->y(), 400 - 30);
}

TEST_F(MeasurementWindowTest, TheCrosshairGoesOverTheListedControlsAndWhenThePointerLeavesTheWindow)
{
    record();
    enterMeasurement();
    for (const char* control : {"sPanel39", "ScrollBar1", "sPageControl1", "StatusBar1", "sPanel5"}) {
        moveTo(QPoint(300, 300));
        ASSERT_TRUE(window->measurement().crosshairShown());
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(find(control), &enter);
        EXPECT_FALSE(window->measurement().crosshairShown()) << control;
        EXPECT_FALSE(overlay()->showsCursorImage()) << control;
    }

    // The status tick (Timer3) removes it only once the pointer is outside the window.
    moveTo(QPoint(300, 300));
    QCursor::setPos(window->geometry().center());
    clock.advance(2000);
    EXPECT_TRUE(window->measurement().crosshairShown());
    QCursor::setPos(window->geometry().bottomRight() + QPoint(50, 50));
    clock.advance(2000);
    EXPECT_FALSE(window->measurement().crosshairShown());
    EXPECT_FALSE(overlay()->showsCursorImage());
}

TEST_F(MeasurementWindowTest, ClicksDrawRedMarksShownAtTheNextMove)
{
    record();
    measureByHand();
    clickAt(QPoint(300, 300));
    const QImage& marks = window->measurementPicture();
    const QImage& cursor = window->printPicture();
    // A P mark: the line (x, y - 50) .. (x, y + 50) without its end point.
    EXPECT_EQ(marks.pixel(300, 250) | 0xFF000000, kRed);
    EXPECT_EQ(marks.pixel(300, 349) | 0xFF000000, kRed);
    EXPECT_NE(marks.pixel(300, 350) | 0xFF000000, kRed);
    EXPECT_NE(cursor.pixel(300, 260) | 0xFF000000, kRed);
    moveTo(QPoint(500, 300));
    EXPECT_EQ(cursor.pixel(300, 260) | 0xFF000000, kRed);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor no final da P"));

    // The ST page: the J point and the "Pto Y" line 20 samples to its right, one measure of
    // every lead.
    choosePage(MeasurementPage::StLevel);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor na linha base"));
    clickAt(QPoint(200, 300));
    clickAt(QPoint(400, 300));
    EXPECT_EQ(marks.pixel(400, 250) | 0xFF000000, kRed);
    EXPECT_EQ(marks.pixel(420, 270) | 0xFF000000, kRed);
    EXPECT_EQ(marks.pixel(420, 329) | 0xFF000000, kRed);
    EXPECT_NE(marks.pixel(420, 331) | 0xFF000000, kRed);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Desnivel ST medido"));
    for (int k = 0; k < kLeadCount; ++k)
        EXPECT_NE(text(QStringLiteral("sPanel%1").arg(17 + k).toLatin1().constData()), QStringLiteral("  "))
            << k;
}

TEST_F(MeasurementWindowTest, TheStPageShowsItsLeadAndMakesItTheRhythmLead)
{
    record();
    enterMeasurement();
    choosePage(MeasurementPage::StLevel);
    find<QRadioButton>("sRadioButton9")->click(); // V1
    EXPECT_EQ(text("sPanel12"), QStringLiteral("V1"));
    EXPECT_TRUE(find("sPanel13")->isHidden());
    EXPECT_EQ(find<QComboBox>("ComboBox1")->currentIndex(), leadIndex(V1));
    EXPECT_EQ(window->renderer().rhythmLead(), V1);
    EXPECT_EQ(text("sPanel15"), QStringLiteral("V1"));
    // Only V1 is drawn, at 824 - s.
    const QImage& marks = window->measurementPicture();
    const int x = 700;
    const int y = std::clamp(824 - window->samples().sample(V1, x), 0, 1000);
    EXPECT_EQ(marks.pixel(x, y) | 0xFF000000, window->renderer().traceColour() | 0xFF000000);
    // Without the free cursor the line follows V1.
    find<QCheckBox>("CheckBox3")->setChecked(false);
    moveTo(QPoint(x - scrollBar("ScrollBar1")->value(), 300));
    EXPECT_EQ(window->measurement().cursor().y(), 824 - window->samples().sample(V1, x));

    choosePage(MeasurementPage::Intervals);
    EXPECT_EQ(text("sPanel12"), QStringLiteral("D1"));
    EXPECT_FALSE(find("sPanel13")->isHidden());
}

TEST_F(MeasurementWindowTest, KeysMoveTheCrosshairPlaceAndUndo)
{
    record();
    measureByHand();
    moveTo(QPoint(300, 300));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Up);
    EXPECT_EQ(window->measurement().cursor(), QPoint(302, 299));
    key(Qt::Key_Return);
    EXPECT_EQ(window->openExam().measurement().points.x(PointTable::PStart), 302);
    EXPECT_EQ(window->measurement().intervalStep(), 1);
    key(Qt::Key_Backspace);
    EXPECT_EQ(window->measurement().intervalStep(), 0);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor no inicio da P"));
}

TEST_F(MeasurementWindowTest, ClicksOfAnExamThatMayNotBeChangedStoreNothing)
{
    record();
    measureByHand();
    window->exam().ExamEditable = false;
    clickAt(QPoint(300, 300));
    EXPECT_EQ(window->measurement().intervalStep(), 0);
    EXPECT_EQ(window->openExam().measurement().points, PointTable{});
    window->exam().ExamEditable = true;
    clickAt(QPoint(300, 40)); // above the marking band
    EXPECT_EQ(window->measurement().intervalStep(), 0);
    clickAt(QPoint(300, 300));
    EXPECT_EQ(window->measurement().intervalStep(), 1);
}

TEST_F(MeasurementWindowTest, RestartOfOnePageKeepsTheOtherPagesValuesInBothWindows)
{
    record();
    measureByHand();
    for (int i = 0; i < kIntervalStepCount; ++i)
        clickSample(300 + 20 * i);
    const QString p = text("sPanel29");
    ASSERT_NE(p, QStringLiteral("  "));
    EXPECT_EQ(table.value(0), p);
    choosePage(MeasurementPage::StLevel);
    clickAt(QPoint(200, 300));
    clickAt(QPoint(400, 300));
    const QString stV6 = text("sPanel28");
    ASSERT_NE(stV6, QStringLiteral("  "));
    EXPECT_EQ(table.cell(5, 12), stV6);

    // The ST page: its levels go from both windows, the intervals stay.
    button("sBitBtn1")->click();
    EXPECT_EQ(text("sPanel28"), QStringLiteral("  "));
    EXPECT_EQ(table.cell(5, 12), QStringLiteral(" "));
    EXPECT_EQ(text("sPanel29"), p);
    EXPECT_EQ(table.value(0), p);
    EXPECT_NE(table.cell(1, 1), QStringLiteral(" "));

    // The interval page: everything in the table goes, the main window keeps its ST levels.
    clickAt(QPoint(200, 300));
    clickAt(QPoint(400, 300));
    choosePage(MeasurementPage::Intervals);
    button("sBitBtn1")->click();
    EXPECT_EQ(text("sPanel29"), QStringLiteral("  "));
    EXPECT_EQ(text("sPanel28"), stV6);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 12; ++column)
            EXPECT_EQ(table.cell(row, column), QStringLiteral(" ")) << row << "," << column;
    }
    for (int i = 0; i < MeasuredValuesWindow::kValues; ++i)
        EXPECT_EQ(table.value(i), QStringLiteral("  ")) << i;
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor no inicio da P"));
}

TEST_F(MeasurementWindowTest, LaudoPacienteLeavesTheModeWithoutTheReviewAndCallsThePatientWindow)
{
    record();
    enterMeasurement();
    QSignalSpy due(&window->sequencer(), &WindowSequencer::patientWindowDue);
    const QImage live = window->livePicture().copy();
    button("SpeedButton4")->click();
    EXPECT_FALSE(window->measurement().isOn());
    EXPECT_TRUE(button("SpeedButton9")->isEnabled());
    EXPECT_EQ(window->livePicture(), live);
    clock.advance(100);
    EXPECT_EQ(due.count(), 1);
}

// The registry's "Impressão" may reach a main window left measuring: the print panel takes the
// drawing area, and the way back to measuring is closed until it goes.
TEST_F(MeasurementWindowTest, ThePrintPanelEndsMeasurementModeAndKeepsItClosedWhileShown)
{
    record();
    measureByHand();
    clickAt(QPoint(300, 300));
    window->printFromRegistry();
    clock.advance(500);
    ASSERT_TRUE(window->printMode());
    EXPECT_FALSE(window->measurement().isOn());
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_TRUE(find("sPageControl1")->isHidden());
    EXPECT_FALSE(button("SpeedButton8")->isEnabled());
    EXPECT_FALSE(button("SpeedButton9")->isEnabled());
    EXPECT_FALSE(find<QAction>("Medies1")->isEnabled());
    // The step placed stays for when measuring resumes.
    EXPECT_EQ(window->measurement().intervalStep(), 1);

    button("sBitBtn3")->click(); // "Cancelar"
    ASSERT_FALSE(window->printMode());
    enterMeasurement();
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor no final da P"));
}

TEST_F(MeasurementWindowTest, ARestoredExamResumesAfterItsLastPointOrIsFinishedForViewing)
{
    record();
    MeasurementSet& set = window->openExam().measurement();
    set.points.x(PointTable::PStart) = 443;
    set.points.x(PointTable::PEnd) = 466;
    set.points.x(PointTable::QrsStart) = 479;
    set.points.x(PointTable::QrsEnd) = 500;
    set.points.x(PointTable::BaselineD1) = 435;
    window->afterExamRestored();
    EXPECT_EQ(window->measurement().intervalStep(), 4);
    // The amplitude table is measured again from the points and shown.
    EXPECT_NE(table.cell(2, 1), QStringLiteral(" "));
    EXPECT_EQ(table.cell(2, 1), set.amplitudes[1][D1]);

    window->exam().ViewOnly = true;
    window->afterExamRestored();
    EXPECT_EQ(window->measurement().intervalStep(), kIntervalStepCount);

    // Without a start of P the results are cleared.
    set.points.x(PointTable::PStart) = 0;
    window->afterExamRestored();
    EXPECT_EQ(table.cell(2, 1), QStringLiteral(" "));
}

TEST(MeasuredValuesWindow, HeadersSizesAndColours)
{
    MeasuredValuesWindow w;
    EXPECT_EQ(w.objectName(), QStringLiteral("TForm5"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tabela de Valores Medidos"));
    // Above the window it belongs to only (the program gives it the main window), not above the
    // registry and the patient window.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.minimumSize(), QSize(1005, 272));
    EXPECT_EQ(w.maximumSize(), QSize(1005, 272));
    EXPECT_FALSE(w.isModal());
    auto* grid = w.findChild<QTableWidget*>(QStringLiteral("GridDev"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->parentWidget()->objectName(), QStringLiteral("sGroupBox1"));
    ASSERT_EQ(grid->rowCount(), 6);
    ASSERT_EQ(grid->columnCount(), 13);
    const int widths[] = {150, 66, 66, 66, 64, 67, 66, 65, 65, 65, 66, 66, 65};
    for (int c = 0; c < 13; ++c)
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(grid->rowHeight(r), 24) << r;
    EXPECT_EQ(grid->font().family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(grid->font().bold());
    const char* leads[] = {"D1", "D2", "D3", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6"};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(w.cell(0, k + 1), QString::fromLatin1(leads[k]));
    const char* rows[] = {"Onda P (mm)", "Onda R (mm)", "Onda S (mm)", "Onda T (mm)", "Desn.ST(mm)"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(w.cell(r + 1, 0), QString::fromLatin1(rows[r]));
    // The fixed row and column in the caption colour; the values in red 36, green 44, blue 53.
    EXPECT_EQ(grid->item(0, 3)->background().color(), grid->item(4, 0)->background().color());
    EXPECT_NE(grid->item(0, 3)->background().color(), grid->item(4, 3)->background().color());
    EXPECT_EQ(grid->item(3, 5)->foreground().color(), QColor(36, 44, 53));
    // Before any measurement every value is empty.
    for (int r = 1; r <= 5; ++r) {
        for (int c = 1; c <= 12; ++c)
            EXPECT_EQ(w.cell(r, c), QStringLiteral(" "));
    }
    const char* captions[] = {
        "Intervalo P",  "Intervalo PRi", "Intervalo QRS", "Intervalo QT", "Intervalo QTc",
        "Intervalo RR", "bpm",           "SÂP",           "SÂQRS",        "SÂT"};
    for (int i = 0; i < 10; ++i) {
        auto* panel = w.findChild<QLabel*>(QStringLiteral("sPanel%1").arg(i + 1));
        ASSERT_NE(panel, nullptr) << i;
        EXPECT_EQ(panel->text(), QStringLiteral("  "));
        EXPECT_EQ(panel->geometry(), QRect(10 + 100 * i, 208, i == 9 ? 83 : 90, 25)) << i;
        auto* caption = w.findChild<QLabel*>(QStringLiteral("sLabel%1").arg(i + 1));
        ASSERT_NE(caption, nullptr) << i;
        EXPECT_EQ(caption->text(), QString::fromUtf8(captions[i]));
        EXPECT_LT(caption->y(), 208);
    }
}

TEST_F(MeasurementWindowTest, TabelaShowsTheWindowAndResultsAppearInItAtOnce)
{
    record();
    button("BitBtn1")->show(); // shown after a recording
    clock.advance(100);
    button("BitBtn1")->click();
    EXPECT_TRUE(table.isVisible());
    EXPECT_TRUE(window->repaintPending());
    measureByHand();
    clickAt(QPoint(300, 300));
    clickAt(QPoint(330, 300));
    EXPECT_EQ(text("sPanel29"), QStringLiteral("0.125s"));
    EXPECT_EQ(table.value(0), QStringLiteral("0.125s"));
    table.hide();
}

TEST(ProgramWindowsTable, ThePositionComesFromTheSettingsAndIsWrittenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvex.INI"));
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(QStringLiteral("Form5/Top"), 150);
        s.setValue(QStringLiteral("Form5/Left"), 240);
    }
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    MainWindow window(devices, port, clock, SettingsFile(path), messages);
    ProgramWindows windows(window, nullptr);
    EXPECT_EQ(windows.tableWindow().pos(), QPoint(240, 150));
    windows.tableWindow().move(310, 205);
    window.close();
    const QSettings written(path, QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Form5/Top")).toInt(), 205);
    EXPECT_EQ(written.value(QStringLiteral("Form5/Left")).toInt(), 310);
}

QStringList jsonTexts(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out << v.toString();
    return out;
}

// One beat of the simulated recording measured in the real window with the cursor on the traces,
// then its ST levels: the intervals the beat's truth gives, the same texts in both windows, and
// the same results from the command-line companion on the exam file of the points.
TEST_F(MeasurementWindowTest, OneBeatOfASimulatedRecordingMeasuredThroughTheWindow)
{
    const SimulatedRecording& sim = simulatedRecording();
    ASSERT_GE(sim.beats.size(), 5u);
    record();
    ASSERT_EQ(window->samples().count(), 1920);
    // Sample i is frame i of the stream.
    CapturePipeline decoded;
    decoded.decoder().setVariant(FrameVariant::Tilde);
    decoded.beginRecording();
    decoded.feed(reinterpret_cast<const std::uint8_t*>(sim.stream.constData()),
                 std::size_t(sim.stream.size()));
    decoded.finishRecording();
    for (int i : {0, 777, 1919})
        ASSERT_EQ(window->samples().sample(D1, i), decoded.samples().sample(D1, i)) << i;

    measureByHand();
    find<QCheckBox>("CheckBox3")->setChecked(false);
    const Beat& b = sim.beats[2];
    const int baseline = b.pOn - 8;
    const int clicks[kIntervalStepCount] = {b.pOn, b.pEnd,         b.qrsOn,        b.sEnd,   b.tOn,   b.tEnd,
                                            b.r,   sim.beats[3].r, sim.beats[4].r, baseline, baseline};
    for (int step = 0; step < kIntervalStepCount; ++step) {
        ASSERT_EQ(window->measurement().intervalStep(), step);
        clickSample(clicks[step]);
    }
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Fim de medições de intervalos"));
    // The baselines lie on the traces.
    const PointTable& points = window->openExam().measurement().points;
    EXPECT_EQ(points.y(PointTable::BaselineD1), 724 - window->samples().sample(D1, baseline));
    EXPECT_EQ(points.y(PointTable::BaselineAvf), 944 - window->samples().sample(aVF, baseline));

    const auto seconds = [](int samples) { return QString::asprintf("%4.3fs", samples / 240.0); };
    const int rr = sim.beats[4].r - b.r;
    const QStringList expected = {seconds(b.pEnd - b.pOn), seconds(b.qrsOn - b.pOn),
                                  seconds(b.sEnd - b.qrsOn), seconds(b.tEnd - b.qrsOn)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(text(QStringLiteral("sPanel%1").arg(29 + i).toLatin1().constData()), expected[i]) << i;
    EXPECT_EQ(text("sPanel34"), QStringLiteral("%1 bpm").arg(28800 / rr));
    EXPECT_EQ(text("sPanel35"), QString::asprintf("%4.3fs", rr / 480.0));

    choosePage(MeasurementPage::StLevel);
    clickSample(baseline);
    clickSample(b.sEnd);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Desnivel ST medido"));

    // Both windows show the same texts; the main window keeps the heart rate in `sPanel34` and RR
    // in `sPanel35`.
    QStringList intervals;
    QStringList st;
    const int panels[kIntervalCount] = {29, 30, 31, 32, 33, 35, 34, 36, 37, 38};
    for (int i = 0; i < kIntervalCount; ++i) {
        intervals << text(QStringLiteral("sPanel%1").arg(panels[i]).toLatin1().constData());
        EXPECT_EQ(table.value(i), intervals.back()) << i;
    }
    for (int k = 0; k < kLeadCount; ++k) {
        st << text(QStringLiteral("sPanel%1").arg(17 + k).toLatin1().constData());
        EXPECT_EQ(table.cell(5, k + 1), st.back()) << k;
    }
    for (const QString& t : intervals + st)
        EXPECT_FALSE(t.trimmed().isEmpty());

    // The companion measures the saved points alike.
    const QString path = dir.filePath(QStringLiteral("medido.crv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buildExamFile(window->exam(), points, window->samples()));
    }
    const testing::CliRun run = testing::runCli({QStringLiteral("measure"), QStringLiteral("--tilde"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject cli = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(jsonTexts(cli.value(QStringLiteral("intervals"))), intervals);
    EXPECT_EQ(jsonTexts(cli.value(QStringLiteral("st"))), st);
    const QJsonArray amplitudes = cli.value(QStringLiteral("amplitudes")).toArray();
    ASSERT_EQ(amplitudes.size(), 4);
    for (int row = 0; row < 4; ++row) {
        const QStringList cells = jsonTexts(amplitudes[row]);
        ASSERT_EQ(cells.size(), 12);
        for (int k = 0; k < kLeadCount; ++k)
            EXPECT_EQ(table.cell(row + 1, k + 1), cells[k]) << row << "," << k;
    }
}

} // namespace
} // namespace quorvex

namespace quorvex {
namespace {

QStringList panelTexts(const std::function<QString(const char*)>& text)
{
    QStringList out;
    const int panels[kIntervalCount] = {29, 30, 31, 32, 33, 35, 34, 36, 37, 38};
    for (int panel : panels)
        out << text(QStringLiteral("sPanel%1").arg(panel).toLatin1().constData());
    for (int k = 0; k < kLeadCount; ++k)
        out << text(QStringLiteral("sPanel%1").arg(17 + k).toLatin1().constData());
    return out;
}

// "Medição automática" in the real window: every mark of both pages where the delineation puts it,
// drawn and computed as clicks at those points with the line riding on the traces would, the same
// points and texts as the command-line companion gives for the saved exam; undo corrects them as it
// corrects clicks.
TEST_F(MeasurementWindowTest, AutomaticMeasurementPlacesTheMarksAsClicksAtThemWould)
{
    const SimulatedRecording& sim = simulatedRecording();
    record();
    measureByHand();
    button("btnMedicaoAutomatica")->click();
    EXPECT_EQ(window->measurement().intervalStep(), kIntervalStepCount);
    EXPECT_EQ(window->measurement().stStep(), 2);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Fim de medições de intervalos"));
    EXPECT_EQ(text("StatusBar1Panel4"),
              QStringLiteral("Marcas automáticas: confira e corrija se necessário"));
    EXPECT_TRUE(messages.shown.isEmpty());
    const PointTable automatic = window->openExam().measurement().points;
    const auto texts = [this](const char* name) { return text(name); };
    const QStringList shown = panelTexts(texts);
    for (const QString& t : shown)
        EXPECT_FALSE(t.trimmed().isEmpty());
    for (int i = 0; i < kIntervalCount; ++i)
        EXPECT_EQ(table.value(i), shown[i]) << i;

    // The marks sit on one beat of the simulated truth, within two samples.
    const int qrsOn = automatic.x(PointTable::QrsStart);
    const auto beat =
        std::min_element(sim.beats.begin(), sim.beats.end(), [qrsOn](const Beat& a, const Beat& b) {
            return std::abs(a.qrsOn - qrsOn) < std::abs(b.qrsOn - qrsOn);
        });
    ASSERT_NE(beat, sim.beats.end());
    EXPECT_NEAR(automatic.x(PointTable::PStart), beat->pOn, 2);
    EXPECT_NEAR(automatic.x(PointTable::PEnd), beat->pEnd, 2);
    EXPECT_NEAR(qrsOn, beat->qrsOn, 2);
    EXPECT_NEAR(automatic.x(PointTable::QrsEnd), beat->sEnd, 2);
    EXPECT_NEAR(automatic.x(PointTable::TEnd), beat->tEnd, 3);
    EXPECT_NEAR(automatic.x(PointTable::R1), beat->r, 1);
    // Every mark is drawn: the red line of the P onset's mark above its point.
    const QImage& marks = window->measurementPicture();
    EXPECT_EQ(marks.pixel(automatic.x(PointTable::PStart), automatic.y(PointTable::PStart) - 40) | 0xFF000000,
              kRed);

    // The companion places the same points and gives the same texts for the saved exam.
    const QString path = dir.filePath(QStringLiteral("automatico.crv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(buildExamFile(window->exam(), automatic, window->samples()));
    }
    const testing::CliRun run = testing::runCli(
        {QStringLiteral("delineate"), QStringLiteral("--tilde"), QStringLiteral("--marks"), path});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    const QJsonObject cli = QJsonDocument::fromJson(run.out).object();
    const QJsonArray cliPoints = cli.value(QStringLiteral("points")).toArray();
    ASSERT_EQ(cliPoints.size(), kIntervalStepCount + kStStepCount);
    for (int step = 0; step < kIntervalStepCount; ++step) {
        const PointTable::Slot slot = kIntervalStepTable[std::size_t(step)].slot;
        EXPECT_EQ(cliPoints[step].toObject().value(QStringLiteral("x")).toInt(), automatic.x(slot)) << step;
        EXPECT_EQ(cliPoints[step].toObject().value(QStringLiteral("y")).toInt(), automatic.y(slot)) << step;
    }
    EXPECT_EQ(cliPoints[kIntervalStepCount].toObject().value(QStringLiteral("x")).toInt(),
              automatic.x(PointTable::StBaseline));
    EXPECT_EQ(cliPoints[kIntervalStepCount + 1].toObject().value(QStringLiteral("x")).toInt(),
              automatic.y(PointTable::JPoint));
    EXPECT_EQ(jsonTexts(cli.value(QStringLiteral("intervals"))) + jsonTexts(cli.value(QStringLiteral("st"))),
              shown);
    const QJsonArray amplitudes = cli.value(QStringLiteral("amplitudes")).toArray();
    ASSERT_EQ(amplitudes.size(), 4);
    for (int row = 0; row < 4; ++row) {
        const QStringList cells = jsonTexts(amplitudes[row]);
        for (int k = 0; k < kLeadCount; ++k)
            EXPECT_EQ(table.cell(row + 1, k + 1), cells.value(k)) << row << "," << k;
    }

    // Clicks at the same samples with the line on the traces place the same points and show the
    // same texts.
    const auto stX = automatic.x(PointTable::StBaseline);
    const auto jX = automatic.y(PointTable::JPoint);
    measureByHand();
    find<QCheckBox>("CheckBox3")->setChecked(false);
    for (int step = 0; step < kIntervalStepCount; ++step)
        clickSample(automatic.x(kIntervalStepTable[std::size_t(step)].slot));
    choosePage(MeasurementPage::StLevel);
    clickSample(stX);
    clickSample(jX);
    choosePage(MeasurementPage::Intervals);
    EXPECT_EQ(window->openExam().measurement().points, automatic);
    EXPECT_EQ(panelTexts(texts), shown);

    // Undo steps back from the automatic marks as from clicks.
    button("btnMedicaoAutomatica")->click();
    button("sBitBtn2")->click();
    EXPECT_EQ(window->measurement().intervalStep(), kIntervalStepCount - 1);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor na linha Base de aVF"));
}

// A recording without beats: entering says why in the status bar, the button in a message, and
// nothing is placed.
TEST_F(MeasurementWindowTest, AutomaticMeasurementOfARecordingWithoutBeatsSaysWhyAndPlacesNothing)
{
    record();
    std::vector<std::uint8_t> flat;
    for (int i = 0; i < 1900; ++i) {
        testing::FrameSpec f;
        f.samples.fill(512);
        testing::appendFrame(flat, f, FrameVariant::Tilde);
    }
    window->session().capture().loadRecording(
        domain::Recording{QByteArray(reinterpret_cast<const char*>(flat.data()), qsizetype(flat.size()))});
    enterMeasurement();
    const QString why = delineationMessage(DelineationFailure::NoSignal);
    EXPECT_EQ(text("StatusBar1Panel4"), why);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(window->measurement().intervalStep(), 0);
    EXPECT_EQ(text("sPanel39"), QStringLiteral("Posicione cursor no inicio da P"));
    button("btnMedicaoAutomatica")->click();
    EXPECT_EQ(messages.shown, QStringList{why});
    EXPECT_EQ(window->openExam().measurement().points, PointTable{});
    EXPECT_EQ(window->measurement().intervalStep(), 0);
}

} // namespace
} // namespace quorvex
