#pragma once

#include "platform/result.h"

#include <QString>

namespace quorvex {

// Why an exam could not be written in a standard format.
enum class ExportFailure
{
    NoRecording, // the exam holds no recorded samples
    UnknownGain, // the exam's gain index is none of 5, 10 or 20 mm/mV, so no sample has a voltage
    Encoding,    // the format's library refused the data; the detail holds its text
    CannotWrite  // the file could not be written; the detail holds the system's text
};

// The message that tells the user why the exam was not written to `path`.
QString exportFailureText(const Result<ExportFailure>& failure, const QString& path);

} // namespace quorvex
