/*
 * Tests how buildExportExam turns an exam whose fields were set as text, together with the
 * captured lead samples, into an ExportExam. Numbers, dates, times and sex are parsed from the
 * text, and values that are blank, invalid or out of range are left unknown. Samples are taken
 * relative to the middle of the range, and only committed frames count. resultValue reads the
 * number out of a result text as it is shown.
 */
#include "capture/leadsamples.h"
#include "export/exportexambuilder.h"
#include "format/examtexts.h"
#include "format/parsers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvex {
namespace {

struct ResultTextCase
{
    const char* text;
    std::optional<double> value;
};

class ResultValue : public ::testing::TestWithParam<ResultTextCase>
{};

// Presence must match first; the number is compared only when both sides have one.
TEST_P(ResultValue, ReadsTheNumberOfAShownResult)
{
    const ResultTextCase c = GetParam();
    const std::optional<double> value = resultValue(QString::fromUtf8(c.text));
    ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
    if (value) {
        EXPECT_DOUBLE_EQ(*value, *c.value) << c.text;
    }
}

// Units such as "s", "bpm" and "°" are dropped, and a sign may be separated from its number by a
// space. A blank text, an empty text and "nan" give no value.
INSTANTIATE_TEST_SUITE_P(Texts, ResultValue,
                         ::testing::Values(ResultTextCase{"0.100s", 0.1}, ResultTextCase{"-0.021s", -0.021},
                                           ResultTextCase{"75 bpm", 75.0}, ResultTextCase{"+ 60°", 60.0},
                                           ResultTextCase{"- 50°", -50.0}, ResultTextCase{"+120°", 120.0},
                                           ResultTextCase{"0 °", 0.0}, ResultTextCase{"  ", std::nullopt},
                                           ResultTextCase{"", std::nullopt},
                                           ResultTextCase{"nan", std::nullopt}));

using Id = domain::ExamFieldId;

class BuildExportExam : public ::testing::Test
{
protected:
    // Fills each field with the text a user would type, sets the gain and the filter, and gives
    // the exam one shown result and one blank result. All leads are filled with samples from 0 to
    // 1023, and 1999 frames are committed.
    BuildExportExam()
    {
        const std::pair<Id, const char*> typed[] = {
            {Id::Exame, "202500042"},       {Id::Nome, " Maria José "}, {Id::CPF, "123.456.789-09"},
            {Id::Nascimento, "02/05/1958"}, {Id::Sexo, "Fem."},         {Id::Idade, "66"},
            {Id::UnidadeIdade, "Ano(s)"},   {Id::Peso, "61,5"},         {Id::Altura, "0"},
            {Id::Sistolica, "130"},         {Id::Diastolica, ""},       {Id::DataColeta, "04/03/2025"},
            {Id::HoraColeta, "10:11:12"},   {Id::NomeColeta, "Ana"},    {Id::Laudo, "Ritmo sinusal.\r\n"},
        };
        for (const auto& [id, text] : typed)
            set(id, text);
        exam.gain = 2;
        exam.filter = 3;
        exam.measurements.intervals[domain::Interval::QTc] =
            format::result(domain::Interval::QTc, QStringLiteral("0.417s"));
        exam.measurements.intervals[domain::Interval::SAT] =
            format::result(domain::Interval::SAT, QStringLiteral("  "));
        for (int k = 0; k < kLeadCount; ++k)
            for (int i = 0; i < 9000; ++i)
                samples.lead()[k * LeadSamples::kSamplesPerLead + i] = (i * 7 + k * 50) % 1024;
        for (int i = 0; i < 1999; ++i)
            samples.commitFrame();
    }

    // The field as the operator typed it, or as a file or row holds it.
    void set(Id field, const char* text) { format::setFieldText(exam, field, QString::fromUtf8(text)); }

