#pragma once

#include "domain/recording.h"
#include "storage/datatable.h"
#include "storage/storagefailure.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorvex {

class DataModule;
class LeadSamples;
class MessageSink;
struct ExamData;
struct ExamWindowTexts;
struct MeasurementSet;

// What became of a save or an import of the open exam that did not fail.
enum class ExamFiling
{
    Stored,
    // Not stored: the user declined to store the exam over its earlier row.
    ResaveDeclined,
    // Not stored: the exam file's exam is already stored with its report.
    AlreadyReported
};
using FilingResult = ResultOf<ExamFiling, StorageFailure>;

// Which stored patient an exam belongs to. A stored patient is the exam's patient when the name is
// the same and neither the CPF nor the date of birth says otherwise (both given, and different).
enum class PatientMatch
{
    // The patient is found (now current, in ExamData.idPaciente).
    Found,
    // No patient bears the name.
    NoNamesake,
    // Patients bear the name, and the CPF or date of birth tells each of them apart from the exam's.
    OnlyHomonyms,
    // Several patients bear the name and nothing tells which one is the exam's.
    Undecided,
};

// The date and time a filed report gets: the moment of the save, or, for an exam read from an exam
// file, the ones the file holds (filing a file changes none of its values).
enum class ReportMoment
{
    Now,
    AsRead
};

// Moves the open exam between memory and the database: stores it as one row of "Paciente",
// restores a stored row, stores the report alone, files an exam read from an exam file, finds
// patients and exams and writes patient rows. Every save is one transaction: when any part of
// it fails the stored row stays as it was and the user is told. The searches that decide
// whether a patient or an exam is new run inside that transaction, under a lock that every
// workstation's saves and imports take, so that two of them never both file the same exam.
class ExamStore
{
public:
    // The lock under which saves and imports search and write exams, on every workstation.
    static constexpr int kFilingLock = 0x45584d45;
    // How long a save or an import waits its turn while other workstations hold that lock, trying
    // again, before it fails.
    static constexpr int kTurnWaitMs = 60000;

    ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement, const LeadSamples& samples,
              ExamWindowTexts& texts, MessageSink& messages);

    // The clock for today's date and the current time (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Runs after a restore has rebuilt the recording: the measurement step, the amplitude table
    // and the review are set up there from the restored points and samples.
    void setAfterRestore(std::function<void()> callback) { m_afterRestore = std::move(callback); }
    // Takes a restored exam's recording into the capture store and decodes it, before the
    // after-restore step; none when the row holds no usable picture. The store's owner sets it:
    // the exam store only reads the capture store.
    using RecordingLoader = std::function<void(const std::optional<domain::Recording>&)>;
    void setRecordingLoader(RecordingLoader loader) { m_loadRecording = std::move(loader); }
    // How long a save or an import waits its turn (tests shorten it).
    void setTurnWait(int ms) { m_turnWaitMs = ms; }

    // The operations below give back why they failed; the caller shows it (storageMessage). The
    // questions and notices of their dialogue ("Novo paciente", the re-save question), and the
    // failures after which they go on ("Arquivo sem curva de ECG"), go to the message sink.

    // "Grava": the open exam as a new row of the current patient, or over the row of the same
    // exam number after the user agrees. No lock is held while the user is asked. SaveAborted
    // tells whether it was stored.
    FilingResult saveExamRecord();
    // "ECG -> Image": the history ring as the picture, into "Curva" of the row being edited.
    Result<StorageFailure> curveToImage();
    // "Restaura  Curva": the current exam row into the open exam and the windows.
    Result<StorageFailure> restoreExamRecord();
    // "Verifica BD": files an exam read from an exam file under its patient (findSamePatient),
    // creating the patient when none is the same person. An exam without a patient name ("(null)"
    // in the file) or without a recording (fewer than two bytes) is refused. The report keeps the
    // date and time the file gives it.
    FilingResult importExam();
    // "Grava Laudo": only the report fields of the current exam row.
    Result<StorageFailure> saveReport();
    // The idPaciente of the patient named exactly ExamData.Nome (now current), else -1 (also in
    // ExamData.idPaciente, which is -1 after a failed search too).
    ResultOf<int, StorageFailure> findPatientByName();
    // The stored patient the open exam belongs to (by the name, the CPF and the date of birth of
    // ExamData); when found, he is current and in ExamData.idPaciente, else that is -1. Among
    // several namesakes none of whom is told apart, the one whose CPF or date of birth agrees is
    // taken; when none agrees, the exam's patient is Undecided.
    ResultOf<PatientMatch, StorageFailure> findSamePatient();
    // The patient of that idPaciente (now current), else -1; ExamData.idPaciente follows.
    ResultOf<int, StorageFailure> findPatientById(qint64 id);
    // The idPaciente of every patient named exactly ExamData.Nome, in the table's order.
    ResultOf<std::vector<qint64>, StorageFailure> patientsNamed();
    // The exam number of the current patient's exam `number` (now current), else -1.
    ResultOf<int, StorageFailure> findExamByNumber(const QString& number);
    // The current patient row into the open exam and the windows.
    void loadPatient();
    // The registration window into a new or the current patient row; the row written becomes
    // ExamData.idPaciente.
    Result<StorageFailure> insertPatient();
    Result<StorageFailure> updatePatient();

    // The patient window shows the open exam's fields (after an exam file was read).
    void showExamData();

private:
    Result<StorageFailure> writePatient(bool insert);
    // Begins a transaction (under the filing lock when `filing`), trying again while another
    // workstation holds the lock (told through the message sink's notice) for up to the turn wait;
    // false with the engine's reason when the turn never came or the failure is no wait.
    bool beginInTurn(bool filing = true);
    // With the filing lock held, after the exam search: the ECG check, the re-save question and
    // the row itself, committed. When the question is due the lock is released and the user
    // asked; nothing when they agree (the caller searches again, with `agreed` now true).
    std::optional<FilingResult> fileExam(bool exists, bool& agreed, ReportMoment moment);
    // With the filing lock held: a patient row for the open exam, then the exam.
    FilingResult fileNewPatient(bool& agreed);
    // Writes the exam row (new, or over the current one) and commits.
    FilingResult writeExamRow(bool exists, ReportMoment moment);
    // Rolls the filing transaction back and marks the save as aborted.
    Result<StorageFailure> abandon(Result<StorageFailure> failure);
    // Opens the table and locates the value; a failure closes the table.
    ResultOf<DataTable::Lookup, StorageFailure>
    locate(DataTable& table, const QString& field, const QString& value, StorageFailure failure,
           DataTable::EmptyText empty = DataTable::EmptyText::MatchesNothing);
    QDateTime now() const;

    DataModule& m_data;
    ExamData& m_exam;
    MeasurementSet& m_measurement;
    const LeadSamples& m_samples;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_afterRestore;
    RecordingLoader m_loadRecording;
    int m_turnWaitMs = kTurnWaitMs;
};

} // namespace quorvex
