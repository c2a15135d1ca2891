#include "app/programwindows.h"

#include "acquisition/acquisitionsession.h"
#include "app/core/examfiletransfer.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/core/patientregistry.h"
#include "app/exambinding.h"
#include "app/mainwindow.h"
#include "app/patientwindow.h"
#include "app/settings/appsettings.h"
#include "app/shellwindow.h"
#include "platform/qt/dialogfilechooser.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/login.h"
#include "users/patientregistration.h"
#include "users/userregistration.h"
#include "users/windows/loginwindow.h"
#include "users/windows/patientregistrationwindow.h"
#include "app/registry/patientregistrywindow.h"
#include "users/windows/userregistrationwindow.h"
#include "windows/measuredvalueswindow.h"
#include "windows/saveconfirmationwindow.h"

namespace quorvex {

ProgramWindows::ProgramWindows(MainWindow& main, std::unique_ptr<DataModule> data, FileChooser* files)
    : m_main(main), m_ownFiles(files ? nullptr : std::make_unique<DialogFileChooser>(&main)),
      m_files(files ? files : m_ownFiles.get()), m_dataModule(std::move(data)),
      m_examTexts(std::make_unique<ExamWindowTexts>())
{
    OpenExam& exam = main.openExam();
    const LeadSamples& samples = main.session().samples();
    SessionState& session = main.loginState();
    MessageSink& messages = main.messages();
    if (m_dataModule) {
        m_examStore = std::make_unique<ExamStore>(*m_dataModule, exam.data(), exam.measurement(), samples,
                                                  *m_examTexts, messages);
        m_examStore->setAfterRestore([&main] { main.afterExamRestored(); });
        m_examStore->setRecordingLoader([&main](const std::optional<domain::Recording>& recording) {
            main.session().capture().loadRecording(recording);
        });
    }
    DataModule* db = m_dataModule.get();
    const AppSettings& settings = main.settings();
    Database* database = db ? &db->database() : nullptr;
    m_loginRules = std::make_unique<Login>(database, main.clock(), settings.maintenancePassword,
                                           settings.firstAccessPassword);
    m_userRules = std::make_unique<UserRegistration>(database, messages);
    m_patientRules =
        std::make_unique<PatientRegistration>(db, m_examStore.get(), exam.data(), *m_examTexts, messages);
    m_patientRules->mandatory() = settings.mandatoryFields;
    m_registry = std::make_unique<PatientRegistry>(db, m_examStore.get(), exam, samples, session,
                                                   main.navigation(), *m_examTexts, messages);

    auto note = [this](QObject& o) { m_order << o.objectName(); };
    note(main);
    m_patientForm = std::make_unique<PatientForm>(main.openExam(), *m_examTexts, main.session().capture(),
                                                  main.session().selections(), main.clock());
    if (m_dataModule)
        m_patientForm->setCounterDatabase(&m_dataModule->database());
    m_form2 = std::make_unique<PatientWindow>(*m_patientForm, main.clock(), &main);
    note(*m_form2);
    m_form4 = std::make_unique<SaveConfirmationWindow>();
    note(*m_form4);
    // Above the main window, where the measuring is done, and below the registry and the patient
    // window when they open over it.
    m_form5 = std::make_unique<MeasuredValuesWindow>(&main);
    m_form5->move(main.settings().tableWindowLeft, main.settings().tableWindowTop);
    main.attachTableWindow(*m_form5);
    note(*m_form5);
    // The data module: the database connection and its tables, opened before the windows.
    m_order << QStringLiteral("TDataModule1");
    m_userRegistration = std::make_unique<UserRegistrationWindow>(*m_userRules, session, messages, &main);
    note(*m_userRegistration);
    m_login = std::make_unique<LoginWindow>(*m_loginRules, session, messages, &main);
    m_login->setFirstAccessHintApplies(settings.firstAccessPassword == defaultFirstAccessPassword());
    note(*m_login);
    m_patientRegistry = std::make_unique<PatientRegistryWindow>(*m_registry, session, messages, &main);
    note(*m_patientRegistry);
    m_patientRegistration =
        std::make_unique<PatientRegistrationWindow>(*m_patientRules, *m_examTexts, messages, &main);
    note(*m_patientRegistration);
    m_patientRegistry->setRegistrationWindows(*m_patientRegistration, *m_userRegistration);

    // The print panel shows its waiting notice in the save-confirmation window and prints what the
    // patient window shows.
    m_main.attachProgramWindows(m_form4.get(), m_examTexts.get());

    m_examFiles = std::make_unique<ExamFileTransfer>(*m_patientForm, main.openExam(), m_examStore.get(),
                                                     *m_files, main.settingsFile(), main.messages());
    m_exams =
        new ExamBinding(main, *m_patientForm, *m_form2, *m_form4, m_examStore.get(), *m_examFiles, this);

    // At close, a pending edit of the users and exams is posted and both tables are closed.
    if (m_dataModule)
        connect(&m_main, &MainWindow::tablesClosing, this, [this] { m_dataModule->shutdown(); });

    connect(m_login.get(), &LoginWindow::loggedIn, this, [this] {
        applyLogin();
        // The return target of printing is reset.
        m_main.openExam().setOrigin(0);
    });
    // The registry's users grid shows the user just stored, or its first user after a deletion.
    connect(m_userRegistration.get(), &UserRegistrationWindow::userSaved, m_registry.get(),
            &PatientRegistry::userSaved);
    connect(m_userRegistration.get(), &UserRegistrationWindow::userDeleted, m_registry.get(),
            [this] { m_registry->userDeleted(); });
    connect(m_userRegistration.get(), &UserRegistrationWindow::loggedInAsMaster, this,
            &ProgramWindows::applyLogin);
    connect(m_patientRegistration.get(), &PatientRegistrationWindow::mandatoryChanged, this,
            [this] { m_main.setMandatoryFields(m_patientRules->mandatory()); });

    WindowSequencer& sequencer = m_main.sequencer();
    PatientRegistry* registry = m_registry.get();
    // A new exam is numbered as the patient window numbers it (the shared counter included).
    registry->setNewExamStarter([this] { return m_patientForm->startNewExam(); });
    connect(registry, &PatientRegistry::clinicalEditingChanged, this,
            [this](bool on) { m_patientForm->setClinicalEditing(on); });
    connect(registry, &PatientRegistry::patientWindowDue, this, [this] {
        m_registryHandOff = true;
        m_main.sequencer().enablePatientWindowTimer();
    });
    connect(registry, &PatientRegistry::printPanelDue, &m_main, &MainWindow::printFromRegistry);
    connect(registry, &PatientRegistry::standardExportDue, &m_main, &MainWindow::exportOpenExam);
    connect(registry, &PatientRegistry::examFileWriteDue, m_examFiles.get(),
            &ExamFileTransfer::writeOpenExam);
    connect(registry, &PatientRegistry::examFileReadDue, m_examFiles.get(),
            &ExamFileTransfer::readChosenFile);
    connect(registry, &PatientRegistry::patientMenuChanged, this,
            [this](const QString& caption) { m_main.setPatientMenuCaption(caption); });
    connect(registry, &PatientRegistry::userMenuChanged, this,
            [this](const QString& caption) { m_main.setUserMenuCaption(caption); });
    connect(registry, &PatientRegistry::saveNoticeDue, this,
            [this](const QString& upper, const QString& lower) {
                m_form4->setUpperText(upper);
                m_form4->setLowerText(lower);
                m_form4->show();
            });

    connect(&sequencer, &WindowSequencer::loginDue, this, &ProgramWindows::showLogin);
    connect(&sequencer, &WindowSequencer::patientRegistryDue, this, &ProgramWindows::showPatientRegistry);
    connect(&sequencer, &WindowSequencer::patientWindowDue, this, [this] {
        if (m_registryHandOff) {
            // The exam the registry handed on: new or stored, its texts shown again.
            m_registryHandOff = false;
            m_patientForm->setNewExam(m_main.navigation().newExam);
            m_patientForm->windowTextsReplaced();
        }
        m_form2->exec();
        m_exams->showPatientMenuCaption();
    });
}

ProgramWindows::~ProgramWindows()
{
    m_main.attachProgramWindows(nullptr, nullptr);
}

void ProgramWindows::applyLogin()
{
    const SessionState& session = m_main.loginState();
    m_main.setUserMenuCaption(userMenuCaption(session));
    // The registry and the patient window sign with the logged-in user.
    m_examTexts->registryUserName = session.userName;
    m_examTexts->txtMedLaudo = session.userName;
    m_examTexts->txtCRM = session.userCrm;
    m_patientRegistry->setUser(session.userName, session.userCrm);
    m_main.setCollectorName(session.userName);
    m_registry->setRights(registryRightsFor(session.profileLevel));
    m_patientRegistry->showRights();
    m_exams->setUser({session.loggedIn, int(session.profileLevel), session.userName, session.userCrm});
}

void ProgramWindows::showLogin()
{
    // Going on (the window closes only on a successful login) opens the patient registry; leaving
    // ends the program.
    if (m_login->exec() != QDialog::Accepted) {
        m_main.sequencer().enableCloseTimer();
        return;
    }
    // An exam named on the command line opens first; otherwise the patient registry.
    if (!m_exams->openCommandLineExamAfterLogin())
        m_main.sequencer().enablePatientRegistryTimer();
}

void ProgramWindows::setUser(const LoggedInUser& user)
{
    m_exams->setUser(user);
}

bool ProgramWindows::openExamFileAtStart(const QString& path)
{
    return m_exams->openExamFileAtStart(path);
}

void ProgramWindows::showPatientRegistry()
{
    m_patientRegistry->exec();
    m_exams->showPatientMenuCaption();
    switch (m_registry->closeReason()) {
    case RegistryCloseReason::Logout:
        // Nobody is at the workstation: the windows that show a patient's data close.
        m_form5->close();
        m_form4->close();
        m_exams->setUser({});
        m_main.sequencer().enableLoginTimer();
        break;
    case RegistryCloseReason::LeaveProgram:
        m_main.sequencer().enableCloseTimer();
        break;
    case RegistryCloseReason::ExamOpened:
        // The window the operation asked for follows on its own timer.
        break;
    }
}

} // namespace quorvex
