#pragma once

#include "domain/exam.h"
#include "export/exportexam.h"

namespace quorvex {

class LeadSamples;

// The one way from an exam to what the standard formats carry: its fields, its measured results
// and the recording (samples 0..count-1 of every lead). The fields are read from their texts,
// trimmed, as the exam shows them; a clinical value of "0" or a text without a number is "not
// given".
ExportExam buildExportExam(const domain::Exam& exam, const LeadSamples& samples);

// The number in a measured-result text ("0.100s", "75 bpm", "+ 60°", "- 50°"); none for a blank
// or unreadable text.
std::optional<double> resultValue(const QString& text);

} // namespace quorvex
