#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

// EDF+ (continuous): the whole recording in 1-second data records of 240 samples per lead, the
// last record filled up by repeating each lead's last sample, and an "EDF Annotations" signal
// that marks where the recording ends. Samples are in microvolts, exactly: one digital step is
// one count of the converter.
QByteArray edfBytes(const ExportExam& exam);
Result<ExportFailure> writeEdf(const ExportExam& exam, const QString& path);

// The caption of the annotation at the end of the recording.
inline constexpr const char* kRecordingEndAnnotation = "Fim do registro";

} // namespace quorvex
