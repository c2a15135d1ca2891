/*
 * Checks that the domain's body-mass-index, age and date-after rules, which take typed values,
 * give the same answers as the quorvex rules that take texts. Each test sweeps ordinary, boundary
 * and nonsensical inputs through both rules and compares them, then pins a few exact results. The
 * age test compares the unit's text as well as the number, through unitText.
 */
#include "domain/clinicalrules.h"
#include "storage/clinicalvalues.h"
#include "storage/examdata.h"

#include <gtest/gtest.h>

namespace quorvex::domain {
namespace {

// The unit's text as the old rule gives it.
QString unitText(AgeUnit unit)
{
    // Indexes the old rule's unit texts by the enum's position, so the order of kAgeUnits must
    // follow the order of AgeUnit.
    return QString::fromUtf8(kAgeUnits[std::size_t(unit)]);
}

TEST(ClinicalRules, BodyMassIndexAgreesWithTheRuleOnTexts)
{
    // Negative, zero and very large weights and heights are included so that both rules must also
    // agree on the inputs they reject.
    for (const int kg : {-1, 0, 1, 3, 45, 70, 99, 120, 999, 99999}) {
        for (const int cm : {-5, 0, 1, 50, 99, 150, 175, 210, 999}) {
            const std::optional<int> old = quorvex::bodyMassIndex(QString::number(kg), QString::number(cm));
            EXPECT_EQ(domain::bodyMassIndex(FieldValue<int>(kg), FieldValue<int>(cm)), old)
                << kg << " " << cm;
        }
    }
    // Worked case: 70 kg at 175 cm gives 70 / 1.75² ≈ 22.9, and the rule returns 22.
    EXPECT_EQ(domain::bodyMassIndex(FieldValue<int>(70), FieldValue<int>(175)), 22);
    // An absent weight or height gives no index; an absent value is never treated as zero.
    EXPECT_EQ(domain::bodyMassIndex(FieldValue<int>(), FieldValue<int>(175)), std::nullopt);
    EXPECT_EQ(domain::bodyMassIndex(FieldValue<int>(70), FieldValue<int>()), std::nullopt);
    // A weight no one weighs gives no index rather than an overflow.
    EXPECT_EQ(domain::bodyMassIndex(FieldValue<int>(2000000000), FieldValue<int>(1)), std::nullopt);
}

TEST(ClinicalRules, AgeAgreesWithTheRuleOnTexts)
{
    const QDate today(2025, 3, 10);
    // The offsets sit on each side of the day, month and year boundaries, and the negative ones
    // put the birth after today.
    for (const int daysBefore : {-400, -1, 0, 1, 29, 30, 31, 59, 60, 364, 365, 366, 729, 730, 36500}) {
        const QDate birth = today.addDays(-daysBefore);
        const PatientAge old = quorvex::ageFromBirthDate(birth, today);
        const Age age = domain::ageFromBirthDate(birth, today);
        EXPECT_EQ(age.value, old.value) << daysBefore;
        EXPECT_EQ(unitText(age.unit), old.unit) << daysBefore;
    }
    // An invalid birth date gives zero days rather than no age.
    EXPECT_EQ(domain::ageFromBirthDate(QDate(), today), (Age{0, AgeUnit::Days}));
    EXPECT_EQ(domain::ageFromBirthDate(QDate(2024, 3, 10), today), (Age{1, AgeUnit::Years}));
    // Ninth of January to the tenth of March is 60 days, and the rule counts it as 2 months.
    EXPECT_EQ(domain::ageFromBirthDate(QDate(2025, 1, 9), today), (Age{2, AgeUnit::Months}));
}

TEST(ClinicalRules, DateCheckAgreesWithTheRuleOnTexts)
{
    const QDate today(2025, 3, 10);
    for (const int days : {-3650, -1, 0, 1, 2, 400}) {
        const QDate date = today.addDays(days);
        // The old rule reads the short date text, so both rules see the same date in their own
        // form.
        EXPECT_EQ(domain::isDateAfter(FieldValue<QDate>(date), today),
                  quorvex::isDateAfter(shortDateText(date), today))
            << days;
    }
    EXPECT_TRUE(domain::isDateAfter(FieldValue<QDate>(QDate(2025, 3, 11)), today));
    EXPECT_FALSE(domain::isDateAfter(FieldValue<QDate>(), today));
    // A value that is present but holds an invalid QDate is not after today.
    EXPECT_FALSE(domain::isDateAfter(FieldValue<QDate>(QDate()), today));
    // An impossible calendar date given as text gives no date, so it is not after today either.
    EXPECT_FALSE(domain::isDateAfter(
        FieldValue<QDate>::fromText(QStringLiteral("31/02/2030"), std::nullopt, {}), today));
}

} // namespace
} // namespace quorvex::domain
