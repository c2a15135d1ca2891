#include "storage/clinicalvalues.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(NumberFields, OnlyDigitsAndEditingKeysAreTyped)
{
    for (const char16_t c : {u'0', u'5', u'9', u'\b', u'\t', u'\r', char16_t(14), char16_t(0)})
        EXPECT_TRUE(numberFieldAccepts(QChar(c))) << int(c);
    for (const char16_t c : {u'a', u'-', u'+', u' ', u'.', u',', char16_t(15), char16_t(27), u'¹', u'٣'})
        EXPECT_FALSE(numberFieldAccepts(QChar(c))) << int(c);
}

TEST(NumberFields, ALeftFieldShowsItsNumberRightAlignedInThreePlaces)
{
    const struct
    {
        const char* typed;
        std::optional<QString> shown;
    } cases[] = {
        {"7", QStringLiteral("  7")},
        {"0", QStringLiteral("  0")},
        {"42", QStringLiteral(" 42")},
        {"120", QStringLiteral("120")},
        {" 42 ", QStringLiteral(" 42")},
        {"  7", QStringLiteral("  7")},
        {"007", QStringLiteral("  7")},
        {"", QString()},
        {"   ", QString()},
        {"7a", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alignedNumberText(QString::fromLatin1(c.typed)), c.shown) << c.typed;
    EXPECT_EQ(alignedNumber(1000), QStringLiteral("1000"));
}

TEST(NumberFields, BodyMassIndexIsIntegerDivisionOfWeightByHeightSquared)
{
    const struct
    {
        const char* weight;
        const char* height;
        std::optional<int> index;
    } cases[] = {
        {"70", "175", 22}, {" 70", "175", 22}, {"5", "50", 20}, {"999", "999", 10}, {"70", "0", {}},
        {"0", "175", {}},  {"", "175", {}},    {"70", "", {}},  {"x", "175", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bodyMassIndex(QString::fromLatin1(c.weight), QString::fromLatin1(c.height)), c.index)
            << c.weight << " " << c.height;
}

struct AgeCase
{
    int daysAgo;
    int value;
    const char* unit;
};

class AgeFromBirthDate : public testing::TestWithParam<AgeCase>
{};

TEST_P(AgeFromBirthDate, GivesYearsMonthsOrDays)
{
    const QDate today(2024, 3, 5);
    const AgeCase& c = GetParam();
    EXPECT_EQ(ageFromBirthDate(today.addDays(-c.daysAgo), today),
              (PatientAge{c.value, QString::fromUtf8(c.unit)}));
}

INSTANTIATE_TEST_SUITE_P(Days, AgeFromBirthDate,
                         testing::Values(AgeCase{400, 1, "Ano(s)"}, AgeCase{45, 1, "Mês(es)"},
                                         AgeCase{20, 20, "Dia(s)"}, AgeCase{364, 12, "Mês(es)"},
                                         AgeCase{365, 1, "Ano(s)"}, AgeCase{30, 1, "Mês(es)"},
                                         AgeCase{29, 29, "Dia(s)"}, AgeCase{0, 0, "Dia(s)"},
                                         AgeCase{20000, 54, "Ano(s)"}, AgeCase{365 * 40 + 200, 40, "Ano(s)"},
                                         // A date of birth after today is no age at all.
                                         AgeCase{-5, 0, "Dia(s)"}));

TEST(DateCheck, OnlyADateAfterTodayIsIncorrect)
{
    const QDate today(2024, 3, 5);
    const struct
    {
        const char* text;
        bool after;
    } cases[] = {
        {"05/03/2024", false}, {"04/03/2024", false},  {"06/03/2024", true},
        {"05/03/2025", true},  {" 06/03/2024 ", true}, // trimmed, as the date conversion does
        {"6/3/24", false},                             // fewer than 8 characters: not checked
        {"", false},           {"amanhã!!", false},    // no date: not checked
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDateAfter(QString::fromUtf8(c.text), today), c.after) << c.text;
}

} // namespace
} // namespace quorvex
