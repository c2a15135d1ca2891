#pragma once

#include "app/core/loggedinuser.h"
#include "platform/result.h"
#include "storage/storagefailure.h"

#include <QObject>
#include <QString>

class QAction;

namespace quorvex {

class ExamStore;
class FileChooser;
class MainWindow;
class PatientForm;
class PatientWindow;
class SaveConfirmationWindow;

// The open exam's way through the windows: the patient window's buttons ("Salva Dados", "ECG",
// "Voltar para o Banco de dados"), the main window's "Salva Dados", "Laudo Paciente", patient menu
// item and "Voltar para o Banco de dados", the engineering panel's exam file buttons ("Abre
// arquivos salvos", "Salvar"), an exam file named on the command line, and the main window's exam
// buttons that follow the patient window. The rules are PatientForm's and the exam store's; this
// class connects them to the controls and to the window sequence.
class ExamBinding : public QObject
{
    Q_OBJECT

public:
    // The folder on the desktop where the dialogs of exam files open.
    static constexpr const char* kFolderName = "ORN";

    // `store` is null without a database: nothing can be saved then, and the user is told.
    ExamBinding(MainWindow& main, PatientForm& form, PatientWindow& window, SaveConfirmationWindow& saved,
                ExamStore* store, FileChooser& files, QObject* parent = nullptr);

    // The logged-in user (none until the login says so).
    void setUser(const LoggedInUser& user);

    // `quorvex FILE.crv`: the exam of the file is shown for viewing, without being filed. False
    // when the file could not be read (the user was told why).
    bool openExamFileAtStart(const QString& path);
    // After a successful login: with an exam from the command line, the patient window opens on it
    // (the exam may then be changed and filed by a user whose profile may edit exams) and true is
    // returned; otherwise nothing happens and the patient registry follows as usual.
    bool openCommandLineExamAfterLogin();

    // "Abre arquivos salvos" (also the registry's "Importar dados"): an exam file is chosen, read,
    // shown and filed into the database.
    void openExamFile();
    // "Salvar" (also the registry's "Exportar dados"): the open exam is written to a file the
    // user chooses.
    void writeExamFile();
    // The patient menu item shows the caption the operations left in the window texts.
    void showPatientMenuCaption();

private:
    // The patient window's buttons.
    void savePatientWindow();
    void ecg();
    void backToRegistry();
    // The main window's buttons.
    void saveMainWindow();
    void openPatientWindow();
    void applyClinicalEditing(bool on);
    // A failure of the store shown in a message box.
    void tell(const Result<StorageFailure>& failure);
    void tellUnreadable(const QString& path, const Result<StorageFailure>& failure);
    QString examFileFolder() const;

    MainWindow& m_main;
    PatientForm& m_form;
    PatientWindow& m_window;
    SaveConfirmationWindow& m_saved;
    ExamStore* m_store;
    FileChooser& m_files;
    QAction* m_patientMenu;
    bool m_commandLineExam = false;
};

} // namespace quorvex
