#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvex {

enum class ExportFormat
{
    Dicom,
    ScpEcg,
    Aecg,
    Edf
};

inline constexpr std::array<ExportFormat, 4> kExportFormats = {ExportFormat::Dicom, ExportFormat::ScpEcg,
                                                               ExportFormat::Aecg, ExportFormat::Edf};

struct ExportFormatInfo
{
    const char* key;    // the format's name on the command line: "dicom", "scp", "aecg", "edf"
    const char* suffix; // the file name's usual ending
    const char* title;  // what the save dialog shows
};

ExportFormatInfo exportFormatInfo(ExportFormat format);
// The format a command-line name stands for.
std::optional<ExportFormat> exportFormatFromKey(const QString& key);

// Writes the exam in the format; the file appears whole or not at all.
Result<ExportFailure> writeExport(ExportFormat format, const ExportExam& exam, const QString& path);

} // namespace quorvex
