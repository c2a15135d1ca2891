#include "acquisition/capturepipeline.h"
#include "commandline.h"
#include "commands.h"
#include "measurement/computations.h"
#include "measurement/measurementset.h"
#include "platform/messagesink.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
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

// Writes a stored exam of a patient as an exam file.
int exportCommand(CommandLine& line)
{
    addDatabaseOption(line);
    line.addValue(QStringLiteral("patient"), QStringLiteral("NAME"),
                  QStringLiteral("The patient's name, exactly as stored (required)."));
    line.addArgument(QStringLiteral("EXAM-NUMBER"), QStringLiteral("The exam's number."));
    line.addArgument(QStringLiteral("OUT.crv"), QStringLiteral("The exam file to write."));
    if (!line.parse(2, 2))
        return line.exitStatus();
    const QString patient = line.value(QStringLiteral("patient"));
    if (patient.isEmpty())
        return line.usageError();
    const QStringList rest = line.arguments();
    auto module = openDatabase(line.value(QLatin1String(kDatabaseOption)), false);
    if (!module)
        return 1;

    ExamData exam;
    MeasurementSet measurement;
    CapturePipeline capture;
    LeadSamples& samples = capture.samples();
    ExamWindowTexts texts;
    ErrorMessageSink messages;
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    // The file's value cells are what the measured-values window shows after the restore.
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
        return 1;
    }
    if (patientFound.value() < 0) {
        printError(QStringLiteral("patient not found: %1").arg(patient));
        return 1;
    }
    store.loadPatient();
    const ResultOf<int, StorageFailure> examFound = store.findExamByNumber(rest[0]);
    if (!examFound) {
        printError(storageMessage(examFound));
        return 1;
    }
    if (examFound.value() == -1) {
        printError(QStringLiteral("exam %1 not found for patient %2").arg(rest[0], patient));
        return 1;
    }
    if (const Result<StorageFailure> restored = store.restoreExamRecord(); !restored) {
        printError(storageMessage(restored));
        return 1;
    }
    // The library's writer: on any failure the previous file of that name stays as it was.
    const Result<StorageFailure> saved =
        saveExamFile(rest[1], buildExamFile(exam, measurement.points, samples));
    if (!saved) {
        printError(QStringLiteral("cannot write %1: %2").arg(rest[1], saved.detail()));
        return 1;
    }
    return 0;
}

} // namespace quorvex::cli
