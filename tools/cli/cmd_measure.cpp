#include "acquisition/capturepipeline.h"
#include "commandline.h"
#include "commands.h"
#include "measurement/computations.h"
#include "measurementjson.h"
#include "storage/examfile.h"

#include <QFile>
#include <QJsonDocument>

namespace quorvex::cli {

// Reads an exam file, decodes its recording and recomputes every result from its point table,
// as the measurement clicks it records would; prints the results as JSON.
int measureCommand(CommandLine& line)
{
    addTildeOption(line);
    line.addArgument(QStringLiteral("FILE.crv"), QStringLiteral("The exam file."));
    if (!line.parse(1, 1))
        return line.exitStatus();
    const bool tilde = line.isSet(QLatin1String(kTildeOption));
    const QString path = line.arguments().front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return 1;
    }
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();

    CapturePipeline capture;
    capture.decoder().setVariant(tilde ? FrameVariant::Tilde : FrameVariant::Colon);
    const LeadSamples& samples = capture.samples();

    MeasurementSet set;
    const ResultOf<ExamFileContents, StorageFailure> read = readExamFile(bytes);
    if (!read) {
        printError(examFileFailure(path, read.status()));
        return 1;
    }
    set.points.v = read.value().exam.measurements.points.v;
    capture.clearSamples();
    capture.loadRecording(read.value().recording);
    replayMeasurement(set, samples, placedIntervalSteps(set.points));

    printOut(QJsonDocument(measurementResultsJson(set)).toJson());
    return 0;
}

} // namespace quorvex::cli
