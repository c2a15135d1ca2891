/*
 * Covers the small domain value types. FieldValue keeps the text a value arrived as only when that
 * text differs from the value's canonical text. The id types are valid once given a number and
 * cannot be converted between kinds. The Cpf rule for typed digits agrees with the mask rule and
 * accepts exactly eleven ASCII digits.
 */
#include "domain/cpf.h"
#include "domain/fieldvalue.h"
#include "domain/id.h"
#include "users/maskedtext.h"

#include <gtest/gtest.h>

namespace quorvex::domain {
namespace {

TEST(FieldValue, KeepsTheArrivingTextOnlyWhenItIsNotTheCanonicalOne)
{
    // fromText takes the arriving text, the parsed value and that value's canonical text.
    const auto canonical = FieldValue<int>::fromText(QStringLiteral("70"), 70, QStringLiteral("70"));
    EXPECT_EQ(canonical, FieldValue<int>(70));
    EXPECT_FALSE(canonical.asArrived());

    const auto aligned = FieldValue<int>::fromText(QStringLiteral(" 70"), 70, QStringLiteral("70"));
    EXPECT_EQ(aligned.value(), 70);
    EXPECT_EQ(aligned.asArrived(), QStringLiteral(" 70"));
    // Two values that hold the same number but were kept from different texts compare as unequal.
    EXPECT_NE(aligned, canonical);

    // A text that does not parse gives an absent value that still keeps the text it arrived as.
    const auto word = FieldValue<int>::fromText(QStringLiteral("abc"), std::nullopt, QString());
    EXPECT_FALSE(word.present());
    EXPECT_EQ(word.asArrived(), QStringLiteral("abc"));

    // An empty text is the canonical text of an absent value: nothing is kept.
    const auto empty = FieldValue<int>::fromText(QString(), std::nullopt, QString());
    EXPECT_EQ(empty, FieldValue<int>());
}

TEST(Ids, AreValidOnceStoredAndNeverMixKinds)
{
    EXPECT_FALSE(PatientId{}.valid());
    // Zero is a valid id; only a default-constructed id is invalid.
    EXPECT_TRUE(PatientId{0}.valid());
    EXPECT_LT(ExamId{3}, ExamId{4});
    // Checked at compile time: a patient id can never be passed where an exam id is expected.
    static_assert(!std::is_convertible_v<PatientId, ExamId>);
}

// The CPF rule on typed digits gives what the mask text's rule gives.
TEST(Cpf, CheckDigitAgreesWithTheMaskRule)
{
    // The list includes both passing and failing check digits, all zeros and all nines, so that
    // the two rules are compared on both outcomes.
    for (const char* digits : {"52998224725", "52998224724", "11144477735", "11144477730", "00000000000",
                               "12345678909", "12345678900", "98765432100", "99999999999"}) {
        const std::optional<Cpf> cpf = Cpf::fromDigits(QString::fromLatin1(digits));
        ASSERT_TRUE(cpf) << digits;
        const QString d = cpf->digits();
        // Builds the mask form with the groups 3.3.3-2 from the eleven digits.
        const QString mask = d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
        EXPECT_EQ(cpf->checkDigitMatches(), cpfCheckDigitMatches(mask)) << digits;
    }
    EXPECT_TRUE(Cpf::fromDigits(QStringLiteral("52998224725"))->checkDigitMatches());
    EXPECT_FALSE(Cpf::fromDigits(QStringLiteral("52998224724"))->checkDigitMatches());
}

TEST(Cpf, IsElevenDigitsExactly)
{
    // Texts that are too short, too long, punctuated, contain a letter or have a leading space are
    // all refused.
    for (const char* text : {"", "5299822472", "529982247250", "529.982.247", "5299822472a", " 52998224725"})
        EXPECT_FALSE(Cpf::fromDigits(QString::fromLatin1(text))) << text;
    // A non-ASCII digit in the last place is refused, even though Unicode counts it as a digit.
    EXPECT_FALSE(Cpf::fromDigits(QStringLiteral("5299822472٣")));
}

} // namespace
} // namespace quorvex::domain
