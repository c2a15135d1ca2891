#include "capture/leadsamples.h"
#include "measurement/computations.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

// Readable QString values in failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace quorvex {
namespace {

using enum Lead;
using enum Interval;

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// A capture store whose samples a test writes directly.
class SamplesTest : public ::testing::Test
{
protected:
    void put(Lead lead, int i, std::int32_t value)
    {
        samples.lead()[leadIndex(lead) * LeadSamples::kSamplesPerLead + i] = value;
    }
    void fill(Lead lead, int first, int end, std::int32_t value)
    {
        for (int i = first; i < end; ++i)
            put(lead, i, value);
    }
    void fillAll(int first, int end, std::int32_t value)
    {
        for (int lead = 0; lead < kLeadCount; ++lead)
            fill(leadAt(lead), first, end, value);
    }

    LeadSamples samples;
    MeasurementSet set;
};

TEST(SignedMillimetreText, FormatsEachSignAndWidth)
{
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "+ 0.00"},  {1.2f, "+ 1.20"},   {9.99f, "+ 9.99"},  {10.0f, "+10.00"},    {12.3f, "+12.30"},
        {-0.5f, "- 0.50"}, {-9.99f, "- 9.99"}, {-10.0f, "-10.00"}, {-123.4f, "-123.40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(signedMillimetreText(c.value), u8(c.text)) << c.value;
}

TEST(AxisText, RoundsSignsAndWidensOnlyNegativeQrs)
{
    const struct
    {
        float degrees;
        AxisWave wave;
        const char* text;
    } cases[] = {
        {-30.0f, AxisWave::QRS, "- 50°"},  {-30.0f, AxisWave::P, "- 30°"}, {-30.0f, AxisWave::T, "- 30°"},
        {0.9f, AxisWave::QRS, "0 °"},      {-0.9f, AxisWave::QRS, "0 °"},  {-0.9f, AxisWave::P, "0 °"},
        {1.0f, AxisWave::P, "+  1°"},      {-1.0f, AxisWave::T, "-  1°"},  {60.0f, AxisWave::QRS, "+ 60°"},
        {-150.0f, AxisWave::QRS, "-170°"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(axisText(c.degrees, c.wave), u8(c.text)) << c.degrees;
}

// A beat at 240 samples/s: P 24 samples, PR 48, QRS 24, QT 100.
MeasurementSet beat()
{
    MeasurementSet m;
    m.points.x(PointTable::PStart) = 100;
    m.points.x(PointTable::PEnd) = 124;
    m.points.x(PointTable::QrsStart) = 148;
    m.points.x(PointTable::QrsEnd) = 172;
    m.points.x(PointTable::TEnd) = 248;
    return m;
}

TEST(Intervals, EachStepWritesItsInterval)
{
    MeasurementSet m = beat();
    const struct
    {
        int step;
        Interval result;
        const char* text;
    } cases[] = {
        {1, P, "0.100s"},
        {2, PRi, "0.200s"},
        {3, QRS, "0.100s"},
        {5, QT, "0.417s"},
    };
    for (const auto& c : cases) {
        computeIntervalsAfterStep(m, c.step);
        EXPECT_EQ(m.intervals[c.result], u8(c.text)) << c.step;
    }
    // Steps without an interval leave everything else alone.
    for (int step : {0, 4, 6, 7, 9, 10})
        computeIntervalsAfterStep(m, step);
    EXPECT_TRUE(m.intervals[FC].isEmpty());
    EXPECT_TRUE(m.intervals[SAP].isEmpty());

    // Marks out of order give negative intervals, written as computed.
    m.points.x(PointTable::PEnd) = 76;
    computeIntervalsAfterStep(m, 1);
    EXPECT_EQ(m.intervals[P], u8("-0.100s"));
}

struct RateCase
{
    int twoRr; // Ponto7 - Ponto5, in samples
    const char* rate;
    const char* rr;
    const char* qtc;
};

class RateTest : public ::testing::TestWithParam<RateCase>
{};

TEST_P(RateTest, Step8WritesRateQtcAndRr)
{
    const RateCase& c = GetParam();
    MeasurementSet m = beat();
    m.points.x(PointTable::R1) = 1000;
    m.points.x(PointTable::R3) = 1000 + c.twoRr;
    m.intervals[QT] = u8("kept");
    computeIntervalsAfterStep(m, 8);
    EXPECT_EQ(m.intervals[FC], u8(c.rate));
    EXPECT_EQ(m.intervals[RR], u8(c.rr));
    EXPECT_EQ(m.intervals[QTc], u8(c.qtc));
    EXPECT_EQ(m.intervals[QT], u8("kept"));
}

INSTANTIATE_TEST_SUITE_P(Intervals, RateTest,
                         ::testing::Values(RateCase{480, "60 bpm", "1.000s",
                                                    "0.417s"}, // QTc equals QT at 60 bpm
                                           RateCase{385, "74 bpm", "0.802s", "0.465s"}, // 74.8 truncated
                                           RateCase{240, "120 bpm", "0.500s", "0.589s"},
                                           // Coinciding or reversed R marks: no rate, RR or QTc at all.
                                           RateCase{0, "", "", ""}, RateCase{-100, "", "", ""}));

TEST_F(SamplesTest, ExtremesCompareImageYUnsigned)
{
    // D1 at 724 - s: y 224 at s 500, y 24 at s 700, y -6 at s 730.
    fill(D1, 10, 20, 500);
    put(D1, 12, 700);
    put(D1, 15, 730);
    const WaveExtremes e = findWaveExtremes(samples, D1, kD1ImageBase, 10, 20);
    EXPECT_EQ(e.highest, 24); // y below 0 is never the highest point
    EXPECT_EQ(e.lowest, -6);  // and always the lowest

    const WaveExtremes inside = findWaveExtremes(samples, D1, kD1ImageBase, 10, 15);
    EXPECT_EQ(inside.highest, 24);
    EXPECT_EQ(inside.lowest, 224);

    for (auto [first, end] : {std::pair{20, 20}, std::pair{20, 10}}) {
        const WaveExtremes empty = findWaveExtremes(samples, D1, kD1ImageBase, first, end);
        EXPECT_EQ(empty.highest, 2000);
        EXPECT_EQ(empty.lowest, 0);
    }
}

TEST_F(SamplesTest, ExtremesFillTheirSlotsAtSteps1To6)
{
    MeasurementSet& m = set;
    m.points.x(PointTable::PStart) = 10;
    m.points.x(PointTable::PEnd) = 20;
    m.points.x(PointTable::QrsStart) = 30;
    m.points.x(PointTable::QrsEnd) = 40;
    m.points.x(PointTable::TStart) = 50;
    m.points.x(PointTable::TEnd) = 60;
    // Each wave of each lead a single value, so each slot shows where it was read from.
    const int starts[] = {10, 30, 50};
    for (int w = 0; w < 3; ++w) {
        fill(D1, starts[w], starts[w] + 10, 100 * (w + 1));
        fill(aVF, starts[w], starts[w] + 10, 100 * (w + 1) + 50);
    }

    computeExtremesAfterStep(m, samples, 1);
    EXPECT_EQ(m.points.x(PointTable::PMax), 624);
    EXPECT_EQ(m.points.x(PointTable::PMin), 624);
    EXPECT_EQ(m.points.x(PointTable::RMax), 0); // not yet
    computeExtremesAfterStep(m, samples, 3);
    EXPECT_EQ(m.points.x(PointTable::RMax), 524);
    EXPECT_EQ(m.points.y(PointTable::PMax), 0); // aVF waits for step 6
    computeExtremesAfterStep(m, samples, 6);
    EXPECT_EQ(m.points.x(PointTable::TMin), 424);
    EXPECT_EQ(m.points.y(PointTable::PMax), 794);
    EXPECT_EQ(m.points.y(PointTable::RMin), 694);
    EXPECT_EQ(m.points.y(PointTable::TMax), 594);
}

// D1 and aVR with P, QRS and T waves around a baseline of 500 (aVR inverted).
class AmplitudeTest : public SamplesTest
{
protected:
    AmplitudeTest()
    {
        PointTable& p = set.points;
        p.x(PointTable::BaselineD1) = 50;
        p.x(PointTable::PStart) = 100;
        p.x(PointTable::PEnd) = 110;
        p.x(PointTable::QrsStart) = 200;
        p.x(PointTable::QrsEnd) = 220;
        p.x(PointTable::TStart) = 300;
        p.x(PointTable::TEnd) = 340;

        fill(D1, 0, 400, 500);
        put(D1, 105, 530); // P +3 mm
        put(D1, 202, 350); // a dip before the R peak: not the S wave
        put(D1, 205, 700); // R +20 mm
        put(D1, 210, 400); // S -10 mm
        put(D1, 320, 560); // T +6 mm

        fill(aVR, 0, 400, 500);
        put(aVR, 105, 470); // P -3 mm
        put(aVR, 199, 100); // before the QRS: only an early T search would reach it
        put(aVR, 203, 650); // S +15 mm (the QRS maximum)
        put(aVR, 206, 300); // R -20 mm
        put(aVR, 320, 440); // T -6 mm
    }

    QString cell(int row, Lead lead) const { return set.amplitudes[row][lead]; }
};

TEST_F(AmplitudeTest, RowsOfAnOrdinaryLeadAndOfAvr)
{
    computeAmplitudeTable(set, samples);
    const char* d1[] = {"+ 3.00", "+20.00", "-10.00", "+ 6.00"};
    const char* avr[] = {"- 3.00", "-20.00", "+15.00", "- 6.00"};
    for (int row = 0; row < kAmplitudeRows; ++row) {
        EXPECT_EQ(cell(row, D1), u8(d1[row])) << row;
        EXPECT_EQ(cell(row, aVR), u8(avr[row])) << row;
        // A flat lead at 0 with its base at 0.
        EXPECT_EQ(cell(row, V6), u8("+ 0.00")) << row;
    }
}

TEST_F(AmplitudeTest, AvrTSearchStartsAtTheQrsMaximum)
{
    // T starting before the QRS: the aVR search must skip the 100 at 199, before the peak at
    // 203, and find the 300 at 206.
    set.points.x(PointTable::TStart) = 195;
    computeAmplitudeTable(set, samples);
    EXPECT_EQ(cell(3, aVR), u8("-20.00"));
}

TEST_F(AmplitudeTest, EmptyRangesGiveTheSearchStartValues)
{
    set.points.x(PointTable::PEnd) = 100;
    computeAmplitudeTable(set, samples);
    EXPECT_EQ(cell(0, D1), u8("-50.00"));    // maximum 0, base 500
    EXPECT_EQ(cell(0, aVR), u8("+6450.00")); // minimum 65000, base 500
}

TEST(Axes, FromNetDeflectionsInAvfAndD1)
{
    // With both baselines at 0, the net deflection is minus the sum of highest and lowest.
    const struct
    {
        int maxSlot;
        int minSlot;
        Interval result;
        int avf;
        int d1;
        const char* text;
    } cases[] = {
        {PointTable::RMax, PointTable::RMin, SAQRS, -577, 1000, "- 50°"}, // -30 shown 20 further
        {PointTable::PMax, PointTable::PMin, SAP, -577, 1000, "- 30°"},
        {PointTable::TMax, PointTable::TMin, SAT, 1000, 0, "+ 90°"},
        {PointTable::RMax, PointTable::RMin, SAQRS, 866, 500, "+ 60°"},
        {PointTable::PMax, PointTable::PMin, SAP, 157, 10000, "0 °"}, // 0.9 degrees
        {PointTable::RMax, PointTable::RMin, SAQRS, -157, 10000, "0 °"},
        {PointTable::TMax, PointTable::TMin, SAT, 0, 0, "0 °"}, // no deflection at all
        {PointTable::PMax, PointTable::PMin, SAP, 0, -100, "+180°"},
    };
    for (const auto& c : cases) {
        MeasurementSet m;
        m.points.y(c.maxSlot) = -c.avf;
        m.points.x(c.maxSlot) = -c.d1;
        computeAxes(m);
        EXPECT_EQ(m.intervals[c.result], u8(c.text)) << c.avf << "," << c.d1;
    }

    // Baselines count twice against the sum of the two extremes.
    MeasurementSet m;
    m.points.y(PointTable::BaselineAvf) = 400;
    m.points.y(PointTable::BaselineD1) = 300;
    m.points.y(PointTable::RMax) = 300;
    m.points.y(PointTable::RMin) = 400; // A = 100
    m.points.x(PointTable::RMax) = 200;
    m.points.x(PointTable::RMin) = 300; // D = 100
    computeAxes(m);
    EXPECT_EQ(m.intervals[SAQRS], u8("+ 45°"));
}

TEST_F(SamplesTest, BaselineLevelAveragesTenSamples)
{
    fill(V1, 0, 30, 800);
    put(V1, 20, 810);     // inside x-5 .. x+4 for x 24
    put(V1, 29, 0);       // one past it
    fill(V2, 0, 30, 900); // above 824: a negative level
    fill(V3, 9990, 10000, 824);
    const struct
    {
        Lead lead;
        std::int32_t x;
        std::int32_t level;
    } cases[] = {
        {V1, 24, 23}, // (9 * 24 + 14) / 10
        {V1, 4, 0},
        {V1, 0, 0},
        {V1, -7, 0}, // below 5: no samples taken
        {V1, 5, 24},
        {V2, 15, -76},
        {V3, 9998, 247}, // 7 samples inside give 0, 3 outside read as 0 give 824 each
        {V3, std::numeric_limits<std::int32_t>::max(), 824},
    };
    for (const auto& c : cases)
        EXPECT_EQ(baselineLevel(samples, c.lead, c.x), c.level) << leadIndex(c.lead) << " at " << c.x;
}

TEST_F(SamplesTest, StLevelsOfAllTwelveLeads)
{
    set.points.x(PointTable::StBaseline) = 50;
    fillAll(40, 60, 500); // baseline level 324 everywhere
    for (int lead = 0; lead < kLeadCount; ++lead)
        put(leadAt(lead), 120, 500 + 10 * lead); // lead L lies L mm above its baseline 20 samples after J
    put(aVR, 120, 480);

    computeStLevels(set, samples, 100);
    EXPECT_EQ(set.st[D1], u8("+ 0.00"));
    EXPECT_EQ(set.st[D2], u8("+ 1.00"));
    EXPECT_EQ(set.st[aVR], u8("- 2.00"));
    EXPECT_EQ(set.st[V6], u8("+11.00"));
    // The stored points are those of V6.
    EXPECT_EQ(set.points.x(PointTable::JPoint), 824 - 610);
    EXPECT_EQ(set.points.y(PointTable::JPoint), 100);
    EXPECT_EQ(set.points.y(PointTable::StBaseline), 324);

    // A baseline below x 5 is level 0 for every lead.
    set.points.x(PointTable::StBaseline) = 3;
    computeStLevels(set, samples, 100);
    EXPECT_EQ(set.st[D1], u8("-32.40"));
    EXPECT_EQ(set.st[V6], u8("-21.40"));
}

TEST(ClearResults, EmptiesTextsAndKeepsPoints)
{
    MeasurementSet m = beat();
    m.intervals[SAT] = u8("+ 60°");
    m.amplitudes[3][V6] = u8("+ 1.00");
    m.st[aVL] = u8("- 0.50");
    const PointTable before = m.points;
    clearResults(m);
    for (const QString& t : m.intervals)
        EXPECT_TRUE(t.isEmpty());
    for (const auto& row : m.amplitudes) {
        for (const QString& t : row)
            EXPECT_TRUE(t.isEmpty());
    }
    for (const QString& t : m.st)
        EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(m.points, before);
}

TEST(PlacedIntervalSteps, FollowsTheLastNonZeroSlotInClickOrder)
{
    PointTable p;
    EXPECT_EQ(placedIntervalSteps(p), 0);
    p.x(PointTable::PEnd) = 40; // the first mark at x 0 still counts
    EXPECT_EQ(placedIntervalSteps(p), 2);
    p.x(PointTable::TStart) = 90; // start of T is the fifth click
    EXPECT_EQ(placedIntervalSteps(p), 5);
    p.x(PointTable::BaselineAvf) = 77; // the baseline steps count by their y
    EXPECT_EQ(placedIntervalSteps(p), 5);
    p.y(PointTable::BaselineAvf) = 300;
    EXPECT_EQ(placedIntervalSteps(p), 11);
}

TEST_F(AmplitudeTest, ReplayRunsOnlyThePlacedSteps)
{
    set.intervals[FC] = u8("stale");
    replayMeasurement(set, samples, 4);
    EXPECT_EQ(set.intervals[P], u8("0.042s"));
    EXPECT_EQ(set.intervals[QRS], u8("0.083s"));
    EXPECT_TRUE(set.intervals[QT].isEmpty());
    EXPECT_TRUE(set.intervals[FC].isEmpty());
    EXPECT_EQ(set.points.x(PointTable::RMax), 24);
    EXPECT_EQ(set.points.y(PointTable::RMax), 0); // aVF extremes come with step 6
    EXPECT_TRUE(set.amplitudes[0][D1].isEmpty());
    EXPECT_TRUE(set.st[D1].isEmpty());
}

TEST_F(AmplitudeTest, ReplayOfAFullMeasurement)
{
    PointTable& p = set.points;
    p.x(PointTable::R1) = 150;
    p.x(PointTable::R3) = 630;
    p.y(PointTable::BaselineD1) = 224;
    p.y(PointTable::BaselineAvf) = 944;
    p.x(PointTable::StBaseline) = 50;
    p.y(PointTable::JPoint) = 200;

    replayMeasurement(set, samples);
    EXPECT_EQ(set.intervals[QT], u8("0.583s"));
    EXPECT_EQ(set.intervals[FC], u8("60 bpm"));
    EXPECT_EQ(set.intervals[QTc], u8("0.583s"));
    EXPECT_EQ(set.amplitudes[1][D1], u8("+20.00"));
    EXPECT_EQ(set.points.y(PointTable::TMin), 944); // flat aVF at 0
    EXPECT_FALSE(set.intervals[SAQRS].isEmpty());
    // D1 20 samples after J sits on its baseline.
    EXPECT_EQ(set.st[D1], u8("+ 0.00"));

    // Without a J point the ST levels are not computed.
    p.y(PointTable::JPoint) = 0;
    replayMeasurement(set, samples);
    EXPECT_TRUE(set.st[D1].isEmpty());
}

TEST_F(SamplesTest, CraftedPointsStayInsideTheLeadArrays)
{
    fillAll(0, LeadSamples::kSamplesPerLead, 1023);
    const std::int32_t values[] = {
        std::numeric_limits<std::int32_t>::min(), -32768, -21, -1, 9980, 9999, 10000, 32767,
        std::numeric_limits<std::int32_t>::max()};
    for (std::int32_t a : values) {
        for (std::int32_t b : values) {
            MeasurementSet m;
            for (int slot = 0; slot < PointTable::kSlots; ++slot) {
                m.points.x(slot) = (slot % 2) ? a : b;
                m.points.y(slot) = (slot % 2) ? b : a;
            }
            replayMeasurement(m, samples);
            EXPECT_FALSE(m.amplitudes[3][V6].isEmpty());
        }
    }
}

} // namespace
} // namespace quorvex
