#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"
#include "export/studyidentity.h"

#include <QByteArray>

namespace quorvex {

// The DICOM objects that carry one version of an exam to the PACS, each a DICOM file's bytes.
struct DicomStudyObjects
{
    QByteArray waveform; // 12-lead ECG waveform
    QByteArray report;   // the report page as an Encapsulated PDF; empty without a report page
};

// The 12-lead ECG waveform as the file export writes it (dicomEcgBytes), in the study, series and
// instance of `identity`, with its accession number, and its referring physician and study
// description when the order gives them; and the report page `reportPdf` (the PDF file the
// program prints; none when empty) as an Encapsulated PDF object of the same study and patient in
// a series of its own, referring to the waveform it was made from.
ResultOf<DicomStudyObjects, ExportFailure>
buildDicomStudy(const ExportExam& exam, const StudyIdentity& identity, const QByteArray& reportPdf);

} // namespace quorvex
