#pragma once

#include "domain/recording.h"
#include "storage/clinicstore.h"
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

using FilingResult = ResultOf<ExamFiling, StorageFailure>;

// Moves the open exam between memory and the database: stores it as one row of "Paciente",
// restores a stored row, stores the report alone, files an exam read from an exam file, finds
// patients and exams and writes patient rows. Every save is one transaction: when any part of
// it fails the stored row stays as it was and the user is told. The searches that decide
// whether a patient or an exam is new run inside that transaction, under a lock that every
// workstation's saves and imports take, so that two of them never both file the same exam.
//
// The rows are read and written by the clinic store (ClinicStore) as domain values, through the
// record adapter. While the registry still shows the data module's tables, the current patient and
// exam are those tables' current rows: the operations take them from there, and those that find or
// write a row make it current as they always have.
class ExamStore
{
public:
    // The lock under which saves and imports search and write exams, on every workstation.
    static constexpr int kFilingLock = ClinicStore::kFilingLock;
    // How long a save or an import waits its turn while other workstations hold that lock, trying
    // again, before it fails.
    static constexpr int kTurnWaitMs = ClinicStore::kTurnWaitMs;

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
    void setTurnWait(int ms) { m_store.setTurnWait(ms); }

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
    // The exam of that key into the open exam and the windows; NoExam when no row has it.
    Result<StorageFailure> restoreExam(domain::ExamId id);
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
    // The patient of that key into the open exam and the windows (nothing when no row has it).
    void loadPatient(domain::PatientId id);
    // The registration window into a new or the current patient row; the row written becomes
    // ExamData.idPaciente.
    Result<StorageFailure> insertPatient();
    Result<StorageFailure> updatePatient();

    // The patient window shows the open exam's fields (after an exam file was read).
    void showExamData();

private:
    Result<StorageFailure> writePatient(bool insert);
    // The open exam as its row is written: the patient window's texts over the open exam's fields,
    // the measurement's results and marked points.
    domain::Exam rowExam() const;
    // The recording of the capture store as the row keeps it.
    QByteArray picture() const;
    // The patient whose exams the exams' table shows (none: no exam is shown).
    domain::PatientId shownPatient() const;
    // What a filing became, into the open exam and the tables' current rows.
    FilingResult filed(const ResultOf<SavedExam, StorageFailure>& saved);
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
    ClinicStore m_store;
};

} // namespace quorvex
