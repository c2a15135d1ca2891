#include "export/exportfile.h"

#include "platform/safefilewrite.h"

namespace quorvex {

Result<ExportFailure> checkExportable(const ExportExam& exam)
{
    if (exam.frames <= 0)
        return ExportFailure::NoRecording;
    if (exam.countsPerMillivolt() == 0)
        return {ExportFailure::UnknownGain, QString::number(exam.gainIndex)};
    return {};
}

Result<ExportFailure> saveExportFile(const QString& path, const QByteArray& bytes)
{
    // Patient data, as the exam files and reports: for this user alone.
    if (const Result<FileWriteFailure> saved = writeFileSafely(path, bytes, FileAccess::OwnerOnly); !saved)
        return {ExportFailure::CannotWrite, saved.detail()};
    return {};
}

} // namespace quorvex
