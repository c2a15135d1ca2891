#pragma once

#include "domain/exam.h"

namespace quorvex {

struct ExamData;
struct ExamWindowTexts;
struct MeasurementSet;

// The open exam's record, its measurement and the patient window's texts as one domain::Exam, and
// back, while the store, the open exam and the windows still hold texts: the edges that already work
// on domain values (the report, the exports) take their exam from here. Every text goes through the
// format module, whose readers keep a text they would not write themselves, so a record taken into
// an exam and back is the record it was, byte for byte.
//
// What the exam does not hold stays in the record: the collection stamp and the flags of the open
// exam. The record's patient key is the exam's patient.

// The record's fields, and the measured values of its table (rows 1..4 the amplitudes, row 5 the ST
// levels, row 6 the results); no marked points.
domain::Exam examFrom(const ExamData& record);
// The record's fields with the measurement's results and marked points, which is what the main
// window shows; and, when `window` is given, the patient window's texts over the fields it shows
// (what is typed there is what the exam holds).
domain::Exam examFrom(const ExamData& record, const MeasurementSet& measurement,
                      const ExamWindowTexts* window = nullptr);

// The exam's fields and measured values into the record and its table.
void recordFrom(const domain::Exam& exam, ExamData& record);
// The exam's fields into the record, its measured values and points into `measurement` (the table
// is left as it is), and, when `window` is given, the texts of the fields the patient window shows.
void recordFrom(const domain::Exam& exam, ExamData& record, MeasurementSet& measurement,
                ExamWindowTexts* window = nullptr);

} // namespace quorvex
