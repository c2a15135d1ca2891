#include "acquisition/collectionstamp.h"
#include "app/core/openexam.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

TEST(OpenExam, NumberIsTheYearAndTheCounterInFiveDigits)
{
    const struct
    {
        int year;
        int counter;
        const char* number;
    } cases[] = {
        {2024, 1, "202400001"},
        {2024, 812, "202400812"},
        {2031, 99999, "203199999"},
        {2031, 123456, "2031123456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenExam::examNumber(c.year, c.counter), QString::fromLatin1(c.number)) << c.counter;

    OpenExam exam(QDate(2024, 3, 5), 1);
    EXPECT_EQ(exam.data().Exame.text(), QStringLiteral("202400001"));
    // A new exam: the counter grows before the number is formed.
    exam.advanceExamNumber();
    EXPECT_EQ(exam.examCounter(), 2);
    EXPECT_EQ(exam.data().Exame.text(), QStringLiteral("202400002"));
}

TEST(OpenExam, CollectionStampGoesIntoTheRecord)
{
    OpenExam exam(QDate(2024, 3, 5), 1);
    EXPECT_TRUE(exam.recordingAllowed());
    EXPECT_TRUE(exam.collectionField().isEmpty());
    exam.stampCollection({QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), QStringLiteral("Dra. Ana"), 2, 3});
    const ExamData& d = exam.data();
    EXPECT_EQ(d.HoraColeta.text(), QStringLiteral("14:07:09"));
    EXPECT_EQ(d.DataColeta.text(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(d.CarimboColeta, QStringLiteral("05/03/2024"));
    EXPECT_EQ(d.NomeColeta.text(), QStringLiteral("Dra. Ana"));
    EXPECT_EQ(d.Ganho, 2);
    EXPECT_EQ(d.Filtro, 3);
    EXPECT_EQ(exam.collectionField(), QStringLiteral("05/03/2024"));

    exam.data().RecordingAllowed = false;
    EXPECT_FALSE(exam.recordingAllowed());
}

} // namespace
} // namespace quorvex
