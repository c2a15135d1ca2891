#pragma once

#include "storage/examrecords.h"
#include "storage/patientrecords.h"

#include <QDateTime>

namespace quorvex {

class Database;
class MessageSink;

// What became of a save or an import of the open exam that did not fail.
enum class ExamFiling
{
    Stored,
    // Not stored: the user declined to store the exam over its earlier row.
    ResaveDeclined,
    // Not stored: the exam file's exam is already stored with its report.
    AlreadyReported
};

// Which stored patient an exam belongs to. A stored patient is the exam's patient when the name is
// the same and neither the CPF nor the date of birth says otherwise (both given, and different).
enum class PatientMatch
{
    // The patient is found.
    Found,
    // No patient bears the name.
    NoNamesake,
    // Patients bear the name, and the CPF or date of birth tells each of them apart from the exam's.
    OnlyHomonyms,
    // Several patients bear the name and nothing tells which one is the exam's.
    Undecided,
};

// The stored patient an exam belongs to, and how he was told.
struct SamePatient
{
    PatientMatch match = PatientMatch::NoNamesake;
    // The patient found; otherwise the last namesake looked at (none without namesakes).
    domain::PatientId patient;
};

// An exam to file, with what its filing needs besides the row.
struct FilingRequest
{
    // The row's values (ExamRecords::writeExam); exam.patient is whose row a save writes.
    const domain::Exam& exam;
    // The exam number searched for among the patient's exams (an empty one finds the exam stored
    // without a number), and for a save whose exams are searched.
    QString number;
    domain::PatientId searchedPatient;
    // The recording as the row keeps it.
    QByteArray picture;
    // The collection stamp: an exam whose stamp holds 3 characters or fewer has no ECG to store.
    QString collectionStamp;
    QString modifiedBy;
    QDateTime now;
};

// A filing that did not fail: what became of it, the exam row it found or wrote, and its patient.
struct SavedExam
{
    ExamFiling filing = ExamFiling::Stored;
    domain::ExamId exam;
    domain::PatientId patient;
};

// What became of a patient's deletion that did not fail.
enum class PatientDeletion
{
    Deleted,
    // Not deleted: the patient has exams (perhaps filed by another workstation meanwhile).
    HasExams
};

// The clinic's patients and exams over one connection, taking and giving domain values. It keeps
// nothing between calls (no current patient or exam: that is the windows' selection); every
// operation says whether it was done and, when not, why. Saves and imports search and write under
// a lock that every workstation's saves and imports take, so that two of them never both file the
// same exam; no lock is held while the user is asked.
class ClinicStore
{
public:
    // The lock under which saves and imports search and write exams, on every workstation.
    static constexpr int kFilingLock = 0x45584d45;
    // How long a save or an import waits its turn while other workstations hold that lock, trying
    // again, before it fails.
    static constexpr int kTurnWaitMs = 60000;

    explicit ClinicStore(Database& db) : m_db(db), m_patients(db), m_exams(db) {}

    Database& database() { return m_db; }
    // How long a save or an import waits its turn (tests shorten it).
    void setTurnWait(int ms) { m_turnWaitMs = ms; }

    // Patients (PatientRecords).
    ResultOf<Page<PatientRow>, StorageFailure> findPatients(const QString& prefix, const PageRequest& request)
    {
        return m_patients.findPatients(prefix, request);
    }
    ResultOf<std::optional<RowKey>, StorageFailure> firstPatientBeginningWith(const QString& prefix)
    {
        return m_patients.firstPatientBeginningWith(prefix);
    }
    ResultOf<std::optional<domain::Patient>, StorageFailure> firstPatientNamed(const QString& name)
    {
        return m_patients.firstPatientNamed(name);
    }
    ResultOf<std::vector<domain::PatientId>, StorageFailure> patientsNamed(const QString& name)
    {
        return m_patients.patientsNamed(name);
    }
    ResultOf<std::optional<domain::Patient>, StorageFailure> loadPatient(domain::PatientId id)
    {
        return m_patients.loadPatient(id);
    }
    ResultOf<qint64, StorageFailure> examCount(domain::PatientId id) { return m_patients.examCount(id); }
    // The stored patient the exam's patient is (by the name, the CPF and the date of birth): among
    // several namesakes none of whom is told apart, the one whose CPF or date of birth agrees is
    // taken; when none agrees, Undecided.
    ResultOf<SamePatient, StorageFailure> samePatient(const domain::Patient& patient);
    // A new patient row, or the row of patient.id, in a transaction of its own.
    ResultOf<domain::PatientId, StorageFailure> insertPatient(const domain::Patient& patient,
                                                              MessageSink& dialogue);
    Result<StorageFailure> updatePatient(const domain::Patient& patient, MessageSink& dialogue);

