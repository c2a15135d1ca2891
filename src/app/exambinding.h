#pragma once

#include "app/core/loggedinuser.h"
#include "platform/result.h"
#include "storage/storagefailure.h"

#include <QObject>
#include <QString>

class QAction;

namespace quorvex {

class ExamFileTransfer;
class ExamStore;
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
    // `store` is null without a database: nothing can be saved then, and the user is told.
    // `files` runs the exam file operations; their outcomes are shown here, whichever window's
    // button started them.
    ExamBinding(MainWindow& main, PatientForm& form, PatientWindow& window, SaveConfirmationWindow& saved,
                ExamStore* store, ExamFileTransfer& files, QObject* parent = nullptr);

    // The logged-in user (none until the login says so).
    void setUser(const LoggedInUser& user);

    // `quorvex FILE.crv`: the exam of the file is shown for viewing, without being filed. False
    // when the file could not be read (the user was told why).
    bool openExamFileAtStart(const QString& path);
    // After a successful login: with an exam from the command line, the patient window opens on it
    // (the exam may then be changed and filed by a user whose profile may edit exams) and true is
    // returned; otherwise nothing happens and the patient registry follows as usual.
    bool openCommandLineExamAfterLogin();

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
    // The outcomes of the exam file operations.
    void showIncompletePatientData();
    void showExamFileWritten(const QString& chosenPath);
    void showExamFileRead();

    MainWindow& m_main;
    PatientForm& m_form;
    PatientWindow& m_window;
    SaveConfirmationWindow& m_saved;
    ExamStore* m_store;
    QAction* m_patientMenu;
    bool m_commandLineExam = false;
};

} // namespace quorvex
