#pragma once

#include "platform/filechooser.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace quorvex {

class DataModule;
class ExamBinding;
class ExamFileTransfer;
class ExamStore;
class Login;
class LoginWindow;
class MainWindow;
class MeasuredValuesWindow;
class PatientForm;
class PatientRegistration;
class PatientRegistrationWindow;
class PatientRegistry;
class PatientRegistryWindow;
class PatientWindow;
class SaveConfirmationWindow;
class ShellWindow;
class UserRegistration;
class UserRegistrationWindow;
struct ExamWindowTexts;
struct LoggedInUser;

// The long-lived windows beside the main window, created once in their fixed order and kept for
// the whole run. They open when the main window's window sequence says so: login, then the patient
// registry, then work in the main window.
class ProgramWindows : public QObject
{
    Q_OBJECT

public:
    // `data` is the clinic's database, or null when it could not be opened (the user was told; the
    // windows then work without it). `files` are the open and save dialogs (the toolkit's when
    // none are given); they outlive the windows.
    ProgramWindows(MainWindow& main, std::unique_ptr<DataModule> data, FileChooser* files = nullptr);
    ~ProgramWindows() override;
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Object names of the windows in the order they were created, the main window first.
    const QStringList& creationOrder() const { return m_order; }
    LoginWindow& login() { return *m_login; }
    PatientRegistryWindow& patientRegistryWindow() { return *m_patientRegistry; }
    PatientRegistrationWindow& patientRegistrationWindow() { return *m_patientRegistration; }
    UserRegistrationWindow& userRegistrationWindow() { return *m_userRegistration; }
    SaveConfirmationWindow& saveConfirmation() { return *m_form4; }
    // The registry's rules, which its window wires to.
    PatientRegistry& patientRegistry() { return *m_registry; }
    // TForm5: the measured-values window.
    MeasuredValuesWindow& tableWindow() { return *m_form5; }
    // TDataModule1: the database connection and its three tables; null without a database.
    DataModule* dataModule() const { return m_dataModule.get(); }
    // Moves the open exam between the windows and the database; null without a database.
    ExamStore* examStore() const { return m_examStore.get(); }
    // The window texts the exam store reads and writes.
    ExamWindowTexts& examWindowTexts() { return *m_examTexts; }
    // TForm2, the patient data and report window, and the rules behind it.
    PatientWindow& patientWindow() { return *m_form2; }
    PatientForm& patientForm() { return *m_patientForm; }
    // The open exam's way through the windows, and its file dialogs.
    ExamBinding& exams() { return *m_exams; }
    // The exam file operations ("Salvar", "Abre arquivos salvos", the registry's "Exportar dados"
    // and "Importar dados").
    ExamFileTransfer& examFiles() { return *m_examFiles; }

    // The user the login let in: the patient window's profile rules and signature.
    void setUser(const LoggedInUser& user);
    // `quorvex FILE.crv`: the file's exam, shown for viewing before the login.
    bool openExamFileAtStart(const QString& path);

private:
    void showLogin();
    void showPatientRegistry();
    // The logged-in user is shown and signs: menus, the registry's and the patient window's
    // physician fields, the collector, the registry's rights.
    void applyLogin();

    MainWindow& m_main;
    QStringList m_order;
    std::unique_ptr<FileChooser> m_ownFiles;
    FileChooser* m_files;
    std::unique_ptr<PatientForm> m_patientForm;
    std::unique_ptr<PatientWindow> m_form2;
    std::unique_ptr<SaveConfirmationWindow> m_form4;
    std::unique_ptr<MeasuredValuesWindow> m_form5;
    std::unique_ptr<DataModule> m_dataModule;
    std::unique_ptr<ExamWindowTexts> m_examTexts;
    std::unique_ptr<ExamStore> m_examStore;
    std::unique_ptr<ExamFileTransfer> m_examFiles;
    ExamBinding* m_exams = nullptr;
    std::unique_ptr<Login> m_loginRules;
    std::unique_ptr<UserRegistration> m_userRules;
    std::unique_ptr<PatientRegistration> m_patientRules;
    std::unique_ptr<PatientRegistry> m_registry;
    std::unique_ptr<UserRegistrationWindow> m_userRegistration;
    std::unique_ptr<LoginWindow> m_login;
    std::unique_ptr<PatientRegistryWindow> m_patientRegistry;
    std::unique_ptr<PatientRegistrationWindow> m_patientRegistration;
    // The registry handed an exam to the patient window, which opens on the next tick.
    bool m_registryHandOff = false;
};

} // namespace quorvex
