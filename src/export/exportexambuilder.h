#pragma once

#include "export/exportexam.h"

namespace quorvex {

class LeadSamples;
struct ExamData;
struct MeasurementSet;

// The one way from the open exam to what the standard formats carry: its record, its measured
// results and the recording (samples 0..count-1 of every lead). Texts are trimmed; a clinical value
// of "0" or a text without a number is "not given".
ExportExam buildExportExam(const ExamData& exam, const MeasurementSet& measurements,
                           const LeadSamples& samples);

// The number in a measured-result text ("0.100s", "75 bpm", "+ 60°", "- 50°"); none for a blank
// or unreadable text.
std::optional<double> resultValue(const QString& text);

} // namespace quorvex
