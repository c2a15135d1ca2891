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
    // A counter given by a shared server.
    exam.advanceExamNumber(812);
    EXPECT_EQ(exam.examCounter(), 812);
    EXPECT_EQ(exam.data().Exame.text(), QStringLiteral("202400812"));
}

// The measured values travel in the record's value table: rows 1..4 the amplitudes, row 5 the ST
// levels, row 6 the ten interval and axis texts with the SÂT text three times.
TEST(OpenExam, MeasuredValuesGoIntoTheValueTableAndBack)
{
    OpenExam exam(QDate(2024, 3, 5), 1);
    MeasurementSet& m = exam.measurement();
    m.amplitudes[1][leadIndex(Lead::V5)] = QStringLiteral("+12.50");
    m.st[leadIndex(Lead::aVF)] = QStringLiteral("- 0.10");
    m.intervals[Interval::QTc] = QStringLiteral("410 ms");
    m.intervals[Interval::SAT] = QStringLiteral("+60°");
    exam.takeMeasuredValues();
    const ExamData::ValueTable& t = exam.data().TabelaValores;
    EXPECT_EQ(t[1][std::size_t(leadIndex(Lead::V5))].text(), QStringLiteral("+12.50"));
    EXPECT_EQ(t[4][std::size_t(leadIndex(Lead::aVF))].text(), QStringLiteral("- 0.10"));
    EXPECT_EQ(t[5][4].text(), QStringLiteral("410 ms"));
    for (std::size_t i : {9u, 10u, 11u})
        EXPECT_EQ(t[5][i].text(), QStringLiteral("+60°"));

    exam.measurement() = MeasurementSet();
    exam.data().TabelaValores[0][0] = QStringLiteral("+1.2345678"); // the table's cells show 6
    exam.showMeasuredValues();
    EXPECT_EQ(m.amplitudes[0][0], QStringLiteral("+1.234"));
    EXPECT_EQ(m.amplitudes[1][std::size_t(leadIndex(Lead::V5))], QStringLiteral("+12.50"));
    EXPECT_EQ(m.st[std::size_t(leadIndex(Lead::aVF))], QStringLiteral("- 0.10"));
    EXPECT_EQ(m.intervals[Interval::QTc], QStringLiteral("410 ms"));
    EXPECT_EQ(m.intervals[Interval::SAT], QStringLiteral("+60°"));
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
