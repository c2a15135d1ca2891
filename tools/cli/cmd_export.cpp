#include "acquisition/capturepipeline.h"
#include "commands.h"
#include "measurement/computations.h"
#include "measurement/measurementset.h"
#include "platform/messagesink.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examfile.h"
#include "storage/examstore.h"
#include "storage/examwindowtexts.h"

#include <QSaveFile>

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
int exportCommand(const QStringList& args)
{
    QString database;
    QString patient;
    QStringList rest;
    bool bad = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else if (a == QLatin1String("--patient") && i + 1 < args.size())
            patient = args[++i];
        else if (a.startsWith(QLatin1String("--")))
            bad = true;
        else
            rest.append(a);
    }
    if (bad || patient.isEmpty() || rest.size() != 2) {
        printError(
            QStringLiteral("usage: quorvex-cli export [--database FILE] --patient NAME EXAM-NUMBER OUT.crv"));
        return 2;
    }
    auto module = openDatabase(database, true);
    if (!module)
        return 1;

    ExamData exam;
    MeasurementSet measurement;
    CapturePipeline capture;
    LeadSamples& samples = capture.samples();
    ExamWindowTexts texts;
    ErrorMessageSink messages;
    ExamStore store(*module, exam, measurement, samples, texts, messages);
    // The amplitude rows are not stored: they are measured again from the points and samples,
    // while the stored interval and ST texts stay as they are.
    store.setAfterRestore([&] {
        if (measurement.points.x(PointTable::PStart) == 0)
            return;
        MeasurementSet replay;
        replay.points = measurement.points;
        replayMeasurement(replay, samples, placedIntervalSteps(replay.points));
        for (int r = 0; r < kAmplitudeRows; ++r)
            for (int k = 0; k < kLeadCount; ++k)
                exam.TabelaValores[std::size_t(r)][std::size_t(k)] =
                    replay.amplitudes[std::size_t(r)][std::size_t(k)];
    });

    exam.Nome = patient;
    if (store.findPatientByName() < 0) {
        printError(QStringLiteral("patient not found: %1").arg(patient));
        return 1;
    }
    store.loadPatient();
    if (store.findExamByNumber(rest[0]) == -1) {
        printError(QStringLiteral("exam %1 not found for patient %2").arg(rest[0], patient));
        return 1;
    }
    store.restoreExamRecord();
    QSaveFile out(rest[1]);
    if (!out.open(QIODevice::WriteOnly)) {
        printError(QStringLiteral("cannot write %1: %2").arg(rest[1], out.errorString()));
        return 1;
    }
    out.write(buildExamFile(exam, measurement.points, samples));
    if (!out.commit()) {
        printError(QStringLiteral("cannot write %1: %2").arg(rest[1], out.errorString()));
        return 1;
    }
    return 0;
}

} // namespace quorvex::cli
