#pragma once

#include "capture/leadsamples.h"
#include "storage/examfile.h"

#include <cstdint>
#include <optional>

namespace quorvex {

// A test's own capture store takes an exam file's recording as the program's pipeline does before
// it decodes it: the history holds the recording, the lead arrays are cleared. Only when the file
// was read; otherwise the store is left as it was.
inline ResultOf<int, StorageFailure> readExamFile(const QByteArray& bytes, ExamData& exam, PointTable& points,
                                                  LeadSamples& samples, std::vector<CutText>* cut = nullptr)
{
    domain::Recording recording;
    ResultOf<int, StorageFailure> read = readExamFile(bytes, exam, points, recording, cut);
    if (read) {
        samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording.bytes.constData()),
                              int(recording.bytes.size()));
        samples.clearSamples();
    }
    return read;
}

inline ResultOf<int, StorageFailure> readExamFile(const QString& path, ExamData& exam, PointTable& points,
                                                  LeadSamples& samples, std::vector<CutText>* cut = nullptr)
{
    domain::Recording recording;
    ResultOf<int, StorageFailure> read = readExamFile(path, exam, points, recording, cut);
    if (read) {
        samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording.bytes.constData()),
                              int(recording.bytes.size()));
        samples.clearSamples();
    }
    return read;
}

// A restored exam's recording into a test's own capture store, decoded, as the program's pipeline
// takes it from the exam store; none: the history as after a reset, the first samples cleared.
inline void loadRestoredRecording(LeadSamples& samples, const std::optional<domain::Recording>& recording)
{
    if (recording)
        samples.loadRecording(reinterpret_cast<const std::uint8_t*>(recording->bytes.constData()),
                              int(recording->bytes.size()));
    else
        samples.clearRecording();
    samples.rebuildFromHistory();
}

} // namespace quorvex
