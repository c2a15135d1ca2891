#include "export/exportformat.h"

#include "export/aecgwriter.h"
#include "export/dicomecgwriter.h"
#include "export/edfwriter.h"
#include "export/scpecgwriter.h"

namespace quorvex {

ExportFormatInfo exportFormatInfo(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Dicom:
        return {"dicom", ".dcm", "DICOM ECG de 12 derivações (*.dcm)"};
    case ExportFormat::ScpEcg:
        return {"scp", ".scp", "SCP-ECG (*.scp)"};
    case ExportFormat::Aecg:
        return {"aecg", ".xml", "HL7 aECG (*.xml)"};
    case ExportFormat::Edf:
        return {"edf", ".edf", "EDF+ (*.edf)"};
    }
    return {"", "", ""};
}

std::optional<ExportFormat> exportFormatFromKey(const QString& key)
{
    for (const ExportFormat format : kExportFormats)
        if (key == QLatin1String(exportFormatInfo(format).key))
            return format;
    return std::nullopt;
}

Result<ExportFailure> writeExport(ExportFormat format, const ExportExam& exam, const QString& path)
{
    switch (format) {
    case ExportFormat::Dicom:
        return writeDicomEcg(exam, path);
    case ExportFormat::ScpEcg:
        return writeScpEcg(exam, path);
    case ExportFormat::Aecg:
        return writeAecg(exam, path);
    case ExportFormat::Edf:
        return writeEdf(exam, path);
    }
    return {ExportFailure::Encoding, QStringLiteral("unknown format")};
}

} // namespace quorvex
