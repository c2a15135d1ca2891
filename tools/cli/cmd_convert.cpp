#include "commandline.h"
#include "commands.h"
#include "export/exportexambuilder.h"
#include "export/exportformat.h"
#include "storage/datamodule.h"
#include "storage/examfile.h"
#include "storage/recordadapter.h"
#include "storedexam.h"

#include <QFile>

namespace quorvex::cli {

namespace {

QString formatKeys()
{
    QStringList keys;
    for (const ExportFormat format : kExportFormats)
        keys.append(QString::fromLatin1(exportFormatInfo(format).key));
    return keys.join(QLatin1Char('|'));
}

// An exam file read as "Abre arquivos salvos" reads it: the recording decoded and the measured
// values as the file's value cells hold them.
bool readExam(const QString& path, StoredExam& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(path));
        return false;
    }
    domain::Recording recording;
    const ResultOf<int, StorageFailure> read =
        readExamFile(file.readAll(), out.exam, out.measurement.points, recording);
    if (!read) {
        printError(examFileFailure(path, read.status()));
        return false;
    }
    out.capture.clearSamples();
    out.capture.loadRecording(recording);
    const auto& intervalRow = out.exam.TabelaValores[ExamData::kTableRows - 1];
    for (int i = 0; i < kIntervalCount; ++i)
        out.measurement.intervals[std::size_t(i)] = intervalRow[std::size_t(i)];
    return true;
}

} // namespace

// Writes an exam file, or a stored exam, in one of the standard formats.
int convertCommand(CommandLine& line)
{
    line.addValue(QStringLiteral("to"), QStringLiteral("FORMAT"),
                  QStringLiteral("The format to write: %1 (required).").arg(formatKeys()));
    addTildeOption(line);
    addDatabaseOption(line);
    line.addValue(QStringLiteral("patient"), QStringLiteral("NAME"),
                  QStringLiteral("Converts a stored exam of the patient, named exactly as stored; the first "
                                 "argument is then the exam's number."));
    line.addArgument(QStringLiteral("FILE.crv"),
                     QStringLiteral("The exam file, or with --patient the exam's number."),
                     QStringLiteral("(FILE.crv | EXAM-NUMBER)"));
    line.addArgument(QStringLiteral("OUT"), QStringLiteral("The file to write."));
    if (!line.parse(2, 2))
        return line.exitStatus();
    const std::optional<ExportFormat> format = exportFormatFromKey(line.value(QStringLiteral("to")));
    if (!format)
        return line.usageError(QStringLiteral("--to takes one of %1").arg(formatKeys()));
    const bool stored = line.isSet(QStringLiteral("patient"));
    const QString patient = line.value(QStringLiteral("patient"));
    if (stored && patient.isEmpty())
        return line.usageError(QStringLiteral("--patient takes the patient's name"));
    if (!stored && line.isSet(QLatin1String(kDatabaseOption)))
        return line.usageError(QStringLiteral("--database goes with --patient"));
    const QStringList args = line.arguments();

    StoredExam exam;
    exam.capture.decoder().setVariant(line.isSet(QLatin1String(kTildeOption)) ? FrameVariant::Tilde
                                                                              : FrameVariant::Colon);
    if (stored) {
        auto module = openDatabase(line.value(QLatin1String(kDatabaseOption)), false);
        if (!module || !restoreStoredExam(*module, patient, args[0], exam))
            return 1;
    } else if (!readExam(args[0], exam)) {
        return 1;
    }
    // The writers replace a file only once the new one is whole.
    const Result<ExportFailure> written = writeExport(
        *format, buildExportExam(examFrom(exam.exam, exam.measurement), exam.capture.samples()), args[1]);
    if (!written) {
        printError(exportFailureText(written, args[1]));
        return 1;
    }
    return 0;
}

} // namespace quorvex::cli
