// A day at the clinic through the real windows: the program started on an empty database, the
// first users registered, a patient registered and recorded from the simulated device on a
// pseudo-terminal, one beat measured, the exam saved; a physician reports it; the exam travels in
// an exam file to a second clinic's empty database and is found there whole.
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "capture/leadsamples.h"
#include "fakes/fakedocumentviewer.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakepdfrenderer.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "measurement/pointtable.h"
#include "platform/databasesettings.h"
#include "platform/qt/qtclock.h"
#include "platform/qt/qtserialdevicelist.h"
#include "platform/qt/qtserialport.h"
#include "platform/qt/sqldatabase.h"
#include "storage/datamodule.h"
#include "support/loginwindow.h"
#include "windows/measuredvalueswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvex {
namespace {

constexpr int kWindowWaitMs = 20000;

// The program as main() puts it together, over a database of its own in `folder`, with fakes for
// the message boxes, the file dialogs and the print and PDF services.
struct Clinic
{
    Clinic(const QString& folder, std::unique_ptr<SerialDeviceList> devices, std::unique_ptr<SerialPort> port)
        : devices(std::move(devices)), port(std::move(port))
    {
        window =
            std::make_unique<MainWindow>(*this->devices, *this->port, clock,
                                         SettingsFile(folder + QStringLiteral("/Quorvex.INI")), messages);
        window->attachDocumentServices(pdf, viewer, files);
        window->show();
        QString why;
        auto opened = DataModule::open(
            SqlDatabase::connect(DatabaseSettings::sqliteFile(folder + QStringLiteral("/Quorvex.db"),
                                                              DatabaseSettings::OpenMode::CreateIfMissing),
                                 &why));
        EXPECT_TRUE(opened) << why.toStdString();
        windows =
            std::make_unique<ProgramWindows>(*window, opened ? std::move(opened.value()) : nullptr, &files);
    }
    template <typename T = QWidget>
    T* main(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    std::unique_ptr<SerialDeviceList> devices;
    std::unique_ptr<SerialPort> port;
    QtClock clock;
    FakeMessageSink messages;
    FakePdfRenderer pdf;
    FakeDocumentViewer viewer;
    FakeFileChooser files;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ProgramWindows> windows;
};

template <typename T = QWidget>
T* in(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(in<QPushButton>(w, name), Qt::LeftButton);
}

void type(QWidget* w, const char* name, const QString& text)
{
    auto* edit = in<QLineEdit>(w, name);
    edit->selectAll();
    edit->setFocus();
    edit->home(false);
    if (edit->inputMask().isEmpty())
        edit->clear();
    QTest::keyClicks(edit, text);
}

// The modal window `name`, once it is the active one, handled by `act`; `trigger` (a click) opens
// it, or the window sequence does on its own. False when it did not open in time.
bool handle(const char* name, const std::function<void(QWidget*)>& act,
            const std::function<void()>& trigger = {})
{
    bool done = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String(name) || !w->isVisible())
            return;
        poll.stop();
        act(w);
        // Every window handled here closes at the end of its part of the day; one that stays
        // open fails the test instead of holding it up.
        if (w->isVisible()) {
            ADD_FAILURE() << name << " stayed open";
            w->close();
        }
        done = true;
    });
    poll.start();
    // Another window in the way is closed after a while, so that the test fails and goes on.
    QTimer::singleShot(kWindowWaitMs, &poll, [name] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            ADD_FAILURE() << w->objectName().toStdString() << " opened instead of " << name << ": "
                          << w->findChild<QLabel*>(QStringLiteral("lblStatus"))->text().toStdString();
            w->close();
        }
    });
    if (trigger)
        trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWindowWaitMs)) << name << " did not open";
    return done && !::testing::Test::HasFailure();
}

