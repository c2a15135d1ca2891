// A day at the clinic through the real windows: the program started on an empty database, the
// first users registered, a patient registered and recorded from the simulated device on a
// pseudo-terminal, one beat measured, the exam saved; a physician reports it; the exam travels in
// an exam file to a second clinic's empty database and is found there whole.
#include "capture/leadsamples.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "measurement/pointtable.h"
#include "platform/qt/qtserialdevicelist.h"
#include "platform/qt/qtserialport.h"
#include "storage/datamodule.h"
#include "support/clinicharness.h"
#include "support/loginwindow.h"
#include "windows/measuredvalueswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvex {
namespace {

using testing::click;
using testing::Clinic;
using testing::handle;
using testing::in;
using testing::kWindowWaitMs;
using testing::registerUser;
using testing::type;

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
        testing::measureOneBeat(c);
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
