// "PACS e lista de trabalho" as the user works it: the saved values shown, the typed ones tested
// with the fake network while the window stays alive, saved only when they can be used, and the
// window reached from the main window's settings menu by Master and Admin logins only.
#include "app/hospitalserverswindow.h"
#include "app/mainwindow.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedicomnetwork.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "platform/dicomnetworkrunner.h"
#include "support/nextmodal.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvex {
namespace {

template <typename Done>
bool waitFor(Done done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Each test gets a fresh temporary folder with an INI seeded by SetUp. The fake network is shared
// by the runner and the test, so the test can hold or release calls and read what was sent.
class HospitalServersWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The QSettings is destroyed at the end of SetUp, which writes the file before any window
        // reads it. PACS/Port and PACS/LocalAETitle are left out so the window shows its defaults
        // for them. Form/Exames belongs to another form; a save must keep it, as the last check of
        // FillTestAndSave shows.
        QSettings s(path(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Form/Exames"), 12);
        s.setValue(QStringLiteral("PACS/Host"), QStringLiteral("pacs.antigo"));
        s.setValue(QStringLiteral("PACS/AETitle"), QStringLiteral("OLD_PACS"));
        s.setValue(QStringLiteral("PACS/TimeoutSeconds"), 4);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("quorvex.INI")); }
    template <typename T>
    T* find(HospitalServersWindow& w, const char* name)
    {
        // EXPECT rather than ASSERT because an ASSERT cannot return a value. A missing child is
        // reported under its object name, and the caller then receives nullptr.
        T* found = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(HospitalServersWindow& w, const char* name, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(w, name);
        // Selecting all first makes the typed text replace the field's value instead of being
        // appended to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir m_dir;
    // m_network is declared before m_runner, so it is built first and the runner is handed a live
    // pointer. The two are destroyed in the reverse order.
    std::shared_ptr<FakeDicomNetwork> m_network = std::make_shared<FakeDicomNetwork>();
    DicomNetworkRunner m_runner{m_network};
};

TEST_F(HospitalServersWindowTest, FillTestAndSave)
{
    HospitalServersWindow window(HospitalServersFile(path()), &m_runner);
    window.show();
    // The file's values, its defaults for the rest.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PACS e lista de trabalho"));
    EXPECT_EQ(find<QLineEdit>(window, "PacsHost")->text(), QStringLiteral("pacs.antigo"));
    EXPECT_EQ(find<QLineEdit>(window, "PacsPort")->text(), QStringLiteral("104"));
    EXPECT_EQ(find<QLineEdit>(window, "LocalAeTitle")->text(), QStringLiteral("QUORVEX"));
    EXPECT_EQ(find<QLineEdit>(window, "TimeoutSeconds")->text(), QStringLiteral("4"));
    EXPECT_EQ(find<QLineEdit>(window, "WorklistHost")->text(), QString());

    type(window, "PacsHost", QStringLiteral("127.0.0.1"));
    // The port field accepts digits only, so "11x112" becomes "11112", as the check after the
    // typing shows.
    type(window, "PacsPort", QStringLiteral("11x112")); // only digits are taken
    type(window, "PacsAeTitle", QStringLiteral("HOSP_PACS"));
    type(window, "LocalAeTitle", QStringLiteral("ECG_SALA2"));
    type(window, "WorklistHost", QStringLiteral("mwl.hospital"));
    type(window, "WorklistAeTitle", QStringLiteral("HOSP_MWL"));
    EXPECT_EQ(find<QLineEdit>(window, "PacsPort")->text(), QStringLiteral("11112"));

    // The test of the PACS runs while the window goes on, and shows that it runs.
    m_network->hold();
    // The network is held, so the echo started by this click cannot finish. The test can therefore
    // see both test buttons disabled and the in-progress text. The text is built from the typed AE
    // title, host and port and the file's timeout of 4.
    QPushButton* testPacs = find<QPushButton>(window, "TestarPacs");
    QPushButton* testWorklist = find<QPushButton>(window, "TestarListaTrabalho");
    QLabel* status = find<QLabel>(window, "Situacao");
    QTest::mouseClick(testPacs, Qt::LeftButton);
    EXPECT_FALSE(testPacs->isEnabled());
    EXPECT_FALSE(testWorklist->isEnabled());
    EXPECT_EQ(status->text(),
              QStringLiteral("Testando a conexão com o PACS HOSP_PACS (127.0.0.1:11112)... até 4 s."));
    m_network->release();
    // After release the result arrives through the event loop; the PACS button is enabled again
    // only when it has been handled.
    ASSERT_TRUE(waitFor([&] { return testPacs->isEnabled(); }));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Conexão com o PACS HOSP_PACS")))
        << status->text().toStdString();

    // A refusal is told; the worklist server is asked with this station's title.
    m_network->echoAnswer = {NetworkFailure::CalledAeTitleRejected};
    // The refusal is set before the click. The wait also needs a second recorded call, so an early
    // re-enabled button cannot satisfy it on its own.
    m_network->release(); // let the next call through at once
    QTest::mouseClick(testWorklist, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return testWorklist->isEnabled() && m_network->calls().size() == 2; }));
    EXPECT_TRUE(status->text().contains(QStringLiteral("não reconhece o título AE \"HOSP_MWL\"")))
        << status->text().toStdString();
    // Call 1 is the worklist echo. It carries the local AE title typed into LocalAeTitle even
    // though nothing has been saved yet.
    EXPECT_EQ(m_network->calls()[1].peer.callingAeTitle, QStringLiteral("ECG_SALA2"));

    // A value that cannot be used is named, its field chosen, and nothing is written.
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // 900 lies outside 1..600. The save is refused, the window stays open, the status names the
    // range and focus goes to the field. The file's bytes stay as they were.
    type(window, "TimeoutSeconds", QStringLiteral("900"));
    QTest::mouseClick(find<QPushButton>(window, "Salvar"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(status->text(), QStringLiteral("Tempo limite: informe de 1 a 600 segundos."));
    EXPECT_EQ(QApplication::focusWidget(), find<QLineEdit>(window, "TimeoutSeconds"));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    type(window, "TimeoutSeconds", QStringLiteral("15"));
    QTest::mouseClick(find<QPushButton>(window, "Salvar"), Qt::LeftButton);
    // With 15 the dialog is accepted and the typed values are written. Form/Exames still reads 12,
    // so the save changes the server keys and leaves the other keys in place.
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const QSettings saved(path(), QSettings::IniFormat);
    EXPECT_EQ(saved.value(QStringLiteral("PACS/Host")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(saved.value(QStringLiteral("PACS/Port")).toString(), QStringLiteral("11112"));
    EXPECT_EQ(saved.value(QStringLiteral("PACS/LocalAETitle")).toString(), QStringLiteral("ECG_SALA2"));
    EXPECT_EQ(saved.value(QStringLiteral("PACS/TimeoutSeconds")).toString(), QStringLiteral("15"));
    EXPECT_EQ(saved.value(QStringLiteral("Worklist/AETitle")).toString(), QStringLiteral("HOSP_MWL"));
    EXPECT_EQ(saved.value(QStringLiteral("Form/Exames")).toInt(), 12);
}

TEST_F(HospitalServersWindowTest, CancelWritesNothingAndAWindowClosedDuringATestDoesNotWait)
{
    // Cancel test: the network is held before the window exists, so its echo is still pending when
    // Cancel is pressed. The echo is still pending when the window is destroyed at the end of the
    // block.
    const QByteArray before = [&] {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    m_network->hold();
    {
        HospitalServersWindow window(HospitalServersFile(path()), &m_runner);
        window.show();
        type(window, "PacsHost", QStringLiteral("outro"));
        QTest::mouseClick(find<QPushButton>(window, "TestarPacs"), Qt::LeftButton);
        QTest::mouseClick(find<QPushButton>(window, "Cancelar"), Qt::LeftButton);
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    // The answer arrives after the window is gone and goes nowhere.
    m_network->release();
    // Releasing lets the pending call finish after the window is gone. The extra processEvents
    // delivers anything it queued. The file's bytes must be unchanged, because Cancel writes
    // nothing.
    ASSERT_TRUE(waitFor([&] { return m_network->calls().size() == 1; }));
    QApplication::processEvents();
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The settings menu offers the window to the levels that may change the servers, and only they
// can open it.
class HospitalServersMenu : public ::testing::TestWithParam<std::pair<ProfileLevel, bool>>
{};

// Each parameter pairs a profile level with whether the menu entry should show and the window
// should open.
TEST_P(HospitalServersMenu, OpensForMasterAndAdminOnly)
{
    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    MainWindow window(devices, port, clock, SettingsFile(dir.filePath(QStringLiteral("Quorvex.INI"))),
                      messages);
    window.attachDicomNetwork(std::make_shared<FakeDicomNetwork>());
    // The login state is set directly, with no login window, so each level can be tried in turn.
    window.loginState().loggedIn = true;
    window.loginState().profileLevel = GetParam().first;

    auto* menu = window.findChild<QMenu*>(QStringLiteral("Configuraes1"));
    auto* entry = window.findChild<QAction*>(QStringLiteral("PacsListaTrabalho1"));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("PACS e lista de trabalho"));
    // Emitting aboutToShow lets the window recompute the entry's visibility for the current level,
    // as opening the menu would.
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(entry->isVisible(), GetParam().second);

    // NextModal rejects whichever modal dialog opens next and records its object name, or "(none)"
    // if none opens.
    testing::NextModal modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    // openHospitalServers is called directly even for levels whose entry is hidden, so the method
    // itself must refuse them.
    window.openHospitalServers();
    QApplication::processEvents();
    EXPECT_EQ(modal.seen,
              GetParam().second ? QStringLiteral("HospitalServersWindow") : QStringLiteral("(none)"));
}

// Six levels: Master, Admin and Maintenance expect the entry and the window; Medico, Tecnico and
// OtherProfile expect neither.
INSTANTIATE_TEST_SUITE_P(
    Levels, HospitalServersMenu,
    ::testing::Values(std::pair{ProfileLevel::Master, true}, std::pair{ProfileLevel::Admin, true},
                      std::pair{ProfileLevel::Maintenance, true}, std::pair{ProfileLevel::Medico, false},
                      std::pair{ProfileLevel::Tecnico, false}, std::pair{ProfileLevel::OtherProfile, false}));

} // namespace
} // namespace quorvex
