#pragma once

namespace quorvex {

class LeadSamples;
class OpenExam;
struct ExamData;
struct ExamWindowTexts;
struct MeasurementSet;

// The start of a new exam and the reset of the open exam's clinical part.
class NewExam
{
public:
    // startNewExam: the exam counter grows by one and gives the new exam number; the clinical
    // values, the report and the measurement are cleared and the patient window's number fields
    // show "0"; the capture store is emptied for a new recording. The patient's identification,
    // dates and collection stamp stay. The window re-lays out and resets the device's gain and
    // filter itself.
    static void startNewExam(OpenExam& exam, LeadSamples& samples, ExamWindowTexts& texts);
    // resetExamData: the clinical values "0", the physicians, texts and measured values empty and
    // the point table zero; identification, dates, collector, gain and filter stay.
    static void resetExamData(ExamData& exam, MeasurementSet& measurement);
};

} // namespace quorvex
