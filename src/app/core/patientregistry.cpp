/*
 * Carries out the patient registry's buttons on the data module's patients, exams and users
 * tables, which every accessor gives as null when there is no data module. Every reading helper
 * first checks that its table exists, is open and has a current row, so a missing, closed or empty
 * table yields none, an empty text or false. Each operation that hands the open exam on follows
 * one order: loadSelectedPatient, then a restore or a new exam, then the exam's flags, the window
 * signal, the origin, and last closeFor. Store failures go to the message sink rather than to the
 * result. The open exam, the window texts, the navigation flags and the session are shared with
 * the rest of the program by reference.
 */
#include "app/core/patientregistry.h"

#include "app/core/deletionrules.h"
#include "app/core/examnavigation.h"
#include "app/core/openexam.h"
#include "capture/leadsamples.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/clinicalvalues.h"
#include "storage/datamodule.h"
#include "storage/examfield.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"
#include "users/login.h"
#include "users/maskedtext.h"
#include "users/sessionstate.h"

#include <algorithm>

namespace quorvex {

namespace {

// The column that orders both the patients and the users table and that the searches match the
// typed text against.
const QString kNome = QStringLiteral("Nome");
// Shown by both "Incluir Paciente" and "Editar Paciente".
const QString kNewPatientCaption = QStringLiteral("    Paciente  :  Novo paciente ,favor preencher dados.");

// A table opened in its order; a failure closes it.
Result<UsersFailure> openOrdered(DataTable* table, const QString& field, UsersFailure failure)
{
    // Without a table the detail says the database is closed.
    if (!table)
        return {failure, QStringLiteral("banco de dados fechado")};
    // An already open table is left as it is, without setting its order again.
    if (table->isActive())
        return {};
    // Opening is tried only when the sort field was accepted.
    if (table->setSortField(field) && table->open())
        return {};
    // The error text is read before the table is closed, and closing lets a later call reach the
    // open again instead of taking the early return for an open table.
    const QString why = table->lastError();
    table->close();
    return {failure, why};
}

} // namespace

PatientRegistry::PatientRegistry(DataModule* data, ExamStore* store, OpenExam& exam,
                                 const LeadSamples& samples, SessionState& session,
                                 ExamNavigation& navigation, ExamWindowTexts& texts, MessageSink& messages,
                                 QObject* parent)
    : QObject(parent), m_data(data), m_store(store), m_exam(exam), m_samples(samples), m_session(session),
      m_navigation(navigation), m_texts(texts), m_messages(messages)
{
    // Without a data module both stores stay empty, so includePatient reports UserTable and the
    // deletions report nothing to delete.
    if (data) {
        m_users.emplace(data->database());
        m_clinic.emplace(data->database());
    }
}

PatientRegistry::~PatientRegistry() = default;

DataTable* PatientRegistry::patients() const
{
    return m_data ? &m_data->TPaciente() : nullptr;
}

DataTable* PatientRegistry::exams() const
{
    return m_data ? &m_data->TExames() : nullptr;
}

DataTable* PatientRegistry::users() const
{
    return m_data ? &m_data->TUsuario() : nullptr;
}

Database* PatientRegistry::database() const
{
    return m_data ? &m_data->database() : nullptr;
}

namespace {

std::optional<RowKey> currentRow(DataTable* table)
{
    // None when there is no table, it is closed, or it has no current row.
    if (!table || !table->isActive() || !table->hasCurrent())
        return std::nullopt;
    const std::optional<DataTable::RowPosition> p = table->currentPosition(true);
    if (!p)
        return std::nullopt;
    // The row's place in the grid's order is paired with its key.
    return RowKey{p->sortValue, p->key};
}

void moveTo(DataTable* table, qint64 key)
{
    // A closed table, or a key that is not found, leaves the selection where it was.
    if (table && table->isActive())
        (void)table->moveToKey(key);
}

} // namespace

std::optional<RowKey> PatientRegistry::selectedPatientRow()
{
    return currentRow(patients());
}

std::optional<RowKey> PatientRegistry::selectedExamRow()
{
    return currentRow(exams());
}

std::optional<RowKey> PatientRegistry::selectedUserRow()
{
    return currentRow(users());
}

void PatientRegistry::selectPatient(domain::PatientId patient)
{
    moveTo(patients(), patient.value);
}

void PatientRegistry::selectExam(domain::ExamId exam)
{
    moveTo(exams(), exam.value);
}

void PatientRegistry::selectUser(domain::UserId user)
{
    moveTo(users(), user.value);
}

QDate PatientRegistry::today() const
{
    // The injected clock when one is set, otherwise the system time.
    return (m_clock ? m_clock() : QDateTime::currentDateTime()).date();
}

void PatientRegistry::activate()
{
    // The two tables are opened independently, so a failure with the patients still lets the exams
    // open, and each failure is shown on its own.
    if (Result<UsersFailure> opened = openOrdered(patients(), kNome, UsersFailure::PatientTable); !opened)
        m_messages.show(usersMessage(opened));
    const QString number = ExamField::of(ExamFieldId::Exame).columnName();
    if (Result<UsersFailure> opened = openOrdered(exams(), number, UsersFailure::ExamTable); !opened)
        m_messages.show(usersMessage(opened));
    // Reset here, so a registry closed without calling closeFor counts as leaving the program.
    m_closeReason = RegistryCloseReason::LeaveProgram;
}

bool PatientRegistry::applyExamGridRule()
{
    DataTable* table = exams();
    // With no current exam, an empty reporting physician is passed to the rule.
    const QString reporting = table && table->isActive() && table->hasCurrent()
                                  ? table->text(ExamField::of(ExamFieldId::MedLaudo).columnName())
                                  : QString();
    // The result is both stored in the rights and returned.
    m_rights.editExam = examEditAllowed(m_session.profileLevel, reporting, m_session.userName);
    return m_rights.editExam;
}

bool PatientRegistry::searchPatient(const QString& text)
{
    DataTable* table = patients();
    // Any lookup result other than Found, including a failed lookup, gives false.
    return table && table->isActive() && table->locateBeginsWith(kNome, text) == DataTable::Lookup::Found;
}

bool PatientRegistry::searchUser(const QString& text)
{
    DataTable* table = users();
    return table && table->isActive() && table->locateBeginsWith(kNome, text) == DataTable::Lookup::Found;
}

QString PatientRegistry::currentPatientName()
{
    DataTable* table = patients();
    return table && table->isActive() && table->hasCurrent() ? table->text(kNome) : QString();
}

QString PatientRegistry::currentUserName()
{
    DataTable* table = users();
    return table && table->isActive() && table->hasCurrent() ? table->text(kNome) : QString();
}

bool PatientRegistry::patientHasExams()
{
    DataTable* p = patients();
    DataTable* e = exams();
    // True only when a patient is current and the exams table holds at least one row.
    return p && e && p->isActive() && p->hasCurrent() && e->isActive() && e->recordCount() > 0;
}

void PatientRegistry::loadSelectedPatient(domain::PatientId patient)
{
    // The patient id goes into the open exam before the store loads the patient; callers check
    // m_store before calling, since it is used here unchecked.
    m_exam.data().idPaciente = std::int32_t(patient.value);
    m_store->loadPatient(patient);
    // Emits the caption as the texts hold it after the store's load.
    Q_EMIT patientMenuChanged(m_texts.patientMenuCaption);
}

Result<StorageFailure> PatientRegistry::restoreSelectedExam()
{
    const std::optional<RowKey> exam = selectedExamRow();
    // Without a current exam row nothing is restored.
    if (!exam)
        return StorageFailure::NoExam;
    return m_store->restoreExam(domain::ExamId{exam->id});
}

Result<UsersFailure> PatientRegistry::includePatient()
{
    if (!m_users)
        return UsersFailure::UserTable;
    // Checked in this order: the users table must be readable, hold at least one user, and the
    // session's registration must not be negative.
    const ResultOf<qint64, StorageFailure> rows = m_users->userCount();
    if (!rows)
        return {UsersFailure::UserTable, rows.detail()};
    if (rows.value() == 0)
        return UsersFailure::NoUserRegistered;
    if (m_session.userRegistration < 0)
        return UsersFailure::UserNotAllowed;
    m_exam.setReturnToPatientData(true);
    m_texts.patientMenuCaption = kNewPatientCaption;
    Q_EMIT patientMenuChanged(m_texts.patientMenuCaption);
    m_texts.txtNome.clear();
    m_texts.txtEndereco.clear();
    // The CPF and the birth date are set to their empty masked texts rather than cleared.
    m_texts.txtCPF = QString::fromLatin1(kEmptyCpf);
    m_texts.txtNascimento = QString::fromLatin1(kEmptyDate);
    return {};
}

bool PatientRegistry::showsMandatorySwitches() const
{
    // Only the Master level sees the switches.
    return m_session.profileLevel == ProfileLevel::Master;
}

Result<UsersFailure> PatientRegistry::editPatient()
{
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!m_store || !patient)
        return UsersFailure::NoPatientToEdit;
    m_exam.setReturnToPatientData(true);
    // Set before the load, so the caption emitted is whatever the store leaves in the texts.
    m_texts.patientMenuCaption = kNewPatientCaption;
    loadSelectedPatient(domain::PatientId{patient->id});
    return {};
}