    // Exams (ExamRecords).
    ResultOf<Page<ExamRow>, StorageFailure> examsOf(domain::PatientId patient, const PageRequest& request)
    {
        return m_exams.examsOf(patient, request);
    }
    ResultOf<std::optional<FoundExam>, StorageFailure> findExam(domain::PatientId patient,
                                                                const QString& number)
    {
        return m_exams.findExam(patient, number);
    }
    ResultOf<StoredExam, StorageFailure> loadExam(domain::ExamId id) { return m_exams.loadExam(id); }

    // "Grava": the exam as a new row of the patient, or over his exam of the same number after the
    // user agrees (asked through the dialogue, with the lock released; then searched again).
    ResultOf<SavedExam, StorageFailure> saveExam(const FilingRequest& request, MessageSink& dialogue);
    // "Verifica BD": the exam of an exam file, under its patient (samePatient), creating the patient
    // when none is the same person; the report keeps the moment the file gives it. The dialogue
    // is told "Novo paciente", "Paciente já existe", "Novo exame", "Exame já existe", "Já foi
    // Laudado" as each applies, each once. `patient` becomes the exam's patient once the search
    // has run (none when it found none, or a new patient's exam was not filed).
    ResultOf<SavedExam, StorageFailure> importExam(const FilingRequest& request, MessageSink& dialogue,
                                                   domain::PatientId& patient);
    // "Excluir Paciente": the patient's row, when he has no exams. The count and the deletion run
    // under the filing lock (without waiting for it), so that no workstation files an exam for him
    // in between. A patient deleted meanwhile is no failure.
    ResultOf<PatientDeletion, StorageFailure> deletePatient(domain::PatientId id);
    // "Excluir Exame": the exam's row (no lock). An exam deleted meanwhile is no failure.
    Result<StorageFailure> deleteExam(domain::ExamId id);

    // "Grava Laudo": only the report fields of the exam row, in a transaction of its own.
    Result<StorageFailure> saveReport(domain::ExamId id, const domain::Exam& exam, const QDateTime& now,
                                      MessageSink& dialogue);
    // "ECG -> Image": only the recording of the exam row.
    Result<StorageFailure> saveRecording(domain::ExamId id, const QByteArray& picture);

private:
    // Begins a transaction (under the filing lock when `filing`), trying again while another
    // workstation holds the lock (told through the dialogue's notice) for up to the turn wait;
    // false with the engine's reason when the turn never came or the failure is no wait.
    bool beginInTurn(MessageSink& dialogue, bool filing = true);
    // With the filing lock held, after the exam search: the ECG check, the re-save question and the
    // row itself, committed. When the question is due the lock is released and the user asked;
    // nothing when they agree (the caller searches again, with `agreed` now true).
    std::optional<ResultOf<SavedExam, StorageFailure>>
    fileExam(const FilingRequest& request, std::optional<domain::ExamId> found, domain::PatientId patient,
             ReportMoment moment, bool& agreed, MessageSink& dialogue);
    // Rolls the transaction back and gives the failure.
    Result<StorageFailure> abandon(Result<StorageFailure> failure);

    Database& m_db;
    PatientRecords m_patients;
    ExamRecords m_exams;
    int m_turnWaitMs = kTurnWaitMs;
};

} // namespace quorvex
