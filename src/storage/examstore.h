#pragma once

#include "storage/datatable.h"
#include "storage/storagefailure.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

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

    ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement, LeadSamples& samples,
              ExamWindowTexts& texts, MessageSink& messages);

    // The clock for today's date and the current time (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Runs after a restore has rebuilt the recording: the measurement step, the amplitude table
    // and the review are set up there from the restored points and samples.
    void setAfterRestore(std::function<void()> callback) { m_afterRestore = std::move(callback); }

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
    // "Verifica BD": files an exam read from an exam file, creating its patient when needed. An
    // exam without a patient name ("(null)" in the file) is refused. The report keeps the date and
    // time the file gives it.
    FilingResult importExam();
    // "Grava Laudo": only the report fields of the current exam row.
    Result<StorageFailure> saveReport();
    // The idPaciente of the patient named exactly ExamData.Nome (now current), else -1 (also in
    // ExamData.idPaciente, which is -1 after a failed search too).
    ResultOf<int, StorageFailure> findPatientByName();
    // The exam number of the current patient's exam `number` (now current), else -1.
    ResultOf<int, StorageFailure> findExamByNumber(const QString& number);
    // The current patient row into the open exam and the windows.
    void loadPatient();
    // The registration window into a new or the current patient row.
    Result<StorageFailure> insertPatient();
    Result<StorageFailure> updatePatient();

    // The patient window shows the open exam's fields (after an exam file was read).
    void showExamData();

private:
    Result<StorageFailure> writePatient(bool insert);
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
    LeadSamples& m_samples;
    ExamWindowTexts& m_texts;
    MessageSink& m_messages;
    std::function<QDateTime()> m_clock;
    std::function<void()> m_afterRestore;
};

} // namespace quorvex