Result<UsersFailure> PatientRegistry::deletePatient()
{
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!patient || !m_clinic)
        return UsersFailure::NoPatientToDelete;
    // The deletion rules are built for each call on the clinic store and tell the user through the
    // message sink; their failure status is passed through.
    const ResultOf<bool, UsersFailure> deleted =
        DeletionRules(*m_clinic, m_messages).deletePatient(domain::PatientId{patient->id});
    if (!deleted)
        return deleted.status();
    // The first patient is selected after a deletion.
    if (deleted.value())
        (void)patients()->first();
    return {};
}

Result<UsersFailure> PatientRegistry::deleteExam()
{
    const std::optional<RowKey> exam = selectedExamRow();
    if (!exam || !m_clinic)
        return UsersFailure::NoExamToDelete;
    const ResultOf<bool, UsersFailure> deleted =
        DeletionRules(*m_clinic, m_messages).deleteExam(domain::ExamId{exam->id});
    if (!deleted)
        return deleted.status();
    // The patient's first exam is selected after a deletion.
    if (deleted.value())
        (void)exams()->first();
    return {};
}

void PatientRegistry::setClinicalEditing(bool on)
{
    m_navigation.clinicalEditing = on;
    Q_EMIT clinicalEditingChanged(on);
}

void PatientRegistry::clearReport()
{
    m_texts.Memo2.clear();
    // Leaves the unticking to whoever reads the texts.
    m_texts.uncheckReportPhrases = true;
}

