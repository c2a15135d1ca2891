// The simulated heart measured on its own output against its own truth file: where the waves
// begin and end, the intervals, the frontal axes and the ST level 60 ms after J.

#include "devsim_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace quorvex {
namespace {

using enum Lead;

constexpr int kJPlus60 = 14; // frames: 58 ms

// The net deflection of a wave in one lead, as the program takes it: highest plus lowest point
// over [first, end), each from the baseline.
double netDeflection(const Recording& run, const TruthRow& row, Lead lead, int first, int end)
{
    int high = 0, low = 1023;
    for (int i = first; i < end; ++i) {
        high = std::max(high, run.at(i, lead));
        low = std::min(low, run.at(i, lead));
    }
    return high + low - 2.0 * run.baseline(row, leadIndex(lead));
}

// The frontal axis of a wave over all beats, from the net deflections of D1 and aVF.
template <typename Range>
double axisOf(const Recording& run, Range range)
{
    double d1 = 0, avf = 0;
    for (const TruthRow& row : run.truth) {
        const auto [first, end] = range(row);
        d1 += netDeflection(run, row, D1, first, end);
        avf += netDeflection(run, row, aVF, first, end);
    }
    return std::atan2(avf, d1) * 180.0 / std::numbers::pi;
}

double angleBetween(double a, double b)
{
    return std::abs(std::remainder(a - b, 360.0));
}

struct WaveCase
{
    const char* name;
    int hr;
    double axis;
    std::optional<double> tAxis;
    int prMinMs;
    int prMaxMs;
};

void PrintTo(const WaveCase& c, std::ostream* os)
{
    *os << c.name;
}

QStringList argsOf(const WaveCase& c)
{
    QStringList args = {QStringLiteral("--hr"),  QString::number(c.hr),    QStringLiteral("--axis"),
                        QString::number(c.axis), QStringLiteral("--seed"), QStringLiteral("4")};
    if (c.tAxis)
        args << QStringLiteral("--t-axis") << QString::number(*c.tAxis);
    return args;
}

class DevsimWaves : public ::testing::TestWithParam<WaveCase>
{
protected:
    void SetUp() override { m_run = record(argsOf(GetParam())); }
    Recording m_run;
};

// Between the waves the heart's signal lies exactly on the baseline in every lead; two frames
// past each mark of the truth some lead has left it.
TEST_P(DevsimWaves, TruthMarksWhereTheDrawnWavesBeginAndEnd)
{
    auto largest = [&](int frame) {
        const IndependentLeads& l = m_run.heart[std::size_t(frame)];
        double m = std::max(std::abs(l.d1), std::abs(l.d2));
        for (double v : l.v)
            m = std::max(m, std::abs(v));
        return m;
    };
    const auto& rows = m_run.truth;
    for (std::size_t b = 0; b < rows.size(); ++b) {
        const TruthRow& row = rows[b];
        ASSERT_TRUE(row.pOn && row.pEnd);
        const std::string beat = "beat " + std::to_string(row.beat);
        // At fast rates a P wave may begin before the T wave of the beat before has ended; the
        // baseline between them is looked at only where it is there.
        const bool gapBefore = b > 0 && rows[b - 1].tEnd + 1 < *row.pOn - 1;
        const bool gapAfter = b + 1 < rows.size() && row.tEnd + 1 < *rows[b + 1].pOn - 1;
        const std::pair<int, int> waves[] = {
            {*row.pOn, *row.pEnd}, {row.qrsOn, row.sEnd}, {row.tOn, row.tEnd}};
        for (const auto& [on, end] : waves) {
            if (on != *row.pOn || gapBefore) {
                EXPECT_EQ(largest(on - 1), 0.0) << beat << " before the wave at " << on;
            }
            if (end != row.tEnd || gapAfter) {
                EXPECT_EQ(largest(end + 1), 0.0) << beat << " after the wave ending at " << end;
            }
            EXPECT_GT(largest(on + 2), 0.001) << beat << " wave from " << on;
            EXPECT_GT(largest(end - 2), 0.001) << beat << " wave to " << end;
        }
        // R: the highest point of the lead that rises most in the QRS.
        double best = 0;
        int bestFrame = row.qrsOn;
        for (int i = row.qrsOn; i <= row.sEnd; ++i) {
            const IndependentLeads& l = m_run.heart[std::size_t(i)];
            for (double v : {l.d1, l.d2, l.v[0], l.v[1], l.v[2], l.v[3], l.v[4], l.v[5]})
                if (v > best) {
                    best = v;
                    bestFrame = i;
                }
        }
        EXPECT_LE(std::abs(bestFrame - row.r), 1) << beat;
    }
}

TEST_P(DevsimWaves, IntervalsFollowTheRate)
{
    const WaveCase& c = GetParam();
    const auto& rows = m_run.truth;
    const double rr = double(rows.back().r - rows.front().r) / (rows.size() - 1) / kSamplesPerSecond;
    EXPECT_NEAR(60.0 / rr, c.hr, 0.03 * c.hr);
    auto ms = [](int frames) { return frames * 1000.0 / kSamplesPerSecond; };
    for (const TruthRow& row : rows) {
        const std::string beat = "beat " + std::to_string(row.beat);
        EXPECT_GE(ms(*row.pEnd - *row.pOn), 80) << beat;
        EXPECT_LE(ms(*row.pEnd - *row.pOn), 110) << beat;
        EXPECT_GE(ms(row.qrsOn - *row.pOn), c.prMinMs) << beat;
        EXPECT_LE(ms(row.qrsOn - *row.pOn), c.prMaxMs) << beat;
        EXPECT_GE(ms(row.sEnd - row.qrsOn), 80) << beat;
        EXPECT_LE(ms(row.sEnd - row.qrsOn), 100) << beat;
        // QTc by Bazett at the mean rate: 400 ms unless asked otherwise.
        EXPECT_NEAR(ms(row.tEnd - row.qrsOn) / std::sqrt(rr), 400.0, 10.0) << beat;
        EXPECT_LT(row.sEnd, row.tOn) << beat;
        EXPECT_LT(row.qrsOn, row.r) << beat;
        EXPECT_LT(row.r, row.sEnd) << beat;
    }
}

TEST_P(DevsimWaves, FrontalAxesOfPQrsAndT)
{
    const WaveCase& c = GetParam();
    const double p = axisOf(m_run, [](const TruthRow& r) { return std::pair{*r.pOn, *r.pEnd}; });
    const double qrs = axisOf(m_run, [](const TruthRow& r) { return std::pair{r.qrsOn, r.sEnd}; });
    const double t = axisOf(m_run, [](const TruthRow& r) { return std::pair{r.tOn, r.tEnd}; });
    EXPECT_GE(p, 50.0);
    EXPECT_LE(p, 60.0);
    EXPECT_LT(angleBetween(qrs, c.axis), 5.0) << "QRS axis " << qrs;
    if (c.tAxis) {
        EXPECT_LT(angleBetween(t, *c.tAxis), 5.0) << "T axis " << t;
    } else {
        EXPECT_LT(angleBetween(t, qrs), 45.0) << "T axis " << t << ", QRS axis " << qrs;
    }
}

TEST_P(DevsimWaves, StLevelSixtyMsAfterJIsOnTheBaseline)
{
    for (const TruthRow& row : m_run.truth)
        for (int k = 0; k < kLeadCount; ++k) {
            const double st = (m_run.at(row.sEnd + kJPlus60, k) - m_run.baseline(row, k)) / kCountsPerMv;
            EXPECT_NEAR(st, 0.0, 0.05) << "beat " << row.beat << " lead " << kLeadNames[k];
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, DevsimWaves,
                         ::testing::Values(WaveCase{"hr60", 60, 60, std::nullopt, 150, 170},
                                           WaveCase{"hr100_left_axis", 100, -30, std::nullopt, 135, 155},
                                           WaveCase{"hr150_t_axis", 150, 100, -20.0, 125, 145}),
                         [](const auto& info) { return std::string(info.param.name); });

// An ST shift moves the ST segment of the leads asked for, and through Einthoven's and
// Goldberger's relations the derived limb leads, and leaves every wave where it was.
struct StCase
{
    const char* name;
    int hr;
    double mv;
    const char* leads; // empty: the default, V1..V6
};

void PrintTo(const StCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimSt : public ::testing::TestWithParam<StCase>
{};

TEST_P(DevsimSt, StLevelSixtyMsAfterJIsTheShiftAsked)
{
    const StCase& c = GetParam();
    const QStringList base = {QStringLiteral("--hr"), QString::number(c.hr), QStringLiteral("--seed"),
                              QStringLiteral("8")};
    QStringList shifted = base + QStringList{QStringLiteral("--st-mv"), QString::number(c.mv)};
    if (*c.leads)
        shifted << QStringLiteral("--st-leads") << QLatin1String(c.leads);
    const SimOptions options = optionsFrom(shifted);
    PerLead<double> expected{};
    for (int k = 0; k < kLeadCount; ++k)
        if (options.ecg.stLeads & (1u << k))
            expected[k] = c.mv;
    expected[D3] = expected[D2] - expected[D1];
    expected[aVR] = -(expected[D1] + expected[D2]) / 2;
    expected[aVL] = expected[D1] - expected[D2] / 2;
    expected[aVF] = expected[D2] - expected[D1] / 2;

    const Recording plain = record(base);
    const Recording run = record(shifted);
    EXPECT_EQ(run.truth, plain.truth);
    for (const TruthRow& row : run.truth)
        for (int k = 0; k < kLeadCount; ++k) {
            const double st = (run.at(row.sEnd + kJPlus60, k) - run.baseline(row, k)) / kCountsPerMv;
            EXPECT_NEAR(st, expected[k], 0.05) << "beat " << row.beat << " lead " << kLeadNames[k];
        }
}

INSTANTIATE_TEST_SUITE_P(Rates, DevsimSt,
                         ::testing::Values(StCase{"hr60_v2_v3", 60, 0.2, "V2,V3"},
                                           StCase{"hr100_d1_v5", 100, -0.1, "D1,V5"},
                                           StCase{"hr150_precordial", 150, 0.15, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvex
