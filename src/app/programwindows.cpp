#include "app/programwindows.h"

#include "acquisition/acquisitionsession.h"
#include "app/core/openexam.h"
#include "app/core/patientregistry.h"
#include "app/mainwindow.h"
#include "app/shellwindow.h"
#include "measurement/computations.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/login.h"
#include "users/patientregistration.h"
#include "users/userregistration.h"
#include "users/windows/loginwindow.h"
#include "users/windows/patientregistrationwindow.h"
#include "users/windows/patientregistrywindow.h"
#include "users/windows/userregistrationwindow.h"
#include "windows/saveconfirmationwindow.h"

namespace quorvex {

ProgramWindows::ProgramWindows(MainWindow& main, std::unique_ptr<DataModule> data)
    : m_main(main), m_dataModule(std::move(data)), m_examTexts(std::make_unique<ExamWindowTexts>())
{
    OpenExam& exam = main.openExam();
    LeadSamples& samples = main.session().samples();
    SessionState& session = main.loginState();
    MessageSink& messages = main.messages();
    if (m_dataModule) {
        m_examStore = std::make_unique<ExamStore>(*m_dataModule, exam.data(), exam.measurement(), samples,
                                                  *m_examTexts, messages);
        // A restored exam is measured again from its points and shown in the main window.
        m_examStore->setAfterRestore([this, &exam, &samples] {
            recomputeAfterRestore(exam.measurement(), samples);
            m_main.showRestoredRecording();
        });
    }
    DataModule* db = m_dataModule.get();
    const AppSettings& settings = main.settings();
    m_loginRules = std::make_unique<Login>(db ? &db->TUsuario() : nullptr, settings.maintenancePassword,
                                           settings.firstAccessPassword);
    m_userRules = std::make_unique<UserRegistration>(db, messages);
    m_patientRules =
        std::make_unique<PatientRegistration>(db, m_examStore.get(), exam.data(), *m_examTexts, messages);
    m_patientRules->mandatory() = settings.mandatoryFields;
    m_registry = std::make_unique<PatientRegistry>(db, m_examStore.get(), exam, samples, session,
                                                   main.navigation(), *m_examTexts, messages);

    auto note = [this](QObject& o) { m_order << o.objectName(); };
    note(main);
    m_form2 = std::make_unique<ShellWindow>(QStringLiteral("TForm2"), QStringLiteral("Dados do Paciente"));
    note(*m_form2);
    m_form4 = std::make_unique<SaveConfirmationWindow>();
    note(*m_form4);
    m_form5 =
        std::make_unique<ShellWindow>(QStringLiteral("TForm5"), QStringLiteral("Tabela de Valores Medidos"));
    note(*m_form5);
    // The data module: the database connection and its tables, opened before the windows.
    m_order << QStringLiteral("TDataModule1");
    m_userRegistration = std::make_unique<UserRegistrationWindow>(*m_userRules, session, messages, &main);
    note(*m_userRegistration);
    m_login = std::make_unique<LoginWindow>(*m_loginRules, session, messages, &main);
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

    // At close, a pending edit of the users and exams is posted and both tables are closed.
    if (m_dataModule)
        connect(&m_main, &MainWindow::tablesClosing, this, [this] { m_dataModule->shutdown(); });

    connect(m_login.get(), &LoginWindow::loggedIn, this, [this] {
        applyLogin();
        // The return target of printing is reset.
        m_main.openExam().setOrigin(0);
    });
    connect(m_userRegistration.get(), &UserRegistrationWindow::loggedInAsMaster, this,
            &ProgramWindows::applyLogin);
    connect(m_patientRegistration.get(), &PatientRegistrationWindow::mandatoryChanged, this,
            [this] { m_main.setMandatoryFields(m_patientRules->mandatory()); });

    WindowSequencer& sequencer = m_main.sequencer();
    PatientRegistry* registry = m_registry.get();
    connect(registry, &PatientRegistry::patientWindowDue, &sequencer,
            &WindowSequencer::enablePatientWindowTimer);
    connect(registry, &PatientRegistry::printPanelDue, &m_main, &MainWindow::printFromRegistry);
    connect(registry, &PatientRegistry::standardExportDue, &m_main, &MainWindow::exportOpenExam);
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
    connect(&sequencer, &WindowSequencer::patientWindowDue, this, [this] { m_form2->exec(); });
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
}

void ProgramWindows::showLogin()
{
    // Going on opens the patient registry; leaving ends the program.
    if (m_login->exec() == QDialog::Accepted && m_main.loginState().loggedIn)
        m_main.sequencer().enablePatientRegistryTimer();
    else
        m_main.sequencer().enableCloseTimer();
}

void ProgramWindows::showPatientRegistry()
{
    m_patientRegistry->exec();
    switch (m_registry->closeReason()) {
    case RegistryCloseReason::Logout:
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