void PatientRegistry::computeAge()
{
    // The short date text of dtEdit is parsed and compared with today; the number goes to Edit03
    // and the unit to sComboBox1.
    const PatientAge age = ageFromBirthDate(dateFromShortText(m_texts.dtEdit), today());
    m_texts.Edit03 = QString::number(age.value);
    m_texts.sComboBox1 = age.unit;
}

void PatientRegistry::closeFor(RegistryCloseReason reason)
{
    // Stored before the signal, so handlers reading closeReason see the new reason.
    m_closeReason = reason;
    Q_EMIT closeRequested();
}

Result<UsersFailure> PatientRegistry::includeExam()
{
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!m_store || !patient)
        return UsersFailure::NoPatientForExam;
    // A reference into the open exam, taken before the load, through which the flags below are
    // set.
    ExamData& exam = m_exam.data();
    m_exam.setReturnToPatientData(true);
    m_navigation.showFirstPage = true;
    loadSelectedPatient(domain::PatientId{patient->id});
    // Without a starter the exam keeps whatever the load left; a failed start is shown and the
    // exam goes on.
    if (m_newExamStarter) {
        if (const Result<StorageFailure> started = m_newExamStarter(); !started)
            m_messages.show(storageMessage(started));
    }
    Q_EMIT newExamStarted();
    setClinicalEditing(true);
    m_navigation.newExam = true;
    // The window signal comes before the editable flags, the origin, the cleared collector stamp,
    // the report and the age are set.
    Q_EMIT patientWindowDue();
    exam.ExamEditable = true;
    exam.ViewOnly = false;
    m_exam.setOrigin(OpenExam::kFromRegistry);
    exam.CarimboColeta.clear();
    clearReport();
    computeAge();
    closeFor(RegistryCloseReason::ExamOpened);
    return {};
}

Result<UsersFailure> PatientRegistry::openExam(bool forEditing)
{
    // The failure names editing or viewing after the button used.
    if (!patientHasExams())
        return forEditing ? UsersFailure::NoExamToEdit : UsersFailure::NoExamToView;
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!m_store || !patient)
        return UsersFailure::NoPatientRow;
    m_exam.setReturnToPatientData(true);
    m_navigation.showFirstPage = true;
    loadSelectedPatient(domain::PatientId{patient->id});
    // Set before the restore, so the restored exam is opened for viewing or for editing.
    m_exam.data().ViewOnly = !forEditing;
    if (const Result<StorageFailure> restored = restoreSelectedExam(); !restored) {
        m_messages.show(storageMessage(restored));
        // A failed restore is shown and counts as done, with the registry left open and the
        // navigation's new-exam flag unchanged.
        return {};
    }
    m_navigation.newExam = false;
    Q_EMIT patientWindowDue();
    m_exam.setOrigin(OpenExam::kFromRegistry);
    closeFor(RegistryCloseReason::ExamOpened);
    return {};
}

