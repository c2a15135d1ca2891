/*
 * Checks which report controls each login situation unlocks. Each AccessCase pairs a
 * ReportAccessCase, built by at() or viewOnly(), with the row reportAccessRow must pick and the
 * nine flags reportAccess must return. All cases feed one parameterized test. Adding a situation
 * means adding one kCases entry with a unique name. The brace lists are positional, so their order
 * must match the order of ReportAccess's fields, which is the order the test compares them in.
 */
#include "app/core/reportaccess.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvex {
namespace {

using enum ReportAccessRow;

// Fifteen characters is enough to count as a report: the physician cases using it land in
// PhysicianOwnReport or Other. Ten characters ("0123456789") and a single "0" still leave the case
// in PhysicianUnreported.
const QString kReported = QStringLiteral("Ritmo sinusal\r\n"); // 15 characters

// One table row. name becomes the gtest test-name suffix, so it must be unique and made only of
// letters, digits and underscores.
struct AccessCase
{
    const char* name;
    ReportAccessCase situation;
    ReportAccessRow row;
    // "Limpa Laudo", phrases and report, requesting, reporting, "Salva Dados", ExamEditable,
    // RecordingAllowed, clinical fields, signature.
    ReportAccess access;
};

// Defaults give a stored exam with no report, no CRM and no reporting physician. userName is
// fixed, so a case counts as the user's own report when reportedBy equals that fixed name, and as
// another physician's report otherwise.
ReportAccessCase at(int level, bool newExam = false, const QString& report = {}, const QString& crm = {},
                    const QString& reportedBy = {})
{
    ReportAccessCase c;
    c.profileLevel = level;
    c.newExam = newExam;
    c.userName = QStringLiteral("Dra. Lia");
    c.userCrm = crm;
    c.reportText = report;
    c.reportingPhysician = reportedBy;
    return c;
}

// Starts from a new exam so the ViewOnly cases prove viewOnly wins even where a new exam alone
// would open save, recording, clinical editing and signature, as kNewExamOnly shows.
ReportAccessCase viewOnly(int level)
{
    ReportAccessCase c = at(level, true);
    c.viewOnly = true;
    return c;
}

// Every flag false: nothing editable, nothing saved, no signature.
constexpr ReportAccess kClosed{};
// In field order: save, recording, clinical editing and signature on; clear, phrases, requesting,
// reporting and exam editing off. This is what a new exam still leaves open to situations that
// unlock nothing else.
constexpr ReportAccess kNewExamOnly{false, false, false, false, true, false, true, true, true};

// The first matching row decides. A level-6 view-only case is ViewOnly, not MaintenanceLogin. A
// level-5 CRM of "123" (3 characters) falls to Master, while "1234" reaches MasterWithCrm.
const AccessCase kCases[] = {
    {"ViewOnlyClosesEverythingWhateverTheLevel", viewOnly(6), ViewOnly, kClosed},
    {"ViewOnlyPhysician", viewOnly(3), ViewOnly, kClosed},
    {"MaintenanceLoginNewExamSigns",
     at(6, true),
     MaintenanceLogin,
     {true, true, true, true, true, true, true, true, true}},
    {"MaintenanceLoginStoredExam",
     at(6, false, kReported),
     MaintenanceLogin,
     {true, true, true, true, true, true, true, true, false}},
    {"MasterWithCrmWritesReports",
     at(5, true, {}, QStringLiteral("1234")),
     MasterWithCrm,
     {true, true, true, true, true, true, true, true, true}},
    // A "Master" without a CRM cannot tick phrases or type the report, but can change the
    // requesting physician.
    {"MasterWithoutCrm",
     at(5, false, {}, {}),
     Master,
     {true, false, true, false, true, true, true, true, false}},
    {"MasterWithShortCrm",
     at(5, true, {}, QStringLiteral("123")),
     Master,
     {true, false, true, false, true, true, true, true, true}},
    {"Admin", at(4, false, kReported), Admin, {true, true, true, false, true, true, true, true, false}},
    {"PhysicianBeforeAnyReportAlwaysSigns",
     at(3, false, {}),
     PhysicianUnreported,
     {true, true, true, false, true, true, true, true, true}},
    {"PhysicianReportOfTenCharacters",
     at(3, false, QStringLiteral("0123456789")),
     PhysicianUnreported,
     {true, true, true, false, true, true, true, true, true}},
    {"PhysicianReportZero",
     at(3, false, QStringLiteral("0")),
     PhysicianUnreported,
     {true, true, true, false, true, true, true, true, true}},
    {"PhysicianOwnReportNoRecording",
     at(3, false, kReported, {}, QStringLiteral("Dra. Lia")),
     PhysicianOwnReport,
     {true, true, true, false, true, true, false, true, false}},
    {"PhysicianOwnReportNewExamSigns",
     at(3, true, kReported, {}, QStringLiteral("Dra. Lia")),
     PhysicianOwnReport,
     {true, true, true, false, true, true, false, true, true}},
    // Another physician's report: everything disabled and, unless the exam is new, no save.
    {"PhysicianOtherReport", at(3, false, kReported, {}, QStringLiteral("Dr. Rui")), Other, kClosed},
    {"PhysicianOtherReportNewExam", at(3, true, kReported, {}, QStringLiteral("Dr. Rui")), Other,
     kNewExamOnly},
    {"TechnicianStoredExam", at(2, false), Technician, kClosed},
    {"TechnicianNewExam", at(2, true), Technician, kNewExamOnly},
    {"OtherProfileNewExam", at(1, true), Other, kNewExamOnly},
    {"NoProfileStoredExam", at(0, false), Other, kClosed},
};

class ActivationTable : public testing::TestWithParam<AccessCase>
{};

TEST_P(ActivationTable, FirstMatchingRowDecides)
{
    const AccessCase& c = GetParam();
    // The row is checked first, then each flag on its own line, so a failure names exactly the
    // flag that differs.
    EXPECT_EQ(reportAccessRow(c.situation), c.row);
    const ReportAccess a = reportAccess(c.situation);
    EXPECT_EQ(a.clearButton, c.access.clearButton);
    EXPECT_EQ(a.phrases, c.access.phrases);
    EXPECT_EQ(a.requesting, c.access.requesting);
    EXPECT_EQ(a.reporting, c.access.reporting);
    EXPECT_EQ(a.saveButton, c.access.saveButton);
    EXPECT_EQ(a.examEditable, c.access.examEditable);
    EXPECT_EQ(a.recordingAllowed, c.access.recordingAllowed);
    EXPECT_EQ(a.clinicalEditing, c.access.clinicalEditing);
    EXPECT_EQ(a.sign, c.access.sign);
}

// The name generator returns each case's name, so a failure is reported under that name rather
// than under an index.
INSTANTIATE_TEST_SUITE_P(Rows, ActivationTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<AccessCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace quorvex
