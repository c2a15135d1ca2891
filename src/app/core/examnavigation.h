#pragma once

namespace quorvex {

// Where the program goes with the open exam: the values the patient registry sets before it
// hands the exam to the patient data window or the print panel, and that those read to find
// their way back. One instance, held by the main window.
struct ExamNavigation
{
    // 10 when the open exam came from the patient registry (to be created, changed or printed);
    // 0, 1 and 2 for the other ways back to the registry.
    int ExamOrigin = 0;
    // After printing (or saving), open the patient data window again rather than the registry.
    bool ReturnToPatientData = false;
    // The patient data window's hidden `ckbNovoExame`: the open exam is a new one.
    bool ckbNovoExame = false;
    // The patient data window opens on its first page, "Dados do Paciente".
    bool showFirstPage = false;
    // The last setClinicalEditing asked for: the clinical fields may be typed.
    bool clinicalEditing = false;
};

} // namespace quorvex
