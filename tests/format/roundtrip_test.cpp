#include "format/examtexts.h"
#include "format/parsers.h"
#include "format/texts.h"
#include "measurement/computations.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvex::format {
namespace {

using domain::FieldValue;
using domain::Interval;

// Texts a field may arrive as: from a window, an exam file of any version, a row, a paste.
const char* const kOddTexts[] = {
    "",
    " ",
    "70",
    " 70",
    "070",
    "  7",
    "+5",
    "-3",
    "0",
    "-0",
    "2147483648",
    "99999999999",
    "1e3",
    "nan",
    "inf",
    "(null)",
    "(null) ",
    "  /  /    ",
    "   .   .   -  ",
    "10/03/2025",
    " 10/03/2025",
    "1/3/2025",
    "31/02/2025",
    "10:30",
    "10:30:15",
    " 10:30:15",
    "25:00:00",
    "529.982.247-25",
    "52998224725",
    "529.982.247-2",
    "Masc.",
    "Fem.",
    "masc.",
    "Ano(s)",
    "Mês(es)",
    "Dia(s)",
    "0.417s",
    "0,417s",
    "0.4170s",
    ".417s",
    "0.417",
    "s",
    "72 bpm",
    "72bpm",
    "2147483647 bpm",
    "-1 bpm",
    "0 °",
    "+ 60°",
    "- 50°",
    "- 20°",
    "+  1°",
    "+60°",
    "°",
    "+12.30",
    "+ 1.20",
    "- 0.50",
    "- 0.00",
    "+ 0.00",
    "-10.00",
    "+1.2",
    "12.30",
    "+12.30      x",
    "0123456789abc",
    "abc",
    "1;2",
    "[x]",
    "ção",
    "\t7\n",
    "Médico",
};

QString odd(const char* text)
{
    return QString::fromUtf8(text);
}

// Every reader gives back, through its value's text, the very text it read.
TEST(RoundTrip, EveryTextIsWrittenAsItWasRead)
{
    for (const char* raw : kOddTexts) {
        const QString t = odd(raw);
        SCOPED_TRACE(raw);
        EXPECT_EQ(text(number(t)), t);
        EXPECT_EQ(text(date(t)), t);
        EXPECT_EQ(text(time(t)), t);
        EXPECT_EQ(text(cpf(t)), t);
        EXPECT_EQ(text(sex(t)), t);
        EXPECT_EQ(text(ageUnit(t)), t);
        EXPECT_EQ(levelText(level(t)), t);
        for (int i = 0; i < domain::kIntervalCount; ++i)
            EXPECT_EQ(resultText(Interval(i), result(Interval(i), t)), t) << i;
        EXPECT_EQ(profileText(profile(t), t), t);
    }
}

TEST(RoundTrip, EveryFieldOfAnExamGivesBackItsText)
{
    for (const domain::ExamField& f : domain::ExamField::all()) {
        if (f.kind == domain::FieldKind::Byte)
            continue;
        for (const char* raw : kOddTexts) {
            domain::Exam exam;
            setFieldText(exam, f.id, odd(raw));
            EXPECT_EQ(fieldText(exam, f.id), odd(raw)) << f.name << ": " << raw;
        }
    }
}

TEST(RoundTrip, TextsKeepOnlyWhatTheValueCannotSay)
{
    EXPECT_EQ(number(QStringLiteral("70")), FieldValue<int>(70));
    EXPECT_EQ(number(QStringLiteral(" 70")).value(), 70);
    EXPECT_EQ(number(QStringLiteral(" 70")).asArrived(), QStringLiteral(" 70"));
    EXPECT_EQ(number(QStringLiteral("(null)")).value(), std::nullopt);
    EXPECT_EQ(number(QString()), FieldValue<int>());
    EXPECT_EQ(date(QStringLiteral("10/03/2025")), FieldValue<QDate>(QDate(2025, 3, 10)));
    EXPECT_FALSE(date(QStringLiteral("  /  /    ")).present());
    EXPECT_EQ(time(QStringLiteral("10:30:15")), FieldValue<QTime>(QTime(10, 30, 15)));
    EXPECT_EQ(time(QStringLiteral("10:30")).value(), QTime(10, 30));
    EXPECT_EQ(sex(QStringLiteral("Fem.")), FieldValue<domain::Sex>(domain::Sex::Female));
    EXPECT_EQ(ageUnit(QStringLiteral("Mês(es)")), FieldValue<domain::AgeUnit>(domain::AgeUnit::Months));
    EXPECT_EQ(result(Interval::P, QStringLiteral("0.417s")).value(), 0.417f);
    EXPECT_FALSE(result(Interval::P, QStringLiteral("0.417s")).asArrived());
    EXPECT_FALSE(result(Interval::P, QStringLiteral("0,417s")).present());
    EXPECT_EQ(result(Interval::FC, QStringLiteral("72 bpm")), FieldValue<float>(72.0f));
    EXPECT_EQ(result(Interval::SAQRS, QStringLiteral("- 50°")), FieldValue<float>(-30.0f));
    EXPECT_EQ(result(Interval::SAT, QStringLiteral("- 50°")), FieldValue<float>(-50.0f));
    EXPECT_EQ(result(Interval::SAP, QStringLiteral("0 °")), FieldValue<float>(0.0f));
    EXPECT_EQ(level(QStringLiteral("- 0.50")), FieldValue<float>(-0.5f));
    EXPECT_EQ(level(QStringLiteral("+12.30")), FieldValue<float>(12.3f));
    EXPECT_FALSE(level(QStringLiteral("+12.30      x")).present());
}

// Every text the computations make is the own text of the value read from it: a stored result is
// held as a number and nothing more.
TEST(RoundTrip, ComputedResultsAreReadAsPlainNumbers)
{
    std::mt19937 random(20);
    std::uniform_int_distribution<int> x(0, 9999);
    for (int run = 0; run < 500; ++run) {
        MeasurementSet set;
        for (const int slot : {PointTable::PStart, PointTable::PEnd, PointTable::QrsStart, PointTable::QrsEnd,
                               PointTable::TEnd, PointTable::R1, PointTable::R3})
            set.points.x(slot) = x(random);
        for (int slot = PointTable::BaselineD1; slot <= PointTable::BaselineAvf; ++slot)
            set.points.y(slot) = x(random) % 2000;
        for (int slot = PointTable::PMax; slot <= PointTable::TMin; ++slot) {
            set.points.x(slot) = x(random) % 2000;
            set.points.y(slot) = x(random) % 2000;
        }
        for (int step = 0; step < kIntervalSteps; ++step)
            computeIntervalsAfterStep(set, step);
        computeAxes(set);
        for (int i = 0; i < domain::kIntervalCount; ++i) {
            const QString& computed = set.intervals[std::size_t(i)];
            if (computed.isEmpty())
                continue;
            const FieldValue<float> value = result(Interval(i), computed);
            EXPECT_TRUE(value.present()) << computed.toStdString();
            EXPECT_FALSE(value.asArrived()) << computed.toStdString();
        }
    }
    for (int units = -3000; units <= 3000; ++units) {
        const QString computed = signedMillimetreText(float(units) * 0.1f);
        EXPECT_EQ(level(computed), FieldValue<float>(level(computed).value().value())) << units;
        EXPECT_FALSE(level(computed).asArrived()) << units;
    }
}

} // namespace
} // namespace quorvex::format
