#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace quorvex {

// HL7 annotated ECG (aECG, the XML the FDA accepts): a document with its own UUID, the patient as
// the trial subject, one rhythm series with the time sequence (240 samples per second) and the
// twelve lead sequences in microvolts (origin 0, scale one count), the interval, rate and axis
// results as annotations with their units, and the report text as the interpretation statement.
QByteArray aecgBytes(const ExportExam& exam, const QUuid& documentId);
Result<ExportFailure> writeAecg(const ExportExam& exam, const QString& path);

} // namespace quorvex
