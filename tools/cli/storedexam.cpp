#include "storedexam.h"

#include "commands.h"
#include "measurement/computations.h"
#include "platform/messagesink.h"
#include "storage/datamodule.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

namespace quorvex::cli {

namespace {

class ErrorMessageSink : public MessageSink
{
public:
    void show(const QString& text) override { printError(text); }
    bool confirm(const QString&, const QString&) override { return false; }
};

} // namespace

bool restoreStoredExam(DataModule& module, const QString& patient, const QString& examNumber, StoredExam& out)
{
    ExamData& exam = out.exam;
    MeasurementSet& measurement = out.measurement;
    const LeadSamples& samples = out.capture.samples();
    ExamWindowTexts texts;
    ErrorMessageSink messages;
    ExamStore store(module, exam, measurement, samples, texts, messages);
    store.setRecordingLoader(
        [&out](const std::optional<domain::Recording>& recording) { out.capture.loadRecording(recording); });
    // The value cells are what the measured-values window shows after the restore.
    store.setAfterRestore([&] {
        recomputeAfterRestore(measurement, samples);
        for (int r = 0; r < kAmplitudeRows; ++r)
            for (int k = 0; k < kLeadCount; ++k)
                exam.TabelaValores[std::size_t(r)][std::size_t(k)] =
                    measurement.amplitudes[std::size_t(r)][std::size_t(k)];
        for (int k = 0; k < kLeadCount; ++k)
            exam.TabelaValores[4][std::size_t(k)] = measurement.st[std::size_t(k)];
        auto& intervalRow = exam.TabelaValores[5];
        for (int i = 0; i < kIntervalCount; ++i)
            intervalRow[std::size_t(i)] = measurement.intervals[std::size_t(i)];
        intervalRow[10] = measurement.intervals[Interval::SAT];
        intervalRow[11] = measurement.intervals[Interval::SAT];
    });

    exam.Nome = patient;
    const ResultOf<std::vector<qint64>, StorageFailure> named = store.patientsNamed();
    if (!named) {
        printError(storageMessage(named));
        return false;
    }
    if (named.value().empty()) {
        printError(QStringLiteral("patient not found: %1").arg(patient));
        return false;
    }
    // Namesakes are different people: the exam is the one patient's of that name who has it.
    std::vector<qint64> holders;
    for (const qint64 id : named.value()) {
        const ResultOf<int, StorageFailure> found = store.findPatientById(id);
        const ResultOf<int, StorageFailure> examFound =
            found ? store.findExamByNumber(examNumber) : ResultOf<int, StorageFailure>(found.status());
        if (!examFound) {
            printError(storageMessage(examFound));
            return false;
        }
        if (examFound.value() != -1)
            holders.push_back(id);
    }
    if (holders.empty()) {
        printError(QStringLiteral("exam %1 not found for patient %2").arg(examNumber, patient));
        return false;
    }
    if (holders.size() > 1) {
        printError(QStringLiteral("%1 patients named %2 have an exam %3; cannot tell whose to take")
                       .arg(holders.size())
                       .arg(patient, examNumber));
        return false;
    }
    if (const ResultOf<int, StorageFailure> found = store.findPatientById(holders.front()); !found) {
        printError(storageMessage(found));
        return false;
    }
    store.loadPatient();
    if (const ResultOf<int, StorageFailure> examFound = store.findExamByNumber(examNumber); !examFound) {
        printError(storageMessage(examFound));
        return false;
    }
    if (const Result<StorageFailure> restored = store.restoreExamRecord(); !restored) {
        printError(storageMessage(restored));
        return false;
    }
    return true;
}

} // namespace quorvex::cli
