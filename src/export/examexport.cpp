#include "export/examexport.h"

#include "export/exportfile.h"
#include "platform/messagesink.h"
#include "storage/safefilename.h"

#include <QDir>

#include <algorithm>

namespace quorvex {

std::vector<FileType> exportFileTypes()
{
    std::vector<FileType> types;
    for (const ExportFormat format : kExportFormats) {
        const ExportFormatInfo info = exportFormatInfo(format);
        types.push_back({QString::fromUtf8(info.title), QString::fromLatin1(info.suffix)});
    }
    return types;
}

QString exportFileName(const QString& examNumber, const QString& patientName, ExportFormat format)
{
    return safeFileName(examNumber + patientName) + QString::fromLatin1(exportFormatInfo(format).suffix);
}

QString exportPath(const QString& chosenPath, ExportFormat format)
{
    const QString suffix = QString::fromLatin1(exportFormatInfo(format).suffix);
    if (chosenPath.endsWith(suffix, Qt::CaseInsensitive))
        return chosenPath;
    for (const ExportFormat other : kExportFormats) {
        const QString otherSuffix = QString::fromLatin1(exportFormatInfo(other).suffix);
        if (chosenPath.endsWith(otherSuffix, Qt::CaseInsensitive))
            return chosenPath.chopped(otherSuffix.size()) + suffix;
    }
    return chosenPath + suffix;
}

std::optional<QString> chooseAndExport(const ExportExam& exam, const QString& folder, FileChooser& chooser,
                                       MessageSink& messages)
{
    if (const Result<ExportFailure> exportable = checkExportable(exam); !exportable) {
        messages.show(exportFailureText(exportable, QString()));
        return std::nullopt;
    }
    const ExportFormat first = kExportFormats.front();
    const std::optional<ChosenFile> chosen = chooser.chooseFileToSave(
        QStringLiteral("Exportar exame"),
        QDir(folder).filePath(exportFileName(exam.examNumber, exam.patientName, first)), exportFileTypes());
    if (!chosen || chosen->path.isEmpty())
        return std::nullopt;
    const ExportFormat format =
        kExportFormats[std::size_t(std::clamp(chosen->type, 0, int(kExportFormats.size()) - 1))];
    const QString path = exportPath(chosen->path, format);
    const Result<ExportFailure> written = writeExport(format, exam, path);
    if (!written) {
        messages.show(exportFailureText(written, path));
        return std::nullopt;
    }
    messages.show(QStringLiteral("Exame exportado com sucesso:\n%1").arg(QDir::toNativeSeparators(path)));
    return path;
}

} // namespace quorvex
