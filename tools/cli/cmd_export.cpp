#include "commandline.h"
#include "commands.h"
#include "storage/datamodule.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"
#include "storedexam.h"

namespace quorvex::cli {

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

    StoredExam stored;
    if (!restoreStoredExam(*module, patient, rest[0], stored))
        return 1;
    // The restored exam with its value cells and marked points. The library's writer:
    // on any failure the previous file of that name stays as it was.
    domain::Exam exam = examFrom(stored.exam);
    exam.measurements.points.v = stored.measurement.points.v;
    const Result<StorageFailure> saved =
        saveExamFile(rest[1], buildExamFile(exam, recordingOf(stored.capture.samples())));
    if (!saved) {
        printError(QStringLiteral("cannot write %1: %2").arg(rest[1], saved.detail()));
        return 1;
    }
    return 0;
}

} // namespace quorvex::cli
