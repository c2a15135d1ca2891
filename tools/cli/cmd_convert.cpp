/*
 * Converts one exam into one of the standard export formats, taking it either from an exam file or
 * from a patient's stored exam in the database. Both paths fill the same StoredExam's capture
 * store with the recording and a domain::Exam with the exam's values, and the export writer then
 * reads both together. The frame variant is set on the decoder before either source is loaded into
 * that capture store.
 */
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

// Joins the key of every entry of kExportFormats with '|', so that with keys a, b and c the result
// is "a|b|c". The help text and the --to error message both use it.
QString formatKeys()
{
    QStringList keys;
    for (const ExportFormat format : kExportFormats)
        keys.append(QString::fromLatin1(exportFormatInfo(format).key));
    return keys.join(QLatin1Char('|'));
}

// An exam file read as "Abre arquivos salvos" reads it: the recording into the capture store and
// the measured values as the file's value cells hold them.
bool readExam(const QString& path, CapturePipeline& capture, domain::Exam& exam)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The size is checked before readAll, so a file over kMaxExamFileSize is never read into
    // memory.
    if (file.size() > kMaxExamFileSize) {
        printError(QStringLiteral("%1: too large for an exam file").arg(path));
        return false;
    }
    ResultOf<ExamFileContents, StorageFailure> read = readExamFile(file.readAll());
    if (!read) {
        printError(examFileFailure(path, read.status()));
        return false;
    }
    // The old samples are cleared first, so none of them are mixed into the recording that is
    // loaded next.
    capture.clearSamples();
    capture.loadRecording(read.value().recording);
    // The exam is moved out of the read result, which is not used after this point.
    exam = std::move(read.value().exam);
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
    // Exactly two arguments: the source, and OUT.
    if (!line.parse(2, 2))
        return line.exitStatus();
    const std::optional<ExportFormat> format = exportFormatFromKey(line.value(QStringLiteral("to")));
    if (!format)
        return line.usageError(QStringLiteral("--to takes one of %1").arg(formatKeys()));
    const bool stored = line.isSet(QStringLiteral("patient"));
    const QString patient = line.value(QStringLiteral("patient"));
    // --patient was given but with an empty value. An empty name would be looked up as a name like
    // any other, so it is refused here.
    if (stored && patient.isEmpty())
        return line.usageError(QStringLiteral("--patient takes the patient's name"));
    // --database is refused without --patient, because only the stored-exam path opens a database.
    if (!stored && line.isSet(QLatin1String(kDatabaseOption)))
        return line.usageError(QStringLiteral("--database goes with --patient"));
    const QStringList args = line.arguments();

    StoredExam source;
    // --tilde picks FrameVariant::Tilde and no flag picks Colon, for whichever source is loaded
    // next.
    source.capture.decoder().setVariant(line.isSet(QLatin1String(kTildeOption)) ? FrameVariant::Tilde
                                                                                : FrameVariant::Colon);
    domain::Exam exam;
    if (stored) {
        // Passing false makes openDatabase require an existing database and never create one. When
        // it fails, it has already printed the reason.
        auto module = openDatabase(line.value(QLatin1String(kDatabaseOption)), false);
        if (!module || !restoreStoredExam(*module, patient, args[0], source))
            return 1;
        // The stored path builds the exam from both the stored record and its measurement. The
        // file path gets its exam straight from readExam.
        exam = examFrom(source.exam, source.measurement);
    } else if (!readExam(args[0], source.capture, exam)) {
        return 1;
    }
    // The writers replace a file only once the new one is whole.
    const Result<ExportFailure> written =
        writeExport(*format, buildExportExam(exam, source.capture.samples()), args[1]);
    if (!written) {
        // The writer's failure text names args[1], the output path.
        printError(exportFailureText(written, args[1]));
        return 1;
    }
    return 0;
}

} // namespace quorvex::cli