// "Incluir Usuário" of the registry's users tab: a user of the profile registered.
void registerUser(QWidget* registry, const FakeMessageSink& messages, const QString& profile,
                  const QString& name, const QString& login, const QString& password)
{
    in<QTabWidget>(registry, "PageControl1")->setCurrentIndex(1);
    handle(
        "TFrmCadastroUsuario",
        [&](QWidget* w) {
            auto* combo = in<QComboBox>(w, "ComboBox1");
            if (combo->isEnabled())
                combo->setCurrentText(profile);
            EXPECT_EQ(combo->currentText(), profile);
            type(w, "Edit1", name);
            // The CRM as the exam's reporting physician field holds it (at most ten characters).
            type(w, "Edit5", QStringLiteral("CRM ") + QString::number(qHash(login) % 100000));
            type(w, "Edit7", login);
            type(w, "Edit8", password);
            type(w, "Edit9", password);
            click(w, "sBitBtn1");
            EXPECT_FALSE(w->isVisible()) << messages.shown.join(QLatin1Char('|')).toStdString();
        },
        [&] { click(registry, "cmdInclusao"); });
    in<QTabWidget>(registry, "PageControl1")->setCurrentIndex(0);
}

// The simulated device on a pseudo-terminal at `link`.
class SimulatedDevice
{
public:
    explicit SimulatedDevice(const QString& link)
    {
        m_sim.start(QStringLiteral(QUORVEX_DEVSIM_EXE),
                    {QStringLiteral("--seed"), QStringLiteral("21"), QStringLiteral("--link"), link});
        m_ready = QTest::qWaitFor([&] { return QFileInfo::exists(link); }, 10000);
    }
    ~SimulatedDevice()
    {
        m_sim.terminate();
        m_sim.waitForFinished(10000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_sim;
    bool m_ready = false;
};

// "Registra ECG" until the recording holds eight seconds, then "Parar registro". A recording with
// a gap (a machine too busy to read the port in time) is made again, as a technician would.
void recordEightSeconds(Clinic& c)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(c.window.get(), "SpeedButton6");
        const bool full = QTest::qWaitFor([&] { return c.window->samples().count() >= 1920; }, 30000);
        click(c.window.get(), "SpeedButton5");
        ASSERT_TRUE(full) << c.main<QLabel>("StatusBar1Panel4")->text().toStdString();
        if (!c.window->samples().recordingHasGaps())
            return;
    }
    FAIL() << "every recording had a gap";
}

// Measurement mode: the eleven interval marks of one beat at the given samples, then the ST page's
// baseline and J point.
void measureOneBeat(Clinic& c)
{
    click(c.window.get(), "SpeedButton9");
    ASSERT_TRUE(c.window->measurement().isOn()) << c.messages.shown.join(QLatin1Char('|')).toStdString();
    in<QCheckBox>(c.window.get(), "CheckBox3")->setChecked(false);
    QWidget* overlay = c.main("measurementOverlay");
    auto* scroll = c.main<QScrollBar>("ScrollBar1");
    const auto clickSample = [&](int x) {
        scroll->setValue(std::clamp(x - 400, 0, scroll->maximum()));
        const QPoint at(x - scroll->value(), 300);
        const QPointF global = overlay->mapToGlobal(QPointF(at));
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(overlay, &release);
    };
    // P, end of P, QRS, end of S, T, end of T, three R peaks, the two baselines.
    for (int x : {400, 430, 460, 490, 560, 620, 470, 660, 850, 390, 390})
        clickSample(x);
    EXPECT_EQ(c.main<QLabel>("sPanel39")->text(), QStringLiteral("Fim de medições de intervalos"));
    in<QTabWidget>(c.window.get(), "sPageControl1")->setCurrentIndex(1);
    clickSample(390);
    clickSample(490);
    EXPECT_EQ(c.main<QLabel>("sPanel39")->text(), QStringLiteral("Desnivel ST medido"));
    click(c.window.get(), "SpeedButton8");
}

