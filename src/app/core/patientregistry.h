#pragma once

#include "domain/id.h"
#include "storage/clinicstore.h"
#include "storage/keysetpage.h"
#include "storage/storagefailure.h"
#include "storage/userrecords.h"
#include "users/profilelevel.h"
#include "users/userregistration.h"
#include "users/usersfailure.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvex {

class DataModule;
class DataTable;
class Database;
class ExamStore;
class LeadSamples;
class MessageSink;
class OpenExam;
struct ExamNavigation;
struct ExamWindowTexts;
struct SessionState;

// Why the registry closes.
enum class RegistryCloseReason
{
    LeaveProgram = 0,
    Logout = 1,
    ExamOpened = 2
};

// The patient registry's rules (TFrmPaciente): the search by the beginning of a name, the rights of
// the logged-in level and the exam grid rule, and what each button does with the patients, exams
// and users tables, the open exam and the exam files. The window only wires its controls here and
// opens the windows this asks for; the operations that hand the open exam on close the registry
// and announce the window that follows.
class PatientRegistry : public QObject
{
    Q_OBJECT

public:
    // `data` and `store` are null when the program has no database.
    PatientRegistry(DataModule* data, ExamStore* store, OpenExam& exam, const LeadSamples& samples,
                    SessionState& session, ExamNavigation& navigation, ExamWindowTexts& texts,
                    MessageSink& messages, QObject* parent = nullptr);
    ~PatientRegistry() override;

    // What starts a new exam (its number, the clinical part emptied): the patient data window's
    // `PatientForm::startNewExam`. A failure is told and the exam goes on with the number it got.
    void setNewExamStarter(std::function<Result<StorageFailure>()> starter)
    {
        m_newExamStarter = std::move(starter);
    }
    // The clock for today's date (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    DataTable* patients() const;
    DataTable* exams() const;
    DataTable* users() const;
    // The clinic's database; null without one.
    Database* database() const;

    // The patient, exam and user the operations act on, as the grids select them, and where each
    // stands in its grid's order (none without one). Selecting a patient makes his first exam, in
    // number order, the selected exam.
    std::optional<RowKey> selectedPatientRow();
    std::optional<RowKey> selectedExamRow();
    std::optional<RowKey> selectedUserRow();
    void selectPatient(domain::PatientId patient);
    void selectExam(domain::ExamId exam);
    void selectUser(domain::UserId user);

    // onRegistryActivate: the patients table (ordered by name) and the exams table (ordered by
    // number) opened when closed, a failure told; the close reason back to leaving the program.
    void activate();
    RegistryCloseReason closeReason() const { return m_closeReason; }

    // The rights of the logged-in level: the users tab and the two exam buttons.
    const RegistryRights& rights() const { return m_rights; }
    void setRights(const RegistryRights& rights) { m_rights = rights; }
    // The exam grid rule on the current exam's reporting physician: whether "Editar  Exame" is
    // enabled (also in rights()).
    bool applyExamGridRule();

    // The search at a key press: the first patient (user), in name order, whose name begins with
    // the text. Nothing moves when none does.
    bool searchPatient(const QString& text);
    bool searchUser(const QString& text);
    QString currentPatientName();
    QString currentUserName();
    bool patientHasExams();

    // "Incluir Paciente": done when the registration window is to open in insertion mode, with
    // its fields emptied.
    Result<UsersFailure> includePatient();
    // "Editar Paciente": done when the registration window is to open in alteration mode, filled
    // with the current patient.
    Result<UsersFailure> editPatient();
    // Whether the registration window shows its four mandatory-field switches.
    bool showsMandatorySwitches() const;
    // "Excluir Paciente", "Excluir Exame" (after the user's confirmation).
    Result<UsersFailure> deletePatient();
    Result<UsersFailure> deleteExam();
    // "Incluir Exame": a new exam of the current patient; done when the registry closes for the
    // patient data window.
    Result<UsersFailure> includeExam();
    // "Editar  Exame" (forEditing), "Visualizar  Exame" and a double click in the exam grid: the
    // current exam restored; done when the registry closes for the patient data window.
    Result<UsersFailure> openExam(bool forEditing);
    // "Impressão": the current exam restored for printing; done when the registry closes for the
    // print panel.
    Result<UsersFailure> print();
    // "Exportar dados" and "Exportar exame": the current exam restored into the open exam, then the
    // file dialog asked for (examFileWriteDue, standardExportDue). Nothing is asked for, and the
    // user is told why, without a patient or an exam.
    void exportData();
    void exportExam();
    // "Importar dados": an exam file is asked for (examFileReadDue).
    void importData();

    // The users tab became the active one: the users table opened, ordered by name.
    Result<UsersFailure> usersTabActivated();
    // "Alterar Usuário" and "Excluir Usuário": the first user whose name begins with the current
    // user's name made current, and chosen for the registration window in that mode. `searchText`
    // receives the current user's name first.
    ResultOf<UserChoice, UsersFailure> chooseUser(bool forDeletion, QString& searchText);
    // After the user registration: the users table read again, with the user it stored current,
    // or from its first user after a deletion.
    void userSaved(domain::UserId user);
    void userDeleted();

    // "Logout" and "Sair".
    void logout();
    void leave();

Q_SIGNALS:
    // The registry closes with closeReason() (a logout or leave, or an exam handed on).
    void closeRequested();
    // An exam is handed to the patient data window.
    void patientWindowDue();
    // An exam is handed to the print panel.
    void printPanelDue();
    // setClinicalEditing: the clinical fields of the patient window on or off.
    void clinicalEditingChanged(bool on);
    // A new exam was started (the window lays out and resets the device's gain and filter).
    void newExamStarted();
    // The save-confirmation window shows the two texts.
    void saveNoticeDue(const QString& upper, const QString& lower);
    // The open exam is to be written to an exam file, or in a standard format, the file chosen by
    // the user; an exam file is to be read and filed.
    void examFileWriteDue();
    void standardExportDue();
    void examFileReadDue();
    // The patient menu's caption changed.
    void patientMenuChanged(const QString& caption);
    // The user menu's caption changed (logout).
    void userMenuChanged(const QString& caption);

private:
    // The selected patient loaded into the open exam and the windows.
    void loadSelectedPatient(domain::PatientId patient);
    // The selected exam restored into the open exam and the windows.
    Result<StorageFailure> restoreSelectedExam();
    // Restores the current exam for export; false (the user told) when there is none.
    bool restoreForExport();
    void closeFor(RegistryCloseReason reason);
    void setClinicalEditing(bool on);
    void computeAge();
    // "Limpa Laudo": the report emptied, every phrase unticked.
    void clearReport();
    QDate today() const;

    DataModule* m_data;
    // The users, patients and exams of m_data's database; none without one.
    std::optional<UserRecords> m_users;
    std::optional<ClinicStore> m_clinic;
    ExamStore* m_store;
    OpenExam& m_exam;
    const LeadSamples& m_samples;
    SessionState& m_session;
    ExamNavigation& m_navigation;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::function<QDateTime()> m_clock;
    std::function<Result<StorageFailure>()> m_newExamStarter;
    RegistryRights m_rights;
    RegistryCloseReason m_closeReason = RegistryCloseReason::LeaveProgram;
};

} // namespace quorvex
