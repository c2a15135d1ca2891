/*
 * Drives the program's real windows end to end: login, patient registry, patient and user
 * registration, and exam export and import. ProgramRig builds a MainWindow over fakes and a new
 * SQLite file in a temporary folder, then wraps it in ProgramWindows. Modal windows are handled
 * through NextModal objects built with a callback before the step that opens them; the tests read
 * seen as the class name of the window handled. Many windows appear only after the fake clock
 * advances. The child, click and type helpers find widgets by object name. Results are read from
 * widgets, the fake message sink, the fake file chooser and SQL on the rig's database.
 */
#include "app/core/patientregistry.h"
#include "app/mainwindow.h"
#include "app/printbinding.h"
#include "app/programwindows.h"
#include "capture/leadsamples.h"
#include "fakes/fakeclock.h"
#include "fakes/fakedocumentviewer.h"
#include "fakes/fakefilechooser.h"
#include "fakes/fakemessagesink.h"
#include "fakes/fakepdfrenderer.h"
#include "fakes/fakeserialdevicelist.h"
#include "fakes/fakeserialport.h"
#include "fakes/recordingcanvas.h"
#include "platform/databasesettings.h"
#include "platform/qt/sqldatabase.h"
#include "report/reportpage.h"
#include "report/sampleexam.h"
#include "storage/datamodule.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "support/examfilesamples.h"
#include "support/loginwindow.h"
#include "storage/reportphrases.h"
#include "support/nextmodal.h"
#include "users/passwordhash.h"
#include "users/windows/loginwindow.h"
#include "users/windows/patientregistrationwindow.h"
#include "app/registry/patientregistrywindow.h"
#include "users/windows/userregistrationwindow.h"
#include "windows/measuredvalueswindow.h"
#include "windows/saveconfirmationwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorvex {
namespace {

// The program's windows over a database of their own, with fakes for the device, the clock, the
// messages and the file dialogs.
struct ProgramRig
{
    // `settings`: the settings files, given the rig's folder; by default one file in it.
    explicit ProgramRig(const std::function<SettingsFile(const QString& folder)>& settings = {})
    {
        // The settings factory runs while the arguments are evaluated, before MainWindow exists. A
        // test can therefore write a [Login] section into the files before the window reads them.
        // Without a factory the rig uses one settings file in its folder.
        window = std::make_unique<MainWindow>(
            devices, port, clock,
            settings ? settings(dir.path()) : SettingsFile(dir.filePath(QStringLiteral("Quorvex.INI"))),
            messages);
        // Gives the main window the fake PDF renderer, viewer and file chooser; tests later
        // inspect the chooser's offers and queue its answers through files.
        window->attachDocumentServices(pdf, viewer, files);
        window->show();
        QString why;
        // The database file sits beside the settings file and is created if missing. On failure,
        // why carries the reason into the expectation, and ProgramWindows is still built, with no
        // data module.
        auto opened = DataModule::open(
            SqlDatabase::connect(DatabaseSettings::sqliteFile(dir.filePath(QStringLiteral("Quorvex.db")),
                                                              DatabaseSettings::OpenMode::CreateIfMissing),
                                 &why));
        EXPECT_TRUE(opened) << why.toStdString();
        windows =
            std::make_unique<ProgramWindows>(*window, opened ? std::move(opened.value()) : nullptr, &files);
    }
    // Reaches the database through ProgramWindows' data module, so direct SQL here sees the same
    // data the windows show.
    Database& db() { return windows->dataModule()->database(); }
    // Writes a user row straight into the table, with the password stored as PasswordHash::hash in
    // Latin-1 text, the form login checks against. Every user gets the same CRM, which the
    // registry test reads back. ASSERT_TRUE inside this void helper ends only the helper on
    // failure, not the calling test.
    void addUser(const QString& name, const QString& profile, const QString& login, const QString& password)
    {
        ASSERT_TRUE(
            db().exec(QStringLiteral("INSERT INTO \"Usuarios\" (\"Nome\", \"Perfil\", \"Login\", \"Senha\", "
                                     "\"CRM\") VALUES (?, ?, ?, ?, ?)"),
                      {name, profile, login, QString::fromLatin1(PasswordHash::hash(password)),
                       QStringLiteral("CRM-1")})
                .ok);
    }
    // Only name and sex are filled; every other patient column is left to the table's defaults.
    void addPatient(const QString& name)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO \"Cadastro\" (\"Nome\", \"Sexo\") VALUES (?, ?)"),
                              {name, QStringLiteral("Fem.")})
                        .ok);
    }
    // An exam of the patient with a recording, filed as an exam file would be.
    void addExam(const QString& patient, const QString& number)
    {
        // Works on the main window's exam in place. Fields a caller set before calling, such as
        // report text, reporting physician and report date and time, are stored along with the
        // ones set here.
        ExamData& e = window->exam();
        e.Nome = patient;
        e.Exame = number;
        e.DataColeta = QStringLiteral("04/03/2024");
        e.HoraColeta = QStringLiteral("09:15:42");
        // The collection stamp copies the collection time, so the stored exam's times agree.
        e.CarimboColeta = e.HoraColeta;
        e.Ganho = 1;
        e.Idade = QStringLiteral("40");
        e.Peso = QStringLiteral("70");
        e.Altura = QStringLiteral("170");
        // Fills the capture with the sample ECG, so the filed exam carries a recording.
        testing::recordSampleEcg(window->session().capture().samplesForTesting());
        windows->examStore()->showExamData();
        const FilingResult filed = windows->examStore()->importExam();
        // Anything other than Stored fails the helper, with storageMessage explaining the outcome.
        ASSERT_TRUE(filed && filed.value() == ExamFiling::Stored) << storageMessage(filed).toStdString();
        // Resets the exam and the message list, so later steps start from an empty exam and count
        // only their own messages. Caller-set report fields are cleared too, after being stored.
        e = ExamData();
        messages.shown.clear();
    }
    // The menu texts show who is logged in and which patient is open; findChild returns null if
    // the action is missing.
    QString userMenu() const { return window->findChild<QAction*>(QStringLiteral("NUsuario"))->text(); }
    QString patientMenu() const { return window->findChild<QAction*>(QStringLiteral("NPaciente"))->text(); }

    // Declared first so it is destroyed last, after the window and database that keep files in it.
    QTemporaryDir dir;
    FakeSerialDeviceList devices;
    FakeSerialPort port;
    FakeClock clock;
    FakeMessageSink messages;
    FakePdfRenderer pdf;
    FakeDocumentViewer viewer;
    FakeFileChooser files;
    // The two window owners come after the fakes, so they are destroyed before the fakes they were
    // handed; windows goes before window.
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ProgramWindows> windows;
};

