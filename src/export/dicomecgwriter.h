#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

// DICOM 12-Lead ECG Waveform Storage: patient, study, series, equipment and waveform
// identification, one multiplex group of the twelve leads at 240 samples per second (signed
// 16-bit samples relative to the converter's middle, each channel's sensitivity being the
// microvolts of one count, correction factor 1, baseline 0, lead codes of the MDC scheme), an
// empty acquisition context, and the interval, rate and axis results and the report text as
// text annotations. Explicit VR little endian; new study, series and instance UIDs per file.
Result<ExportFailure> dicomEcgBytes(const ExportExam& exam, QByteArray& bytes);
Result<ExportFailure> writeDicomEcg(const ExportExam& exam, const QString& path);

} // namespace quorvex
