#include "app/core/reportaccess.h"

#include <array>

namespace quorvex {

namespace {

// A report of fewer characters than this counts as not written.
constexpr int kReportLength = 11;
// A CRM of more characters than this lets a "Master" write reports.
constexpr int kCrmLength = 3;

// What follows the report controls in a row.
enum class Then
{
    Closed,      // nothing may be changed
    OpenForWork, // "Salva Dados" offered, the exam editable, the clinical fields open
    ByNewExam,   // the exam not editable; only a new exam may be recorded and saved
};

enum class Signing
{
    Never,
    WhenNew,
    Always,
};

struct Row
{
    ReportAccessRow row;
    bool clearButton;
    bool phrases;
    bool requesting;
    bool reporting;
    Then then;
    bool recordingAllowed; // for a row open for work
    Signing sign;
};

// The activation table, one line per row, the first match deciding.
constexpr std::array<Row, 9> kTable = {{
    {ReportAccessRow::ViewOnly, false, false, false, false, Then::Closed, false, Signing::Never},
    {ReportAccessRow::MaintenanceLogin, true, true, true, true, Then::OpenForWork, true, Signing::WhenNew},
    {ReportAccessRow::MasterWithCrm, true, true, true, true, Then::OpenForWork, true, Signing::WhenNew},
    {ReportAccessRow::Master, true, false, true, false, Then::OpenForWork, true, Signing::WhenNew},
    {ReportAccessRow::Admin, true, true, true, false, Then::OpenForWork, true, Signing::WhenNew},
    {ReportAccessRow::PhysicianUnreported, true, true, true, false, Then::OpenForWork, true, Signing::Always},
    {ReportAccessRow::PhysicianOwnReport, true, true, true, false, Then::OpenForWork, false,
     Signing::WhenNew},
    {ReportAccessRow::Technician, false, false, false, false, Then::ByNewExam, false, Signing::Never},
    {ReportAccessRow::Other, false, false, false, false, Then::ByNewExam, false, Signing::Never},
}};

bool matches(ReportAccessRow row, const ReportAccessCase& c)
{
    switch (row) {
    case ReportAccessRow::ViewOnly:
        return c.viewOnly;
    case ReportAccessRow::MaintenanceLogin:
        return c.profileLevel == 6;
    case ReportAccessRow::MasterWithCrm:
        return c.profileLevel == 5 && c.userCrm.size() > kCrmLength;
    case ReportAccessRow::Master:
        return c.profileLevel == 5;
    case ReportAccessRow::Admin:
        return c.profileLevel == 4;
    case ReportAccessRow::PhysicianUnreported:
        return c.profileLevel == 3 &&
               (c.reportText.size() < kReportLength || c.reportText == QLatin1String("0"));
    case ReportAccessRow::PhysicianOwnReport:
        return c.profileLevel == 3 && c.reportingPhysician == c.userName;
    case ReportAccessRow::Technician:
        return c.profileLevel == 2;
    case ReportAccessRow::Other:
        return true;
    }
    return true;
}

const Row& rowFor(const ReportAccessCase& c)
{
    for (const Row& r : kTable) {
        if (matches(r.row, c))
            return r;
    }
    return kTable.back();
}

} // namespace

ReportAccessRow reportAccessRow(const ReportAccessCase& c)
{
    return rowFor(c).row;
}

ReportAccess reportAccess(const ReportAccessCase& c)
{
    const Row& r = rowFor(c);
    ReportAccess a;
    a.clearButton = r.clearButton;
    a.phrases = r.phrases;
    a.requesting = r.requesting;
    a.reporting = r.reporting;
    switch (r.then) {
    case Then::Closed:
        break;
    case Then::OpenForWork:
        a.saveButton = true;
        a.examEditable = true;
        a.clinicalEditing = true;
        a.recordingAllowed = r.recordingAllowed;
        a.sign = r.sign == Signing::Always || (r.sign == Signing::WhenNew && c.newExam);
        break;
    case Then::ByNewExam:
        // Only a new exam may still be recorded, signed and saved.
        a.saveButton = c.newExam;
        a.recordingAllowed = c.newExam;
        a.clinicalEditing = c.newExam;
        a.sign = c.newExam;
        break;
    }
    return a;
}

} // namespace quorvex
