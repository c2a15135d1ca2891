#pragma once

#include "acquisition/capturepipeline.h"
#include "measurement/measurementset.h"
#include "storage/examdata.h"

#include <QString>

namespace quorvex {
class DataModule;
}

namespace quorvex::cli {

// A stored exam as the patient registry opens it: the patient's row and the exam's, the
// recording decoded, the measurement recomputed from its points, and the value cells as the
// measured-values window then shows them.
struct StoredExam
{
    ExamData exam;
    MeasurementSet measurement;
    CapturePipeline capture;
};

// Restores exam `examNumber` of the patient named exactly `patient` (of the one namesake who has
// such an exam); prints why and returns false when it cannot.
bool restoreStoredExam(DataModule& module, const QString& patient, const QString& examNumber,
                       StoredExam& out);

} // namespace quorvex::cli
