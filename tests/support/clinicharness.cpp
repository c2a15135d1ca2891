/*
 * Builds the whole program inside the test process and supplies the steps that drive its windows
 * by object name. The Clinic constructor makes the main window over the given device list, port
 * and clock, and attaches the fake document services. It then opens the database, hands the module
 * to ProgramWindows, and points the exam store and patient registry at the clinic's clock. click
 * and type act on one widget. handle waits for a named modal window and runs a callback inside it,
 * under a timeout. registerUser and measureOneBeat chain these into a user's tasks.
 */
#include "support/clinicharness.h"

#include "app/core/patientregistry.h"
#include "fakes/fakepdfrenderer.h"
#include "platform/qt/sqldatabase.h"
#include "platform/serialdevicelist.h"
#include "platform/serialport.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace quorvex::testing {

// In the body the parameters devices and port are moved-from and hide the members, so the members
// are reached through this->. Both are initialised before window, which takes references to them.
Clinic::Clinic(const QString& folder, std::unique_ptr<SerialDeviceList> devices,
               std::unique_ptr<SerialPort> port, ClinicSetup setup)
    : devices(std::move(devices)), port(std::move(port)),
      clock(setup.clock ? std::move(setup.clock) : std::make_unique<QtClock>()),
      pdf(setup.pdf ? std::move(setup.pdf) : std::make_unique<FakePdfRenderer>())
{
    window = std::make_unique<MainWindow>(*this->devices, *this->port, *clock,
                                          SettingsFile(folder + QStringLiteral("/Quorvex.INI")), messages);
    window->attachDocumentServices(*pdf, viewer, files);
    window->show();
    QString why;
    // Without a database in setup, an SQLite file is created in the folder.
    const DatabaseSettings database =
        setup.database ? *setup.database
                       : DatabaseSettings::sqliteFile(folder + QStringLiteral("/Quorvex.db"),
                                                      DatabaseSettings::OpenMode::CreateIfMissing);
    // A failed open is a non-fatal failure showing both the connect reason and the storage
    // message. ProgramWindows is still built, with a null module, so the test can go on.
    auto opened = DataModule::open(SqlDatabase::connect(database, &why));
    EXPECT_TRUE(opened) << why.toStdString() << (opened ? "" : storageMessage(opened).toStdString());
    windows = std::make_unique<ProgramWindows>(*window, opened ? std::move(opened.value()) : nullptr, &files);
    // The lambdas capture the clock pointer, not the Clinic. The clock outlives them because the
    // destructor resets windows before members declared earlier are destroyed.
    Clock* time = clock.get();
    // examStore() may be null, so it is checked before its clock is set.
    if (windows->examStore())
        windows->examStore()->setClock([time] { return time->now(); });
    windows->patientRegistry().setClock([time] { return time->now(); });
}

// The program windows go first, then the main window they were built over, both before the fakes
// and the clock they use.
Clinic::~Clinic()
{
    windows.reset();
    window.reset();
}

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(in<QPushButton>(w, name), Qt::LeftButton);
}

// selectAll then home(false) leaves the cursor at the start with nothing selected. Only an edit
// without an input mask is cleared; in a masked edit the typed keys fill the mask from the start.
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

// The 20 ms poll is started before trigger runs. trigger's click may open the modal and stay
// inside its event loop until the window closes, and the poll then fires from inside that loop.
bool handle(const char* name, const std::function<void(QWidget*)>& act, const std::function<void()>& trigger)
{
    bool done = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != QLatin1String(name) || !w->isVisible())
            return;
        poll.stop();
        // act runs inside the modal's event loop; done is set only after it returns.
        act(w);
        // Every window handled here closes at the end of its part of the work; one that stays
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
            const auto* status = w->findChild<QLabel*>(QStringLiteral("lblStatus"));
            ADD_FAILURE() << w->objectName().toStdString() << " opened instead of " << name << ": "
                          << (status ? status->text().toStdString() : std::string());
            w->close();
        }
    });
    if (trigger)
        trigger();
    // HasFailure covers the whole test, so a failure from act, or from earlier in the test, also
    // makes the result false.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWindowWaitMs)) << name << " did not open";
    return done && !::testing::Test::HasFailure();
}

void registerUser(QWidget* registry, const FakeMessageSink& messages, const QString& profile,
                  const QString& name, const QString& login, const QString& password)
{
    // Tab 1 is where cmdInclusao opens the registration window; tab 0 is selected again
    // afterwards.
    in<QTabWidget>(registry, "PageControl1")->setCurrentIndex(1);
    handle(
        "TFrmCadastroUsuario",
        [&](QWidget* w) {
            auto* combo = in<QComboBox>(w, "ComboBox1");
            // A disabled profile box keeps its own choice, and the check then requires that it
            // already shows profile.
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
            // Saving closes the window when it is accepted; otherwise the messages shown are
            // printed to explain why.
            EXPECT_FALSE(w->isVisible()) << messages.shown.join(QLatin1Char('|')).toStdString();
        },
        [&] { click(registry, "cmdInclusao"); });
    in<QTabWidget>(registry, "PageControl1")->setCurrentIndex(0);
}

void measureOneBeat(Clinic& c)
{
    click(c.window.get(), "SpeedButton9");
    // Fatal, so measureOneBeat stops when measurement mode did not turn on.
    ASSERT_TRUE(c.window->measurement().isOn()) << c.messages.shown.join(QLatin1Char('|')).toStdString();
    // Entering places the automatic marks; measuring by hand starts both pages again first.
    auto* pages = in<QTabWidget>(c.window.get(), "sPageControl1");
    pages->setCurrentIndex(1);
    click(c.window.get(), "sBitBtn1");
    pages->setCurrentIndex(0);
    click(c.window.get(), "sBitBtn1");
    in<QCheckBox>(c.window.get(), "CheckBox3")->setChecked(false);
    QWidget* overlay = c.main("measurementOverlay");
    auto* scroll = c.main<QScrollBar>("ScrollBar1");
    const auto clickSample = [&](int x) {
        // Scrolls so sample x sits 400 pixels into the view where the range allows. For example, x
        // 850 scrolls to 450 and clicks at 400, while x 390 stays at scroll 0. The overlay then
        // gets a move and a left-button release, with no press.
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
    // On the second page two more samples, 390 and 490, are clicked, and the status panel must
    // then report the ST level measured.
    clickSample(390);
    clickSample(490);
    EXPECT_EQ(c.main<QLabel>("sPanel39")->text(), QStringLiteral("Desnivel ST medido"));
    // SpeedButton8 ends measurement mode.
    click(c.window.get(), "SpeedButton8");
}

} // namespace quorvex::testing