    domain::Exam exam;
    LeadSamples samples;
};

TEST_F(BuildExportExam, TakesTheRecordingRelativeToTheMiddleAndTheExamAsTyped)
{
    const ExportExam e = buildExportExam(exam, samples);

    // The frame count comes from the 1999 committed frames, not from the 9000 samples written into
    // each lead.
    ASSERT_EQ(e.frames, 1999);
    ASSERT_EQ(e.samples.size(), std::size_t(1999 * kLeadCount));
    for (int k = 0; k < kLeadCount; ++k)
        for (int i : {0, 1, 1000, 1998})
            EXPECT_EQ(e.sample(leadAt(k), i), samples.sample(k, i) - 512) << k << " " << i;

    EXPECT_EQ(e.examNumber, QStringLiteral("202500042"));
    // Spaces around the typed name are trimmed.
    EXPECT_EQ(e.patientName, QStringLiteral("Maria José"));
    // The CPF is used as typed, with its punctuation.
    EXPECT_EQ(e.patientId, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(e.birthDate, QDate(1958, 5, 2));
    EXPECT_EQ(e.sex, PatientSex::Female);
    EXPECT_EQ(e.age, 66);
    // A decimal comma is read: "61,5" gives 61.5.
    EXPECT_EQ(e.weightKg, 61.5);
    EXPECT_FALSE(e.heightCm.has_value()) << "a height of 0 is not given";
    EXPECT_EQ(e.systolicMmHg, 130);
    EXPECT_FALSE(e.diastolicMmHg.has_value());
    EXPECT_EQ(e.recordedAt, QDateTime(QDate(2025, 3, 4), QTime(10, 11, 12)));
    // The trailing line break of the report is dropped.
    EXPECT_EQ(e.reportText, QStringLiteral("Ritmo sinusal."));
    // Gain 2 gives 200 counts per millivolt, and so 5 microvolts per count, since 200 × 5 = 1000
    // µV.
    EXPECT_EQ(e.countsPerMillivolt(), 200);
    EXPECT_EQ(e.microvoltsPerCount(), 5);
    EXPECT_EQ(e.filterIndex, 3);
    EXPECT_EQ(e.results[Interval::QTc].text, QStringLiteral("0.417s"));
    EXPECT_DOUBLE_EQ(e.results[Interval::QTc].value.value_or(0), 0.417);
    // A blank result gives an empty text and no value.
    EXPECT_TRUE(e.results[Interval::SAT].text.isEmpty());
    EXPECT_FALSE(e.results[Interval::SAT].value.has_value());
}

TEST_F(BuildExportExam, ReadsTheCollectionTimeInEachFormItIsKept)
{
    // Exam files of other installations hold the hour as the clock showed it; an exam restored
    // from an earlier database may hold hours and minutes only.
    const std::pair<const char*, QTime> cases[] = {
        {"9:41:07", QTime(9, 41, 7)},
        {"18:04", QTime(18, 4)},
        {" 18:04:31", QTime(18, 4, 31)},
    };
    // Only the hour text changes; the date of collection stays as the fixture set it.
    for (const auto& [text, time] : cases) {
        set(Id::HoraColeta, text);
        EXPECT_EQ(buildExportExam(exam, samples).recordedAt, QDateTime(QDate(2025, 3, 4), time)) << text;
    }
}

TEST_F(BuildExportExam, FallsBackToTheRegistryNumberAndLeavesUnknownsUnknown)
{
    set(Id::CPF, "");
    // With an empty CPF, the patient's registry number, 317, becomes the patient id.
    exam.patient = domain::PatientId{317};
    set(Id::Sexo, "");
    set(Id::Nascimento, "31/02/1958");
    set(Id::DataColeta, "");
    // A gain of 7 gives zero counts per millivolt, meaning the scale is unknown.
    exam.gain = 7;
    // After the sweep restarts, no frame counts as committed.
    samples.restartSweep();

    const ExportExam e = buildExportExam(exam, samples);
    EXPECT_EQ(e.patientId, QStringLiteral("317"));
    EXPECT_EQ(e.sex, PatientSex::Unknown);
    EXPECT_FALSE(e.birthDate.isValid());
    EXPECT_FALSE(e.recordedAt.isValid());
    EXPECT_EQ(e.countsPerMillivolt(), 0);
    EXPECT_EQ(e.frames, 0);
}

// A clinical value is a number only when it is a finite one; a whole number only when an int holds
// it (a text such as "9e99" is never cast to an int).
TEST_F(BuildExportExam, TakesOnlyFiniteNumbersAndWholeNumbersAnIntHolds)
{
    // Each case gives the expected weight as a number and the expected systolic pressure as an
    // int.
    const struct
    {
        const char* typed;
        std::optional<double> number;
        std::optional<int> whole;
    } cases[] = {
        {"70", 70.0, 70},
        {"1,75", 1.75, std::nullopt},
        {"9e99", 9e99, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e400", std::nullopt, std::nullopt},
        {"99999", 99999.0, 99999},
        {"3e9", 3e9, std::nullopt},
    };
    for (const auto& c : cases) {
        set(Id::Peso, c.typed);
        set(Id::Sistolica, c.typed);
        const ExportExam e = buildExportExam(exam, samples);
        EXPECT_EQ(e.weightKg, c.number) << c.typed;
        EXPECT_EQ(e.systolicMmHg, c.whole) << c.typed;
    }
}

} // namespace
} // namespace quorvex
