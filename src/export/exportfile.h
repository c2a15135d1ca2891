#pragma once

#include "export/exportexam.h"
#include "export/exportfailure.h"

#include <QByteArray>
#include <QString>

namespace quorvex {

// What every writer checks first: a recording to write and a gain that gives its samples a voltage.
Result<ExportFailure> checkExportable(const ExportExam& exam);

// Writes a finished file's bytes so that a failure leaves any earlier file of that name whole and
// never leaves a partial file behind; the file is readable by this user alone and is never written
// through a symbolic link at its name.
Result<ExportFailure> saveExportFile(const QString& path, const QByteArray& bytes);

} // namespace quorvex
