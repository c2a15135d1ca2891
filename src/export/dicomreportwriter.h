#pragma once

#include "export/exportfailure.h"
#include "export/studyidentity.h"

#include <QByteArray>

class DcmDataset;
class DcmFileFormat;
class OFCondition;

namespace quorvex {

// The report page as a DICOM Encapsulated PDF object: the patient and study modules copied from
// the exam's 12-lead ECG waveform `waveform` (so that both objects say the same of the patient and
// the study), the series and instance of the report in `identity`, the PDF file whole, and a
// reference to the waveform it was made from. Explicit VR little endian.
Result<ExportFailure> dicomReportBytes(const DcmDataset& waveform, const StudyIdentity& identity,
                                       const QByteArray& pdf, QByteArray& bytes);

// The bytes of a DICOM file (preamble, meta header, data set) in explicit VR little endian, its
// meta header brought up to date with the data set.
OFCondition dicomFileBytes(DcmFileFormat& file, QByteArray& bytes);

} // namespace quorvex
