#pragma once

#include <QString>

namespace quorvex {

// What the patient window offers, decided each time it becomes active from how the exam was
// opened, the logged-in profile and the report already written.
struct ReportAccessCase
{
    bool viewOnly = false; // the exam was opened only to be viewed or printed
    bool newExam = false;  // the open exam is a new one
    int profileLevel = 0;
    QString userName;
    QString userCrm;
    QString reportText;         // the report as written so far
    QString reportingPhysician; // the physician who signed it
};

// The outcome: the report controls, the save button and the exam's flags.
struct ReportAccess
{
    bool clearButton = false; // "Limpa Laudo"
    bool phrases = false;     // the list of report phrases and the report text
    bool requesting = false;  // the requesting physician's name and CRM
    bool reporting = false;   // the reporting physician's name and CRM
    bool saveButton = false;  // the patient window's "Salva Dados", enabled and shown
    bool examEditable = false;
    bool recordingAllowed = false;
    bool clinicalEditing = false; // the clinical fields (setClinicalEditing)
    bool sign = false;            // the reporting physician becomes the logged-in user

    bool operator==(const ReportAccess&) const = default;
};

// The rows of the activation table, the first that matches deciding.
enum class ReportAccessRow
{
    ViewOnly,
    MaintenanceLogin,    // level 6
    MasterWithCrm,       // level 5 with a CRM of more than 3 characters
    Master,              // level 5 otherwise
    Admin,               // level 4
    PhysicianUnreported, // level 3, report shorter than 11 characters or exactly "0"
    PhysicianOwnReport,  // level 3, the report signed by the user
    Technician,          // level 2
    Other,               // levels 0 and 1, a physician before another physician's report
};

ReportAccessRow reportAccessRow(const ReportAccessCase& c);
ReportAccess reportAccess(const ReportAccessCase& c);

} // namespace quorvex
