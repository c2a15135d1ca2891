#pragma once

namespace quorvex {

// Where the program goes with the open exam: the values the patient registry sets before it
// hands the exam to the patient data window or the print panel, and that those read to find
// their way back. One instance, held by the main window.
struct ExamNavigation
{
    // The open exam is a new one (the patient data window keeps it in a hidden check box).
    bool newExam = false;
    // The patient data window opens on its first page, "Dados do Paciente".
    bool showFirstPage = false;
    // The last setClinicalEditing asked for: the clinical fields may be typed.
    bool clinicalEditing = false;
};

} // namespace quorvex
