#include "export/exportfile.h"

#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {ExportFailure::CannotWrite, file.errorString()};
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return {ExportFailure::CannotWrite, error};
    }
    if (!file.commit())
        return {ExportFailure::CannotWrite, file.errorString()};
    return {};
}

} // namespace quorvex
