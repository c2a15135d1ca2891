#include "app/programwindows.h"

#include "acquisition/acquisitionsession.h"
#include "app/core/examfiletransfer.h"
#include "app/core/openexam.h"
#include "app/core/patientform.h"
#include "app/exambinding.h"
#include "app/loginshell.h"
#include "app/mainwindow.h"
#include "app/patientwindow.h"
#include "app/shellwindow.h"
#include "platform/qt/dialogfilechooser.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "windows/measuredvalueswindow.h"
#include "windows/saveconfirmationwindow.h"

namespace quorvex {

ProgramWindows::ProgramWindows(MainWindow& main, std::unique_ptr<DataModule> data, FileChooser* files)
    : m_main(main), m_ownFiles(files ? nullptr : std::make_unique<DialogFileChooser>(&main)),
      m_files(files ? files : m_ownFiles.get()), m_dataModule(std::move(data)),
      m_examTexts(std::make_unique<ExamWindowTexts>())
{
    auto note = [this](QObject& o) { m_order << o.objectName(); };
    note(main);
    m_patientForm = std::make_unique<PatientForm>(main.openExam(), *m_examTexts, main.samples(),
                                                  main.session().selections(), main.clock());
    if (m_dataModule)
        m_patientForm->setCounterDatabase(&m_dataModule->database());
    m_form2 = std::make_unique<PatientWindow>(*m_patientForm, main.clock(), &main);
    note(*m_form2);
    m_form4 = std::make_unique<SaveConfirmationWindow>();
    note(*m_form4);
    m_form5 = std::make_unique<MeasuredValuesWindow>();
    m_form5->move(main.settings().tableWindowLeft, main.settings().tableWindowTop);
    main.attachTableWindow(*m_form5);
    note(*m_form5);
    // The data module: the database connection and its tables, opened before the windows.
    m_order << QStringLiteral("TDataModule1");
    m_userRegistration = std::make_unique<ShellWindow>(QStringLiteral("TFrmCadastroUsuario"),
                                                       QStringLiteral("Cadastro de Usuario"));
    note(*m_userRegistration);
    m_login = std::make_unique<LoginShell>();
    note(*m_login);
    m_patientRegistry = std::make_unique<ShellWindow>(QStringLiteral("TFrmPaciente"),
                                                      QStringLiteral("Cadastro de Pacientes"));
    note(*m_patientRegistry);
    m_patientRegistration = std::make_unique<ShellWindow>(QStringLiteral("TFrmCadastroPaciente"),
                                                          QStringLiteral("Cadastro do Paciente"));
    note(*m_patientRegistration);

    // The print panel shows its waiting notice in the save-confirmation window and prints what the
    // patient window shows.
    m_main.attachProgramWindows(m_form4.get(), m_examTexts.get());

    if (m_dataModule)
        m_examStore =
            std::make_unique<ExamStore>(*m_dataModule, main.openExam().data(), main.openExam().measurement(),
                                        main.session().samples(), *m_examTexts, main.messages());
    if (m_examStore)
        m_examStore->setAfterRestore([&main] { main.afterExamRestored(); });

    m_examFiles = std::make_unique<ExamFileTransfer>(*m_patientForm, main.openExam(), m_examStore.get(),
                                                     *m_files, main.settingsFile(), main.messages());
    m_exams =
        new ExamBinding(main, *m_patientForm, *m_form2, *m_form4, m_examStore.get(), *m_examFiles, this);

    // At close, a pending edit of the users and exams is posted and both tables are closed.
    if (m_dataModule)
        connect(&m_main, &MainWindow::tablesClosing, this, [this] { m_dataModule->shutdown(); });

    WindowSequencer& sequencer = m_main.sequencer();
    connect(&sequencer, &WindowSequencer::loginDue, this, &ProgramWindows::showLogin);
    connect(&sequencer, &WindowSequencer::patientRegistryDue, this, &ProgramWindows::showPatientRegistry);
    connect(&sequencer, &WindowSequencer::patientWindowDue, this, [this] {
        m_form2->exec();
        m_exams->showPatientMenuCaption();
    });
}

ProgramWindows::~ProgramWindows()
{
    m_main.attachProgramWindows(nullptr, nullptr);
}

void ProgramWindows::showLogin()
{
    // Going on opens the patient registry; leaving ends the program.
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
    // Closed to let the user work in the main window: neither timer is enabled.
    m_patientRegistry->exec();
    m_exams->showPatientMenuCaption();
}

} // namespace quorvex