TEST(ClinicDay, FromTheFirstLoginToAReportedExamFoundInAnotherClinic)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath(QStringLiteral("ttySIM0"));
    SimulatedDevice device(link);
    ASSERT_TRUE(device.ready());
    QDir().mkpath(dir.filePath(QStringLiteral("clinica1")));
    QDir().mkpath(dir.filePath(QStringLiteral("clinica2")));
    const QString examFile = dir.filePath(QStringLiteral("exame.crv"));
    PointTable measuredPoints;
    QString report;
    QString examNumber;
    QString reportTime;

    {
        Clinic c(dir.filePath(QStringLiteral("clinica1")),
                 std::make_unique<QtSerialDeviceList>(QStringList{link}, false),
                 std::make_unique<QtSerialPort>());

        // The first start: the built-in administrator registers the Master user, who registers a
        // patient and starts an exam.
        ASSERT_TRUE(handle("TFrmLogin", [](QWidget* w) {
            testing::logInThrough(w, QStringLiteral("admin"), testing::firstAccessPassword());
        }));
        ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
            registerUser(registry, c.messages, QStringLiteral("Master"), QStringLiteral("Dr. Chefe"),
                         QStringLiteral("chefe"), QStringLiteral("chefe123"));
            EXPECT_EQ(c.window->loginState().profileLevel, ProfileLevel::Master);
            handle(
                "TFrmCadastroPaciente",
                [&](QWidget* w) {
                    type(w, "txtNome", QStringLiteral("Maria Aparecida Santos"));
                    type(w, "txtEndereco", QStringLiteral("Rua das Acacias, 120 - Campinas"));
                    type(w, "txtCPF", QStringLiteral("12345678909"));
                    type(w, "txtNascimento", QStringLiteral("14031961"));
                    in<QComboBox>(w, "cboSexo")->setEditText(QStringLiteral("Fem."));
                    click(w, "cmdSalva");
                    EXPECT_FALSE(w->isVisible()) << c.messages.shown.join(QLatin1Char('|')).toStdString()
                                                 << in<QLineEdit>(w, "txtCPF")->text().toStdString() << " "
                                                 << in<QLineEdit>(w, "txtNascimento")->text().toStdString();
                },
                [&] { click(registry, "cmdIncluiPaciente"); });
            EXPECT_EQ(in<QTableView>(registry, "DBGrid2")->currentIndex().data().toString().toStdString(),
                      "Maria Aparecida Santos");
            click(registry, "cmdIncluiExame");
        }));
        // The patient data window on the new exam: weight and height, then "ECG".
        ASSERT_TRUE(handle("TForm2", [&](QWidget* w) {
            EXPECT_EQ(in<QLineEdit>(w, "Edit01")->text(), QStringLiteral("Maria Aparecida Santos"));
            EXPECT_NE(in<QLineEdit>(w, "Edit03")->text(), QStringLiteral("0"));
            type(w, "Edit06", QStringLiteral("68"));
            type(w, "Edit07", QStringLiteral("162"));
            click(w, "cmdOK");
        }));
        recordEightSeconds(c);
        ASSERT_FALSE(HasFatalFailure());
        measureOneBeat(c);
        ASSERT_FALSE(HasFatalFailure());
        // The measured values stay open in their table until the end of the day.
        in<QPushButton>(c.window.get(), "BitBtn1")->click();
        EXPECT_TRUE(c.windows->tableWindow().isVisible());
        measuredPoints = c.window->openExam().measurement().points;
        examNumber = c.window->exam().Exame.text();

        // "Salva Dados": filed, and the registry follows; the Master registers a physician and
        // logs out.
        c.messages.shown.clear();
        ASSERT_TRUE(handle(
            "TFrmPaciente",
            [&](QWidget* registry) {
                EXPECT_TRUE(c.messages.shown.isEmpty())
                    << c.messages.shown.join(QLatin1Char('|')).toStdString();
                ASSERT_EQ(in<QTableView>(registry, "DBGrid1")->model()->rowCount(), 1);
                registerUser(registry, c.messages, QStringLiteral("Médico"),
                             QStringLiteral("Dra. Lia Moreira"), QStringLiteral("liamoreira"),
                             QStringLiteral("lia12345"));
                click(registry, "cmdCancela");
            },
            [&] { click(c.window.get(), "sBitBtn7"); }));

        // The physician opens the exam, ticks phrases and saves the report.
        ASSERT_TRUE(handle("TFrmLogin", [](QWidget* w) {
            testing::logInThrough(w, QStringLiteral("liamoreira"), QStringLiteral("lia12345"));
        }));
        EXPECT_EQ(c.window->loginState().profileLevel, ProfileLevel::Medico);
        ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
            ASSERT_EQ(in<QTableView>(registry, "DBGrid1")->model()->rowCount(), 1);
            ASSERT_TRUE(in<QPushButton>(registry, "cmdAlteraExame")->isEnabled());
            click(registry, "cmdAlteraExame");
        }));
        ASSERT_TRUE(handle("TForm2", [&](QWidget* w) {
            in<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
            auto* phrases = in<QListWidget>(w, "sCheckListBox1");
            ASSERT_TRUE(phrases->isEnabled());
            for (int i : {0, 12})
                phrases->item(i)->setCheckState(Qt::Checked);
            report = in<QPlainTextEdit>(w, "Memo2")->toPlainText();
            EXPECT_TRUE(report.contains(phrases->item(12)->text())) << report.toStdString();
            EXPECT_EQ(in<QLineEdit>(w, "txtMedLaudo")->text(), QStringLiteral("Dra. Lia Moreira"));
            click(w, "sBitBtn1");
            EXPECT_FALSE(w->isVisible())
                << (c.messages.shown + c.messages.questions).join(QLatin1Char('|')).toStdString();
        }));

        // Back in the registry: "Exportar dados" writes the exam file; "Sair" ends the program and
        // closes every window, the table of measured values too.
        ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
            DataTable& exams = c.windows->dataModule()->TExames();
            ASSERT_EQ(exams.locate(QStringLiteral("Exame"), examNumber), DataTable::Lookup::Found);
            reportTime = exams.timeWithSeconds(QStringLiteral("HoraLaudo"));
            c.files.answer(examFile);
            click(registry, "sBitBtn1");
            click(registry, "sBitBtn3");
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.window->isVisible(); }, kWindowWaitMs));
        ASSERT_TRUE(QFileInfo::exists(examFile)) << c.messages.shown.join(QLatin1Char('|')).toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }

    // Another clinic, an empty database: the file is imported, and the exam opened from the
    // registry has the same points and report.
    Clinic other(dir.filePath(QStringLiteral("clinica2")), std::make_unique<FakeSerialDeviceList>(),
                 std::make_unique<FakeSerialPort>());
    ASSERT_TRUE(handle("TFrmLogin", [](QWidget* w) {
        testing::logInThrough(w, QStringLiteral("admin"), testing::firstAccessPassword());
    }));
    ASSERT_TRUE(handle("TFrmPaciente", [&](QWidget* registry) {
        other.files.answer(examFile);
        click(registry, "sBitBtn2");
        EXPECT_EQ(in<QTableView>(registry, "DBGrid2")->currentIndex().data().toString().toStdString(),
                  "Maria Aparecida Santos");
        ASSERT_EQ(in<QTableView>(registry, "DBGrid1")->model()->rowCount(), 1);
        click(registry, "cmdVisualizaExame");
    }));
    ASSERT_TRUE(handle("TForm2", [&](QWidget* w) {
        EXPECT_EQ(other.window->exam().Exame.text(), examNumber);
        // The stored report keeps its phrases, ticked as the physician ticked them; the line break
        // after the last one is not kept. Its time is the one it was written at.
        EXPECT_EQ(in<QPlainTextEdit>(w, "Memo2")->toPlainText().toStdString(),
                  report.trimmed().toStdString());
        auto* phrases = in<QListWidget>(w, "sCheckListBox1");
        for (int i : {0, 12})
            EXPECT_EQ(phrases->item(i)->checkState(), Qt::Checked) << i;
        EXPECT_EQ(other.window->exam().HoraLaudo.text(), reportTime);
        EXPECT_EQ(other.window->openExam().measurement().points, measuredPoints);
        click(w, "sBitBtn5");
    }));
    ASSERT_TRUE(handle("TFrmPaciente", [](QWidget* registry) { click(registry, "sBitBtn3"); }));
}

} // namespace
} // namespace quorvex