Result<UsersFailure> PatientRegistry::print()
{
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!m_store || !patient)
        return UsersFailure::NothingToPrint;
    // A patient without exams has no report to print.
    if (!patientHasExams())
        return UsersFailure::NothingToPrint;
    ExamData& exam = m_exam.data();
    // A printed exam does not return to the patient data window.
    m_exam.setReturnToPatientData(false);
    loadSelectedPatient(domain::PatientId{patient->id});
    if (const Result<StorageFailure> restored = restoreSelectedExam(); !restored) {
        m_messages.show(storageMessage(restored));
        return {};
    }
    setClinicalEditing(false);
    m_navigation.newExam = false;
    exam.ExamEditable = false;
    exam.ViewOnly = true;
    // The print panel is asked for before the age is computed and before the origin and close.
    Q_EMIT printPanelDue();
    computeAge();
    m_exam.setOrigin(OpenExam::kFromRegistry);
    closeFor(RegistryCloseReason::ExamOpened);
    return {};
}

// Reports its own failures through the message sink and returns only whether the open exam now
// holds the selected exam.
bool PatientRegistry::restoreForExport()
{
    const std::optional<RowKey> patient = selectedPatientRow();
    if (!m_store || !patient) {
        m_messages.show(usersMessage(UsersFailure::NoPatientRow));
        return false;
    }
    // Without an exam the open exam would be written under this patient's name.
    if (!patientHasExams()) {
        m_messages.show(usersMessage(UsersFailure::NoExamToExport));
        return false;
    }
    loadSelectedPatient(domain::PatientId{patient->id});
    if (const Result<StorageFailure> restored = restoreSelectedExam(); !restored) {
        m_messages.show(storageMessage(restored));
        return false;
    }
    return true;
}

void PatientRegistry::exportData()
{
    if (restoreForExport())
        Q_EMIT examFileWriteDue();
}

void PatientRegistry::exportExam()
{
    if (restoreForExport())
        Q_EMIT standardExportDue();
}

void PatientRegistry::importData()
{
    Q_EMIT examFileReadDue();
}

Result<UsersFailure> PatientRegistry::usersTabActivated()
{
    // Ordered by name like the patients, and an open table is left as it is.
    return openOrdered(users(), kNome, UsersFailure::UserTable);
}

ResultOf<UserChoice, UsersFailure> PatientRegistry::chooseUser(bool forDeletion, QString& searchText)
{
    // Filled before any check, so the caller gets the name even when the choice fails.
    searchText = currentUserName();
    if (searchText.isEmpty())
        return UsersFailure::UserSearchEmpty;
    DataTable* table = users();
    const DataTable::Lookup found =
        table && table->isActive() ? table->locateBeginsWith(kNome, searchText) : DataTable::Lookup::Failed;
    // A Found lookup also guarantees that the table exists, so currentKey below is reached only on
    // an open table.
    if (found != DataTable::Lookup::Found)
        return UsersFailure::UserNotFound;
    // Deletion opens the registration window in Exclusao mode, anything else in Alteracao.
    return UserChoice(forDeletion ? UserMode::Exclusao : UserMode::Alteracao,
                      domain::UserId{table->currentKey()});
}

void PatientRegistry::userSaved(domain::UserId user)
{
    DataTable* table = users();
    if (!table)
        return;
    // Closing and opening again rereads the table; the stored user becomes current only when the
    // open succeeded and the id is valid.
    table->close();
    if (table->open() && user.valid())
        (void)table->moveToKey(user.value);
}

void PatientRegistry::userDeleted()
{
    DataTable* table = users();
    if (!table)
        return;
    // The open's result is discarded, so a failure leaves the table closed.
    table->close();
    (void)table->open();
}

void PatientRegistry::logout()
{
    // Cleared before the caption is built, so the user menu shows the logged-out caption.
    m_session.loggedIn = false;
    Q_EMIT userMenuChanged(userMenuCaption(m_session));
    m_exam.setReturnToPatientData(false);
    // The origin goes back to 0 and the exam no longer returns to the patient data window.
    m_exam.setOrigin(0);
    closeFor(RegistryCloseReason::Logout);
}

void PatientRegistry::leave()
{
    closeFor(RegistryCloseReason::LeaveProgram);
}

} // namespace quorvex
