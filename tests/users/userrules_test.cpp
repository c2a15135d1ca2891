#include "users/maskedtext.h"
#include "users/profilelevel.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

struct ProfileCase
{
    const char* profile;
    ProfileLevel level;
};

class ProfileLevels : public testing::TestWithParam<ProfileCase>
{};

TEST_P(ProfileLevels, ComeFromTheProfileTextComparedExactly)
{
    EXPECT_EQ(profileLevelFor(QString::fromUtf8(GetParam().profile)), GetParam().level) << GetParam().profile;
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProfileLevels,
                         testing::Values(ProfileCase{"Master", ProfileLevel::Master},
                                         ProfileCase{"Admin", ProfileLevel::Admin},
                                         ProfileCase{"Médico", ProfileLevel::Medico},
                                         ProfileCase{"Técnico", ProfileLevel::Tecnico},
                                         ProfileCase{"medico", ProfileLevel::OtherProfile},
                                         ProfileCase{"Medico", ProfileLevel::OtherProfile},
                                         ProfileCase{"master", ProfileLevel::OtherProfile},
                                         ProfileCase{"Médico ", ProfileLevel::OtherProfile},
                                         ProfileCase{"Operador", ProfileLevel::OtherProfile},
                                         ProfileCase{"", ProfileLevel::OtherProfile}));

TEST(RegistryRights, EachLevelGetsItsTabAndExamButtons)
{
    const struct
    {
        ProfileLevel level;
        bool usersTab, editExam, deleteExam;
    } cases[] = {
        {ProfileLevel::Maintenance, true, true, true}, {ProfileLevel::Master, true, true, true},
        {ProfileLevel::Admin, true, true, true},       {ProfileLevel::Medico, false, true, false},
        {ProfileLevel::Tecnico, false, false, false},  {ProfileLevel::OtherProfile, false, false, false},
    };
    for (const auto& c : cases) {
        const RegistryRights r = registryRightsFor(c.level);
        EXPECT_EQ(r.usersTab, c.usersTab) << int(c.level);
        EXPECT_EQ(r.editExam, c.editExam) << int(c.level);
        EXPECT_EQ(r.deleteExam, c.deleteExam) << int(c.level);
    }
}

TEST(ExamGridRule, DecidesWhoMayEditAnExamByItsReportingPhysician)
{
    const QString me = QStringLiteral("Dra. Ana");
    const struct
    {
        ProfileLevel level;
        const char* reporting;
        bool allowed;
    } cases[] = {
        // A physician: exams not yet reported, and his own.
        {ProfileLevel::Medico, "", true},
        {ProfileLevel::Medico, "X", true},
        {ProfileLevel::Medico, "Dra. Ana", true},
        {ProfileLevel::Medico, "Dra. Ana ", false},
        {ProfileLevel::Medico, "Dr. Beto", false},
        // Any other profile: only exams not yet reported.
        {ProfileLevel::OtherProfile, "", true},
        {ProfileLevel::OtherProfile, "Dr. Beto", false},
        // A Master: every exam; an Admin, the maintenance login and a technician lose the button.
        {ProfileLevel::Master, "Dr. Beto", true},
        {ProfileLevel::Admin, "", false},
        {ProfileLevel::Maintenance, "", false},
        {ProfileLevel::Tecnico, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(examEditAllowed(c.level, QString::fromUtf8(c.reporting), me), c.allowed)
            << int(c.level) << " '" << c.reporting << "'";
}

TEST(CpfCheckDigit, OnlyTheSecondCheckDigitIsChecked)
{
    const struct
    {
        const char* cpf;
        bool matches;
    } cases[] = {
        {"123.456.789-09", true},
        {"111.444.777-35", true},
        {"123.456.789-08", false},
        {"111.444.777-36", false},
        // The first check digit is wrong, but the second fits the sum it enters with weight 2.
        {"123.456.789-17", true},
        // An empty CPF: every blank counts 0, the sum is 0 and 0 is expected.
        {"   .   .   -  ", true},
        // Half typed: blanks count 0.
        {"123.   .   -  ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpfCheckDigitMatches(QString::fromLatin1(c.cpf)), c.matches) << c.cpf;
}

TEST(MaskedFields, DropPrintableKeysOtherThanDigits)
{
    for (const char16_t key : {u'0', u'7', u'9', char16_t(8), char16_t(13), u'é', u'ç'})
        EXPECT_TRUE(maskedFieldKeyPasses(QChar(key))) << int(key);
    for (const char16_t key : {u' ', u'/', u'.', u'-', u':', u'a', u'Z', u'~', char16_t(127)})
        EXPECT_FALSE(maskedFieldKeyPasses(QChar(key))) << int(key);
}

} // namespace
} // namespace quorvex
