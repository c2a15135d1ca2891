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
    LeadSamples& samples = out.capture.samples();
    ExamWindowTexts texts;
    ErrorMessageSink messages;
    ExamStore store(module, exam, measurement, samples, texts, messages);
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
    const ResultOf<int, StorageFailure> patientFound = store.findPatientByName();
    if (!patientFound) {
        printError(storageMessage(patientFound));
        return false;
    }
    if (patientFound.value() < 0) {
        printError(QStringLiteral("patient not found: %1").arg(patient));
        return false;
    }
    store.loadPatient();
    const ResultOf<int, StorageFailure> examFound = store.findExamByNumber(examNumber);
    if (!examFound) {
        printError(storageMessage(examFound));
        return false;
    }
    if (examFound.value() == -1) {
        printError(QStringLiteral("exam %1 not found for patient %2").arg(examNumber, patient));
        return false;
    }
    if (const Result<StorageFailure> restored = store.restoreExamRecord(); !restored) {
        printError(storageMessage(restored));
        return false;
    }
    return true;
}

} // namespace quorvex::cli
