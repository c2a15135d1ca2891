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

// An open exam whose measurement holds a text in every result: "i<n>" for the ten values,
// "a<row>.<lead>" for the amplitudes and "st<lead>" for the ST levels.
OpenExam measuredExam()
{
    OpenExam exam(QDate(2024, 3, 5), 1);
    MeasurementSet& m = exam.measurement();
    for (int i = 0; i < kIntervalCount; ++i)
        m.intervals[i] = QStringLiteral("i%1").arg(i);
    for (int row = 0; row < kAmplitudeRows; ++row) {
        for (int k = 0; k < kLeadCount; ++k)
            m.amplitudes[std::size_t(row)][k] = QStringLiteral("a%1.%2").arg(row).arg(k);
    }
    for (int k = 0; k < kLeadCount; ++k)
        m.st[k] = QStringLiteral("st%1").arg(k);
    return exam;
}

TEST(OpenExam, TheTableTakesTheResultsOfTheGroupsNamed)
{
    const struct
    {
        const char* name;
        ResultGroups groups;
        bool amplitudes;
        bool st;
        bool values;
    } cases[] = {
        {"Intervals", ResultGroup::Intervals, false, false, true},
        {"Amplitudes", ResultGroup::Amplitudes, true, false, false},
        {"StLevels", ResultGroup::StLevels, false, true, false},
    };
    for (const auto& c : cases) {
        OpenExam exam = measuredExam();
        exam.showResults(c.groups);
        const ExamData::ValueTable& t = exam.data().TabelaValores;
        EXPECT_EQ(t[0][0].text(), c.amplitudes ? QStringLiteral("a0.0") : QString()) << c.name;
        EXPECT_EQ(t[3][11].text(), c.amplitudes ? QStringLiteral("a3.11") : QString()) << c.name;
        EXPECT_EQ(t[4][5].text(), c.st ? QStringLiteral("st5") : QString()) << c.name;
        EXPECT_EQ(t[5][0].text(), c.values ? QStringLiteral("i0") : QString()) << c.name;
        // After the ten values the row holds SÂT twice more.
        for (int i : {9, 10, 11})
            EXPECT_EQ(t[5][std::size_t(i)].text(), c.values ? QStringLiteral("i9") : QString()) << c.name;
    }
}

TEST(OpenExam, ARestartBlanksTheTableAsItsPageSays)
{
    const auto all = ResultGroup::Intervals | ResultGroup::Amplitudes | ResultGroup::StLevels;
    // The ST page: only the ST row.
    OpenExam st = measuredExam();
    st.showResults(all);
    st.blankTableAfterRestart(MeasurementPage::StLevel);
    for (int k = 0; k < kLeadCount; ++k)
        EXPECT_TRUE(st.data().TabelaValores[4][std::size_t(k)].isEmpty());
    EXPECT_EQ(st.data().TabelaValores[5][0].text(), QStringLiteral("i0"));
    EXPECT_EQ(st.data().TabelaValores[1][1].text(), QStringLiteral("a1.1"));

    // The interval page: every cell, the ST row too, while the measurement keeps its ST texts.
    OpenExam intervals = measuredExam();
    intervals.showResults(all);
    intervals.blankTableAfterRestart(MeasurementPage::Intervals);
    for (const auto& row : intervals.data().TabelaValores) {
        for (const ExamData::Cell& cell : row)
            EXPECT_TRUE(cell.isEmpty());
    }
    EXPECT_EQ(intervals.measurement().st[Lead::V6], QStringLiteral("st11"));
}

} // namespace
} // namespace quorvex