using testing::NextModal;

// A missing widget records a failure naming it and yields null. click and type then skip their
// action; other callers use the result directly.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A real mouse click, so it goes through the same event path a user's click takes.
void click(QWidget* w, const char* name)
{
    if (auto* b = child<QPushButton>(w, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Clears the field, then sends keys one by one, so masks, maximum lengths and validators act as
// they would for a user.
void type(QWidget* w, const char* name, const QString& text)
{
    if (auto* e = child<QLineEdit>(w, name)) {
        e->clear();
        QTest::keyClicks(e, text);
    }
}

// The built-in first-access password, put together so that this file does not hold it whole.
QString firstAccessPassword()
{
    // Every test that uses the built-in password calls this, so its value is assembled in one
    // place.
    return QStringLiteral("0") + QString::number(493);
}

TEST(UserWindows, TheProgramGoesFromLoginToTheRegistryAndBackThenEnds)
{
    ProgramRig rig;
    // The login opens on a timer. The callback is installed first, and the 1000 ms advance lets
    // the window appear and be handled. The hint is visible because no user exists yet.
    NextModal login([](QWidget* w) {
        EXPECT_TRUE(child<QLabel>(w, "Label1")->isVisible());
        type(w, "txtLogin", QStringLiteral("admin"));
        type(w, "txtSenha", firstAccessPassword());
        click(w, "cmdLogin");
    });
    rig.clock.advance(1000);
    EXPECT_EQ(login.seen, QStringLiteral("TFrmLogin"));
    // The built-in first-access login shows as the Admin user.
    EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário: Admin"));
    EXPECT_TRUE(rig.messages.shown.isEmpty()) << rig.messages.shown.join(QLatin1Char('\n')).toStdString();

    // The registry follows the login on its own, 100 ms later. An admin sees the users tab and may
    // delete exams.
    NextModal registry([&rig](QWidget* w) {
        auto* tabs = child<QTabWidget>(w, "PageControl1");
        EXPECT_TRUE(tabs->isTabVisible(1));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Cadastro de Usuários"));
        EXPECT_TRUE(child<QPushButton>(w, "cmdExcluiExame")->isEnabled());
        // The measured values and a notice of the last exam are still open at the logout.
        child<QPushButton>(rig.window.get(), "BitBtn1")->click();
        rig.windows->saveConfirmation().show();
        EXPECT_TRUE(rig.windows->tableWindow().isVisible());
        // Cancel in the registry logs out, and the logout closes the windows opened above.
        click(w, "cmdCancela");
    });
    rig.clock.advance(100);
    EXPECT_EQ(registry.seen, QStringLiteral("TFrmPaciente"));
    // After logout the menu shows the login prompt.
    EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário : Login"));
    EXPECT_FALSE(rig.window->loginState().loggedIn);
    // Logging out closes the windows that show a patient's data.
    EXPECT_FALSE(rig.windows->tableWindow().isVisible());
    EXPECT_FALSE(rig.windows->saveConfirmation().isVisible());

    // Logout leads back to the login window, where sBitBtn1 quits. The main window stays visible
    // until one more 1000 ms advance.
    NextModal again([](QWidget* w) { click(w, "sBitBtn1"); });
    rig.clock.advance(1000);
    EXPECT_EQ(again.seen, QStringLiteral("TFrmLogin"));
    EXPECT_TRUE(rig.window->isVisible());
    rig.clock.advance(1000);
    EXPECT_FALSE(rig.window->isVisible());
}

// Leaving the program closes every window: the measured-values table left open would keep the
// program running, showing a patient's values alone on the screen.
TEST(UserWindows, LeavingTheRegistryOrClosingTheLoginEndsTheProgram)
{
    // Each way out runs on a fresh rig: closing the login window directly, or logging in and
    // leaving the registry through sBitBtn3.
    for (const bool fromRegistry : {false, true}) {
        ProgramRig rig;
        // Opens the measured-values table first, as the window that must not outlive the program.
        child<QPushButton>(rig.window.get(), "BitBtn1")->click();
        ASSERT_TRUE(rig.windows->tableWindow().isVisible());
        NextModal login([fromRegistry](QWidget* w) {
            if (!fromRegistry) {
                static_cast<QDialog*>(w)->close();
                return;
            }
            type(w, "txtLogin", QStringLiteral("ADMIN"));
            type(w, "txtSenha", firstAccessPassword());
            // Enter in the password field submits. The upper-case login name is accepted, since
            // the registry follows.
            QTest::keyClick(child<QLineEdit>(w, "txtSenha"), Qt::Key_Return);
        });
        rig.clock.advance(1000);
        if (fromRegistry) {
            NextModal registry([](QWidget* w) { click(w, "sBitBtn3"); });
            rig.clock.advance(100);
            EXPECT_EQ(registry.seen, QStringLiteral("TFrmPaciente"));
        }
        // After the last advance, every top-level widget must be hidden, not only the main window.
        rig.clock.advance(1000);
        EXPECT_FALSE(rig.window->isVisible()) << fromRegistry;
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString() << " " << fromRegistry;
    }
}

TEST(UserWindows, TheLoginWindowShowsItsHintOnlyWhileNoUserExistsAndTellsWhatFailed)
{
    ProgramRig rig;
    // Shown directly, without the startup timer, so no NextModal is needed.
    LoginWindow& login = rig.windows->login();
    login.show();
    // With no users in the table, the hint tells the first-access credentials.
    EXPECT_TRUE(child<QLabel>(&login, "Label1")->isVisible());
    EXPECT_EQ(child<QLabel>(&login, "Label1")->text(), QStringLiteral("Login:admin /Senha:") +
                                                           firstAccessPassword() +
                                                           QStringLiteral(" para primeiro acesso."));
    // The login window takes the main window's geometry.
    EXPECT_EQ(login.geometry(), rig.window->geometry());
    login.hide();

    // A password as long as the user window lets it be (12 characters) is typed whole here.
    rig.addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo-1234"));
    // Once a user exists, the hint is hidden.
    login.show();
    EXPECT_FALSE(child<QLabel>(&login, "Label1")->isVisible());
    auto* password = child<QLineEdit>(&login, "txtSenha");
    // The maximum length is 12, and the chosen password is exactly 12 characters, so it must
    // arrive uncut.
    EXPECT_EQ(password->maxLength(), 12);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    // Enter in the login goes to the password; Enter there tries.
    QTest::keyClicks(child<QLineEdit>(&login, "txtLogin"), QStringLiteral("ana.lima"));
    QTest::keyClick(child<QLineEdit>(&login, "txtLogin"), Qt::Key_Return);
    EXPECT_EQ(login.focusWidget(), password);
    QTest::keyClicks(password, QStringLiteral("errada"));
    QTest::keyClick(password, Qt::Key_Return);
    // A wrong password shows one message, keeps the window open and sets no profile.
    EXPECT_EQ(rig.messages.shown, QStringList{QStringLiteral("Senha incorreta")});
    EXPECT_TRUE(login.isVisible());
    EXPECT_EQ(rig.window->loginState().profileLevel, ProfileLevel::None);

    password->clear();
    QTest::keyClicks(password, QStringLiteral("segredo-1234"));
    click(&login, "cmdLogin");
    EXPECT_FALSE(login.isVisible());
    // A successful login hides the window and empties the password field.
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_EQ(rig.window->loginState().profileLevel, ProfileLevel::Medico);
    // txtTipo shows the profile of the user now logged in.
    EXPECT_EQ(child<QLineEdit>(&login, "txtTipo")->text(), QStringLiteral("Médico"));
    EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário: Dra. Ana"));
    // The registry signs with the user; a physician sees no users tab and may not delete exams.
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    // The physician and CRM fields come from the logged-in user's row; the CRM is the one addUser
    // gave every user.
    EXPECT_EQ(child<QLineEdit>(&registry, "txtMedico")->text(), QStringLiteral("Dra. Ana"));
    EXPECT_EQ(child<QLineEdit>(&registry, "txtCRM")->text(), QStringLiteral("CRM-1"));
    EXPECT_FALSE(child<QTabWidget>(&registry, "PageControl1")->isTabVisible(1));
    EXPECT_FALSE(child<QPushButton>(&registry, "cmdExcluiExame")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&registry, "cmdAlteraExame")->isEnabled());
}

TEST(UserWindows, RepeatedWrongPasswordsMakeTheNextTryWaitAndTheWindowSaysHowLong)
{
    ProgramRig rig;
    rig.addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo-1234"));
    NextModal login([&rig](QWidget* w) {
        // Five wrong tries. The fourth message is still the plain one, and the fifth adds the 2 s
        // wait.
        for (int i = 0; i < 5; ++i)
            testing::logInThrough(w, QStringLiteral("ana.lima"), QStringLiteral("errada"));
        EXPECT_EQ(rig.messages.shown.value(3), QStringLiteral("Senha incorreta"));
        EXPECT_EQ(rig.messages.shown.value(4),
                  QStringLiteral("Senha incorreta\nMuitas tentativas: aguarde 2 s antes de tentar de novo."));
        // During the wait, even the right password is refused with its own message, and the window
        // stays open.
        testing::logInThrough(w, QStringLiteral("ana.lima"), QStringLiteral("segredo-1234"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(rig.messages.shown.value(5),
                  QStringLiteral("Muitas tentativas com senha incorreta para este "
                                 "login: aguarde 2 s e tente de novo."));
        // Advancing the fake clock by the 2000 ms the message named ends the wait; the next right
        // try closes the window.
        rig.clock.advance(2000);
        testing::logInThrough(w, QStringLiteral("ana.lima"), QStringLiteral("segredo-1234"));
        EXPECT_FALSE(w->isVisible());
    });
    rig.clock.advance(1000);
    EXPECT_EQ(login.seen, QStringLiteral("TFrmLogin"));
    // Six messages in all: five for the wrong tries and one for the refused right try. The
    // successful login adds none.
    EXPECT_EQ(rig.messages.shown.size(), 6);
    EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário: Dra. Ana"));
}

// An operating-system user who writes his own hash into his own settings file does not become
// the maintenance login; the administrator's file does.
TEST(UserWindows, TheMaintenanceLoginOpensOnlyWithThePasswordTheAdministratorSet)
{
    // The maintenance password is stored as its hash, quoted, under the Manutencao key of the
    // [Login] section.
    const QByteArray hash = PasswordHash::hash(QStringLiteral("manut-1234"));
    const QByteArray loginSection = "[Login]\nManutencao=\"" + hash + "\"\n";
    // Builds a settings factory for a two-file SettingsFile under the rig's folder. It writes the
    // section into either the program-wide file or the per-user file, creating that file's folder
    // first.
    const auto filesWith = [&loginSection](const char* which) {
        return [&loginSection, which](const QString& folder) {
            const SettingsFile files(folder + QStringLiteral("/program/Quorvex.INI"),
                                     folder + QStringLiteral("/home/Quorvex.INI"));
            const QString path =
                QLatin1String(which) == QLatin1String("program") ? files.programFile() : files.userFile();
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(loginSection);
            return files;
        };
    };
    // Three placements of the section: none, the user file and the program file. Only the program
    // file enables the maintenance login.
    const struct
    {
        const char* where;
        bool opens;
    } cases[] = {{"nowhere", false}, {"user", false}, {"program", true}};
    for (const auto& c : cases) {
        // For nowhere an empty function is passed, so the rig falls back to its single default
        // settings file.
        ProgramRig rig(QLatin1String(c.where) == QLatin1String("nowhere")
                           ? std::function<SettingsFile(const QString&)>()
                           : filesWith(c.where));
        rig.addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                    QStringLiteral("segredo-1234"));
        LoginWindow& login = rig.windows->login();
        login.show();
        // Master is the maintenance login name; success shows as the login window closing.
        testing::logInThrough(&login, QStringLiteral("Master"), QStringLiteral("manut-1234"));
        EXPECT_EQ(!login.isVisible(), c.opens) << c.where;
        if (c.opens) {
            EXPECT_EQ(rig.window->loginState().profileLevel, ProfileLevel::Maintenance);
            EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário: Master"));
            EXPECT_TRUE(rig.messages.shown.isEmpty())
                << rig.messages.shown.join(QLatin1Char('|')).toStdString();
        } else {
            // Nor does the password earlier versions built into every installation open it.
            testing::logInThrough(&login, QStringLiteral("Master"),
                                  QStringLiteral("m#q") + QString::number(9146));
            // Both refused tries give the same disabled-login message, so the list holds it twice
            // and no wrong-password message.
            EXPECT_FALSE(rig.window->loginState().loggedIn) << c.where;
            const QString off =
                QStringLiteral("Login de manutenção desativado: o administrador não definiu sua senha.");
            EXPECT_EQ(rig.messages.shown, QStringList({off, off})) << c.where;
        }
    }
}

TEST(UserWindows, AFirstAccessPasswordTheAdministratorSetHidesTheHintThatTellsTheBuiltInOne)
{
    // Writes a PrimeiroAcesso hash into the program file. Once it is set, the built-in password
    // gets the ordinary wrong-password message, and the set password logs in as Admin.
    ProgramRig rig([](const QString& folder) {
        const SettingsFile files(folder + QStringLiteral("/Quorvex.INI"));
        QFile f(files.programFile());
        if (f.open(QIODevice::WriteOnly))
            f.write("[Login]\nPrimeiroAcesso=\"" + PasswordHash::hash(QStringLiteral("primeira")) + "\"\n");
        return files;
    });
    LoginWindow& login = rig.windows->login();
    login.show();
    EXPECT_FALSE(child<QLabel>(&login, "Label1")->isVisible());
    testing::logInThrough(&login, QStringLiteral("admin"), firstAccessPassword());
    EXPECT_EQ(rig.messages.shown, QStringList{QStringLiteral("Senha incorreta")});
    testing::logInThrough(&login, QStringLiteral("admin"), QStringLiteral("primeira"));
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(rig.window->loginState().profileLevel, ProfileLevel::Admin);
}

TEST(UserWindows, TheRegistrySearchesAtEachKeyPressWithTheTextBeforeTheKey)
{
    ProgramRig rig;
    // Five patients. The grid is ordered by name, so the first alphabetically is both row 0 and
    // current.
    for (const char* name : {"Maria Souza", "Marcos Lima", "Mario Prado", "Ana Costa", "Zilda Moura"})
        rig.addPatient(QString::fromUtf8(name));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    auto* grid = child<QTableView>(&registry, "DBGrid2");
    const auto shown = [grid] { return grid->currentIndex().data().toString(); };
    EXPECT_EQ(shown(), QStringLiteral("Ana Costa"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Ana Costa"));

    auto* search = child<QLineEdit>(&registry, "txtNome");
    // "M": the box was empty; "Ma": "M"; "Mar": "Ma"; "Mari": "Mar" -> Marcos; one more key: "Mari".
    const struct
    {
        char key;
        const char* current;
    } keys[] = {{'M', "Ana Costa"},   {'a', "Marcos Lima"}, {'r', "Marcos Lima"}, {'i', "Marcos Lima"},
                {'o', "Maria Souza"}, {'x', "Mario Prado"}, {'y', "Mario Prado"}};
    // The trace continues past the existing comment: 'x' searches "Mario" and finds that patient.
    // 'y' searches "Mariox", which matches no name, and the current patient stays where 'x' left
    // it. Both the registry and the grid cursor are checked.
    for (const auto& k : keys) {
        QTest::keyClick(search, k.key);
        EXPECT_EQ(rig.windows->patientRegistry().currentPatientName(), QString::fromUtf8(k.current)) << k.key;
        EXPECT_EQ(shown(), QString::fromUtf8(k.current)) << k.key;
    }
    // The box keeps every key typed, even though each search lags one key behind.
    EXPECT_EQ(search->text(), QStringLiteral("Marioxy"));

    // A click on a patient puts his name in the box.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    EXPECT_EQ(search->text(), QStringLiteral("Ana Costa"));
    EXPECT_EQ(rig.windows->patientRegistry().currentPatientName(), QStringLiteral("Ana Costa"));
}

TEST(UserWindows, APatientIsRegisteredThroughItsWindowWithTheChecksAndTheMask)
{
    ProgramRig rig;
    rig.addUser(QStringLiteral("Dr. Chefe"), QStringLiteral("Master"), QStringLiteral("chefe"),
                QStringLiteral("chefe123"));
    LoginWindow& login = rig.windows->login();
    login.show();
    type(&login, "txtLogin", QStringLiteral("chefe"));
    type(&login, "txtSenha", QStringLiteral("chefe123"));
    click(&login, "cmdLogin");
    // ASSERT stops the test here if the Master login failed, since everything after depends on it.
    ASSERT_EQ(rig.window->loginState().profileLevel, ProfileLevel::Master);

    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    // Registration is modal, so its checks run in this callback. It is installed before
    // cmdIncluiPaciente is clicked, and it runs before that click returns.
    NextModal registration([&rig](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro do Paciente"));
        EXPECT_EQ(child<QPushButton>(w, "cmdSalva")->text(), QStringLiteral("Salvar Inclusão"));
        EXPECT_TRUE(child<QCheckBox>(w, "chbObrigatorio1")->isVisible());
        EXPECT_EQ(child<QCheckBox>(w, "chbObrigatorio2")->text(), QStringLiteral("CPF Obrigatório"));
        // While the window is open, the patient menu shows the new-patient prompt.
        EXPECT_EQ(rig.patientMenu(),
                  QStringLiteral("    Paciente  :  Novo paciente ,favor preencher dados."));
        auto* cpf = child<QLineEdit>(w, "txtCPF");
        // An empty CPF mask shows its dots and dash with blanks in place of digits.
        EXPECT_EQ(cpf->displayText(), QStringLiteral("   .   .   -  "));
        // Letters and punctuation never reach the mask.
        cpf->setFocus();
        // The cursor moves to the start of the mask so the digits fill it from the first position.
        cpf->home(false);
        QTest::keyClicks(cpf, QStringLiteral("1a2/3.45x678909"));
        // Of the 15 characters typed, only the 11 digits land; the mask supplies the dots and the
        // dash.
        EXPECT_EQ(cpf->displayText(), QStringLiteral("123.456.789-09"));

        // A three-letter name is refused with the name message, and focus returns to the name
        // field.
        type(w, "txtNome", QStringLiteral("Ana"));
        click(w, "cmdSalva");
        EXPECT_EQ(rig.messages.shown.value(0), QStringLiteral("Favor digitar o Nome do paciente"));
        EXPECT_EQ(w->focusWidget(), child<QLineEdit>(w, "txtNome"));
        EXPECT_TRUE(w->isVisible());

        type(w, "txtNome", QStringLiteral("Ana Costa"));
        type(w, "txtEndereco", QStringLiteral("Rua A, 1"));
        click(w, "cmdSalva");
        // With the name accepted, the next check is the date of birth, and focus moves to its
        // field.
        EXPECT_EQ(rig.messages.shown.value(1),
                  QStringLiteral("Favor digitar data de nascimento do paciente"));
        EXPECT_EQ(w->focusWidget(), child<QLineEdit>(w, "txtNascimento"));
        // The date of birth is no longer mandatory; the settings keep the switch.
        child<QCheckBox>(w, "chbObrigatorio3")->click();
        // Sex is given as edit text of the combo box.
        child<QComboBox>(w, "cboSexo")->setEditText(QStringLiteral("Fem."));
        click(w, "cmdSalva");
        EXPECT_FALSE(w->isVisible()) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    });
    click(&registry, "cmdIncluiPaciente");
    EXPECT_EQ(registration.seen, QStringLiteral("TFrmCadastroPaciente"));
    const SqlResult row =
        rig.db().exec(QStringLiteral("SELECT \"Nome\", \"CPF\", \"Nascimento\" FROM \"Cadastro\""));
    ASSERT_TRUE(row.ok && row.rows.size() == 1);
    EXPECT_EQ(row.rows.first().value(0).toString(), QStringLiteral("Ana Costa"));
    EXPECT_EQ(row.rows.first().value(1).toString(), QStringLiteral("123.456.789-09"));
    // The date of birth was left blank and no longer required, so it is stored as NULL.
    EXPECT_TRUE(row.rows.first().value(2).isNull());
    EXPECT_EQ(child<QTableView>(&registry, "DBGrid2")->currentIndex().data().toString(),
              QStringLiteral("Ana Costa"));
    // Unticking chbObrigatorio3 reached the settings: the third mandatory flag is now false, and
    // the others are true.
    EXPECT_EQ(rig.window->settings().mandatoryFields, (std::array<bool, 4>{true, true, false, true}));
}

TEST(UserWindows, TheFirstUserIsRegisteredAsMasterAndNoPasswordStaysInTheWindow)
{
    ProgramRig rig;
    LoginWindow& login = rig.windows->login();
    login.show();
    type(&login, "txtLogin", QStringLiteral("admin"));
    type(&login, "txtSenha", firstAccessPassword());
    click(&login, "cmdLogin");
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    auto* tabs = child<QTabWidget>(&registry, "PageControl1");
    // Tab 1 is the users tab, visible to the admin login.
    tabs->setCurrentIndex(1);

    // With no users yet, the first one must be Master: the profile combo shows Master and is
    // disabled.
    NextModal first([&rig](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Cadastro de Usuario"));
        auto* profile = child<QComboBox>(w, "ComboBox1");
        EXPECT_EQ(profile->currentText(), QStringLiteral("Master"));
        EXPECT_FALSE(profile->isEnabled());
        EXPECT_EQ(child<QPushButton>(w, "sBitBtn1")->text(), QStringLiteral("Confirma Inclusão"));
        type(w, "Edit1", QStringLiteral("Dr. Chefe"));
        // A CRM takes no more than an exam's reporting physician's CRM holds, or the physician's
        // reports could never be saved.
        type(w, "Edit5", QStringLiteral("CRM-SP-1234567"));
        // The CRM field keeps only its first 10 characters.
        EXPECT_EQ(child<QLineEdit>(w, "Edit5")->text(), QStringLiteral("CRM-SP-123"));
        type(w, "Edit5", QStringLiteral("CRM-77"));
        type(w, "Edit7", QStringLiteral("chefe"));
        type(w, "Edit8", QStringLiteral("chefe123"));
        // A mismatched confirmation gives a message, returns focus to the first password field and
        // keeps the window open.
        type(w, "Edit9", QStringLiteral("chefe124"));
        click(w, "sBitBtn1");
        EXPECT_EQ(rig.messages.shown.value(0), QStringLiteral("Senhas diferentes favor digitar novamente"));
        EXPECT_EQ(w->focusWidget(), child<QLineEdit>(w, "Edit8"));
        type(w, "Edit9", QStringLiteral("chefe123"));
        click(w, "sBitBtn1");
        EXPECT_FALSE(w->isVisible());
    });
    click(&registry, "cmdInclusao");
    EXPECT_EQ(first.seen, QStringLiteral("TFrmCadastroUsuario"));
    // Saving the first user also logs that user in as Master, replacing the first-access session.
    EXPECT_EQ(rig.window->loginState().profileLevel, ProfileLevel::Master);
    EXPECT_EQ(rig.userMenu(), QStringLiteral("Usuário: Dr. Chefe"));
    EXPECT_EQ(child<QLineEdit>(&registry, "txtMedico")->text(), QStringLiteral("Dr. Chefe"));
    EXPECT_EQ(child<QTableView>(&registry, "DBGrid3")->model()->rowCount(), 1);
    // The stored password is a hash that verify accepts for the typed text.
    const SqlResult stored = rig.db().exec(QStringLiteral("SELECT \"Senha\" FROM \"Usuarios\""));
    ASSERT_TRUE(stored.ok && stored.rows.size() == 1);
    EXPECT_TRUE(
        PasswordHash::verify(stored.rows.first().value(0).toString().toLatin1(), QStringLiteral("chefe123")));

    // The window is opened again to change the user: the passwords typed before are gone.
    UserRegistrationWindow& users = rig.windows->userRegistrationWindow();
    // Before reopening, both password fields are already empty.
    EXPECT_TRUE(child<QLineEdit>(&users, "Edit8")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>(&users, "Edit9")->text().isEmpty());
    NextModal change([](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Dr. Chefe"));
        EXPECT_TRUE(child<QLineEdit>(w, "Edit8")->text().isEmpty());
        // sBitBtn2 leaves the window without a change being checked.
        click(w, "sBitBtn2");
    });
    click(&registry, "cmdAlteracao");
    EXPECT_EQ(change.seen, QStringLiteral("TFrmCadastroUsuario"));
}

// "Alterar Usuário" and "Excluir Usuário" work on the user chosen in the grid; afterwards the grid
// shows the user just changed, or its first user after a deletion.
TEST(UserWindows, TheUsersGridShowsTheUserJustChangedAndItsFirstUserAfterADeletion)
{
    ProgramRig rig;
    rig.addUser(QStringLiteral("Dr. Chefe"), QStringLiteral("Master"), QStringLiteral("chefe"),
                QStringLiteral("chefe123"));
    rig.addUser(QStringLiteral("Dra. Ana"), QStringLiteral("Médico"), QStringLiteral("ana.lima"),
                QStringLiteral("segredo1"));
    rig.addUser(QStringLiteral("Bruno"), QStringLiteral("Operador"), QStringLiteral("bruno.op"),
                QStringLiteral("bruno123"));
    LoginWindow& login = rig.windows->login();
    login.show();
    type(&login, "txtLogin", QStringLiteral("chefe"));
    type(&login, "txtSenha", QStringLiteral("chefe123"));
    click(&login, "cmdLogin");
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    child<QTabWidget>(&registry, "PageControl1")->setCurrentIndex(1);
    auto* grid = child<QTableView>(&registry, "DBGrid3");
    const auto current = [grid] { return grid->currentIndex().siblingAtColumn(0).data().toString(); };
    // Three users ordered by name, with the operator in row 0 and the physician in row 2, since
    // '.' sorts before 'a'.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Bruno"));

    // Choosing row 2 fills sEdit1 with that user's name, the user the change dialog opens on.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(child<QLineEdit>(&registry, "sEdit1")->text(), QStringLiteral("Dra. Ana"));
    NextModal change([](QWidget* w) {
        EXPECT_EQ(child<QPushButton>(w, "sBitBtn1")->text(), QStringLiteral("Confirma Alteração"));
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Dra. Ana"));
        type(w, "Edit1", QStringLiteral("Ana Lima"));
        type(w, "Edit8", QStringLiteral("segredo9"));
        type(w, "Edit9", QStringLiteral("segredo9"));
        click(w, "sBitBtn1");
        EXPECT_FALSE(w->isVisible());
    });
    click(&registry, "cmdAlteracao");
    EXPECT_EQ(change.seen, QStringLiteral("TFrmCadastroUsuario"));
    EXPECT_TRUE(rig.messages.shown.isEmpty()) << rig.messages.shown.join(QLatin1Char('\n')).toStdString();
    // After the rename, the changed user is current and, by sort order, now in row 0.
    EXPECT_EQ(current(), QStringLiteral("Ana Lima"));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("Ana Lima"));

    // Row 1 is now the operator. The deletion dialog is the same user window, with sBitBtn1
    // confirming.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    EXPECT_EQ(child<QLineEdit>(&registry, "sEdit1")->text(), QStringLiteral("Bruno"));
    NextModal deletion([](QWidget* w) {
        EXPECT_EQ(child<QLineEdit>(w, "Edit1")->text(), QStringLiteral("Bruno"));
        click(w, "sBitBtn1");
        EXPECT_FALSE(w->isVisible());
    });
    click(&registry, "cmdExcluir");
    EXPECT_EQ(deletion.seen, QStringLiteral("TFrmCadastroUsuario"));
    // Two users remain, and the grid moves to its first row, which is the renamed user.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(current(), QStringLiteral("Ana Lima"));
    // The deletion is checked in the database as well, ordered by name.
    const SqlResult left =
        rig.db().exec(QStringLiteral("SELECT \"Nome\" FROM \"Usuarios\" ORDER BY \"Nome\""));
    ASSERT_TRUE(left.ok);
    ASSERT_EQ(left.rows.size(), 2);
    EXPECT_EQ(left.rows[0].value(0).toString(), QStringLiteral("Ana Lima"));
    EXPECT_EQ(left.rows[1].value(0).toString(), QStringLiteral("Dr. Chefe"));
}

// "Exportar exame" beside "Exportar dados": the selected exam is restored, then the save dialog
// offers the standard formats under the reports' name rule.
TEST(UserWindows, TheRegistryExportsTheSelectedExamInAStandardFormat)
{
    ProgramRig rig;
    rig.addUser(QStringLiteral("Dr. Chefe"), QStringLiteral("Master"), QStringLiteral("chefe"),
                QStringLiteral("chefe123"));
    // The slash in the patient name must not reach the suggested file name.
    rig.addExam(QStringLiteral("Maria/Souza"), QStringLiteral("202400007"));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    click(&registry, "cmdExportaExame");
    ASSERT_EQ(rig.files.offers.size(), 1u) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    const FakeFileChooser::Offer& offer = rig.files.offers[0];
    EXPECT_EQ(offer.caption, QStringLiteral("Exportar exame"));
    // The suggested name is the exam number, then the patient name with the slash turned into an
    // underscore, then .dcm.
    EXPECT_EQ(QFileInfo(offer.suggestedPath).fileName(), QStringLiteral("202400007Maria_Souza.dcm"));
    EXPECT_EQ(offer.types.size(), 4u);
    // The selected exam has been restored into the main window before the dialog opens.
    EXPECT_EQ(rig.window->exam().Exame.text(), QStringLiteral("202400007"));
    EXPECT_TRUE(rig.messages.shown.isEmpty()) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
}

// "Exportar dados" writes the selected exam to the exam file the user chooses; "Importar dados" opens
// the dialog that reads one.
TEST(UserWindows, TheRegistryWritesAndReadsExamFiles)
{
    ProgramRig rig;
    rig.addExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    const QString path = rig.dir.filePath(QStringLiteral("exame.crv"));
    // The fake chooser answers the next dialog with this path; sBitBtn1 is the data export.
    rig.files.answer(path);
    click(&registry, "sBitBtn1");
    ASSERT_EQ(rig.files.offers.size(), 1u) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.files.offers[0].caption, QStringLiteral("Salvar"));
    EXPECT_TRUE(QFileInfo::exists(path));

    // sBitBtn2 opens the chooser in open mode, under its own caption.
    click(&registry, "sBitBtn2");
    ASSERT_EQ(rig.files.offers.size(), 2u);
    EXPECT_TRUE(rig.files.offers[1].open);
    EXPECT_EQ(rig.files.offers[1].caption, QStringLiteral("Abre arquivos salvos"));
}

// "Visualizar  Exame" shows the report with the phrases it was written with ticked, as they were
// when the physician wrote it.
TEST(UserWindows, ViewingAnExamShowsThePhrasesOfItsReportTicked)
{
    ProgramRig rig;
    const QStringList& phrases = ReportPhrases::all();
    ExamData& e = rig.window->exam();
    // The report is two stock phrases, index 182 then 12, each ending in CRLF.
    e.Laudo = phrases[182] + QStringLiteral("\r\n") + phrases[12] + QStringLiteral("\r\n");
    e.MedLaudo = QStringLiteral("Dra. Lia");
    rig.addExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    click(&registry, "cmdVisualizaExame");
    std::vector<int> ticked;
    bool listEnabled = true;
    NextModal patientWindow([&](QWidget* w) {
        auto* list = child<QListWidget>(w, "sCheckListBox1");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                ticked.push_back(i);
        listEnabled = list->isEnabled();
        w->close();
    });
    rig.clock.advance(100);
    EXPECT_EQ(patientWindow.seen, QStringLiteral("TForm2"));
    // Ticked indices are collected in list order, 12 before 182, whatever their order in the
    // report.
    EXPECT_EQ(ticked, (std::vector<int>{12, 182}));
    EXPECT_FALSE(listEnabled); // shown, not changed
}

// An exam recorded at 09:15:42 and reported at 09:30:05 prints, exports and travels with those
// times: the database keeps the seconds, and filing an exam file keeps the report's time.
TEST(UserWindows, AStoredExamKeepsItsTimesOnThePageInItsExportsAndWhenImported)
{
    ProgramRig rig;
    ExamData& e = rig.window->exam();
    e.Laudo = QStringLiteral("Ritmo sinusal.\r\nEixo normal.");
    e.MedLaudo = QStringLiteral("Dra. Lia");
    e.DataLaudo = QStringLiteral("04/03/2024");
    e.HoraLaudo = QStringLiteral("09:30:05");
    rig.addExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();

    // "Impressão": the page prints both times whole.
    registry.show();
    click(&registry, "cmdImpressao");
    // Print mode is entered on a timer, so the clock is advanced before checking it.
    rig.clock.advance(500);
    ASSERT_TRUE(rig.window->printMode()) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    RecordingCanvas page;
    // The page is composed onto a recording canvas from the print request, so its texts can be
    // read back.
    composeReportPage(page, rig.window->printing().reportRequest());
    QStringList printed;
    for (const RecordingCanvas::Primitive& p : page.of(RecordingCanvas::Kind::PageText))
        printed << p.text;
    EXPECT_TRUE(printed.contains(QStringLiteral("Hora   : 09:15:42"))) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("09:30:05"))) << printed.join('|').toStdString();
    click(rig.window.get(), "sBitBtn3");

    // "Exportar exame": the archive files the study at the time it was recorded.
    registry.show();
    const QString dicom = rig.dir.filePath(QStringLiteral("exame.dcm"));
    rig.files.answers.push_back(ChosenFile{dicom, 0});
    click(&registry, "cmdExportaExame");
    QFile dicomFile(dicom);
    ASSERT_TRUE(dicomFile.open(QIODevice::ReadOnly))
        << rig.messages.shown.join(QLatin1Char('|')).toStdString();
    // The DICOM file holds the recording time as HHMMSS digits.
    EXPECT_TRUE(dicomFile.readAll().contains("091542"));

    // "Exportar dados", then the file filed in another clinic: the times as they were.
    const QString examFile = rig.dir.filePath(QStringLiteral("exame.crv"));
    rig.files.answer(examFile);
    click(&registry, "sBitBtn1");
    ExamData written;
    PointTable points;
    LeadSamples samples;
    // The exported file is read back directly with readExamFile, apart from any window.
    ASSERT_TRUE(readExamFile(examFile, written, points, samples));
    EXPECT_EQ(written.HoraColeta.text(), QStringLiteral("09:15:42"));
    EXPECT_EQ(written.HoraLaudo.text(), QStringLiteral("09:30:05"));
    registry.close();

    // A second rig, with its own folder and database, plays the other clinic that imports the
    // file.
    ProgramRig other;
    PatientRegistryWindow& otherRegistry = other.windows->patientRegistryWindow();
    otherRegistry.show();
    other.files.answer(examFile);
    click(&otherRegistry, "sBitBtn2");
    DataTable& exams = other.windows->dataModule()->TExames();
    ASSERT_TRUE(exams.open());
    ASSERT_EQ(exams.locate(QStringLiteral("Exame"), QStringLiteral("202400007")), DataTable::Lookup::Found);
    EXPECT_EQ(exams.text(QStringLiteral("DataLaudo")), QStringLiteral("04/03/2024"));
    // timeWithSeconds reads the stored times with their seconds, which the import kept.
    EXPECT_EQ(exams.timeWithSeconds(QStringLiteral("HoraLaudo")), QStringLiteral("09:30:05"));
    EXPECT_EQ(exams.timeWithSeconds(QStringLiteral("HoraColeta")), QStringLiteral("09:15:42"));
    otherRegistry.close();
}

// "Exportar dados" offers a folder that exists: before the first report the one the reports folder
// will be made in, the reports folder once it exists, then the folder last written to. A name typed
// without a folder goes there; a file that cannot be written is told in a message, with the reason.
TEST(UserWindows, ExportingDataStartsInAFolderThatExistsAndTellsWhatFailed)
{
    for (const bool reportsExist : {false, true}) {
        ProgramRig rig;
        rig.addExam(QStringLiteral("Maria Souza"), QStringLiteral("202400007"));
        const QString reports = rig.dir.filePath(QStringLiteral("laudos"));
        // The reports folder is set in the rig's settings file; in the first pass the folder is
        // not created.
        QSettings(rig.dir.filePath(QStringLiteral("Quorvex.INI")), QSettings::IniFormat)
            .setValue(QStringLiteral("Form/PastaLaudos"), reports);
        if (reportsExist) {
            ASSERT_TRUE(QDir().mkpath(reports));
        }
        // The expected first folder is the reports folder if it exists, otherwise the rig's
        // folder, where it would be made.
        const QString start = QDir(reportsExist ? reports : rig.dir.path()).absolutePath();
        PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
        registry.show();
        const auto offeredFolder = [&rig] {
            return QFileInfo(rig.files.offers.back().suggestedPath).absolutePath();
        };

        // A bare name with no folder is written into that first folder, with the .crv extension
        // added.
        rig.files.answer(QStringLiteral("digitado"));
        click(&registry, "sBitBtn1");
        ASSERT_EQ(rig.files.offers.size(), 1u) << rig.messages.shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(offeredFolder(), start);
        EXPECT_TRUE(QFileInfo::exists(QDir(start).filePath(QStringLiteral("digitado.crv"))));
        EXPECT_TRUE(rig.messages.shown.isEmpty()) << rig.messages.shown.join(QLatin1Char('|')).toStdString();

        // Its parent folder does not exist, so the write fails and no file is left behind.
        const QString unwritable = rig.dir.filePath(QStringLiteral("sem pasta/exame.crv"));
        rig.files.answer(unwritable);
        click(&registry, "sBitBtn1");
        ASSERT_EQ(rig.messages.shown.size(), 1);
        // The message starts with fixed text, then the path in native separators, then the reason
        // on the following line.
        EXPECT_TRUE(
            rig.messages.shown[0].startsWith(QStringLiteral("Não foi possível gravar o arquivo do exame\n") +
                                             QDir::toNativeSeparators(unwritable) + QLatin1Char('\n')))
            << rig.messages.shown[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(unwritable));

        // The third offer writes into outra. The fourth offer, made after that write, must start
        // in outra.
        ASSERT_TRUE(QDir().mkpath(rig.dir.filePath(QStringLiteral("outra"))));
        rig.files.answer(rig.dir.filePath(QStringLiteral("outra/exame.crv")));
        click(&registry, "sBitBtn1");
        click(&registry, "sBitBtn1");
        ASSERT_EQ(rig.files.offers.size(), 4u);
        EXPECT_EQ(offeredFolder(), QDir(rig.dir.filePath(QStringLiteral("outra"))).absolutePath());
        registry.close();
    }
}

// "Incluir Exame" closes the registry; the patient data window follows on its timer, on a new exam of
// the patient with the next number.
TEST(UserWindows, ANewExamOpensInThePatientWindow)
{
    ProgramRig rig;
    rig.addPatient(QStringLiteral("Maria Souza"));
    PatientRegistryWindow& registry = rig.windows->patientRegistryWindow();
    registry.show();
    // Keeps the exam number from before, to show that the new exam gets a different one.
    const QString before = rig.window->exam().Exame.text();
    click(&registry, "cmdIncluiExame");
    // The registry closes at once; the patient window opens only after the clock moves 100 ms.
    EXPECT_FALSE(registry.isVisible());
    NextModal patientWindow([](QWidget* w) {
        // The patient window opens with the new-exam box ticked.
        EXPECT_TRUE(child<QCheckBox>(w, "ckbNovoExame")->isChecked());
        w->close();
    });
    rig.clock.advance(100);
    EXPECT_EQ(patientWindow.seen, QStringLiteral("TForm2"));
    EXPECT_EQ(rig.window->exam().Nome.text(), QStringLiteral("Maria Souza"));
    EXPECT_NE(rig.window->exam().Exame.text(), before);
}

} // namespace
} // namespace quorvex
