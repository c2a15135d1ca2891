// The shapes an automatic delineator must handle, measured on the simulated heart against its own
// truth file: bundle branch blocks, first-degree AV block, ventricular pacing, atrial fibrillation
// and a wandering baseline.

#include "devsim_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace quorvex {
namespace {

using enum Lead;

constexpr int kJPlus60 = 14; // frames: 58 ms

double ms(int frames)
{
    return frames * 1000.0 / kSamplesPerSecond;
}

// One lead of the heart's own signal, the derived limb leads from D1 and D2 as the device forms them.
double leadMv(const IndependentLeads& l, Lead lead)
{
    switch (lead) {
    case D1:
        return l.d1;
    case D2:
        return l.d2;
    case D3:
        return l.d2 - l.d1;
    case aVR:
        return -(l.d1 + l.d2) / 2.0;
    case aVL:
        return l.d1 - l.d2 / 2.0;
    case aVF:
        return l.d2 - l.d1 / 2.0;
    default:
        return l.v[std::size_t(leadIndex(lead) - leadIndex(V1))];
    }
}

double largest(const IndependentLeads& l)
{
    double m = 0.0;
    for (int k = 0; k < kLeadCount; ++k)
        m = std::max(m, std::abs(leadMv(l, leadAt(k))));
    return m;
}

enum class Shape
{
    RightBlock,
    LeftBlock,
    AvBlock,
    Paced,
    Fibrillation,
};

struct ShapeCase
{
    const char* name;
    Shape shape;
    QStringList args;
    int hr;
    int qrsMinMs;
    int qrsMaxMs;
    std::optional<std::pair<int, int>> prMs; // none: no P wave in any beat
};

void PrintTo(const ShapeCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimShapes : public ::testing::TestWithParam<ShapeCase>
{
protected:
    void SetUp() override
    {
        const ShapeCase& c = GetParam();
        m_run = record(c.args + QStringList{QStringLiteral("--hr"), QString::number(c.hr)});
    }
    const IndependentLeads& heart(int frame) const { return m_run.heart[std::size_t(frame)]; }
    double mv(int frame, Lead lead) const { return leadMv(heart(frame), lead); }
    double highest(Lead lead, int first, int last) const
    {
        double m = mv(first, lead);
        for (int i = first; i <= last; ++i)
            m = std::max(m, mv(i, lead));
        return m;
    }
    double lowest(Lead lead, int first, int last) const
    {
        double m = mv(first, lead);
        for (int i = first; i <= last; ++i)
            m = std::min(m, mv(i, lead));
        return m;
    }
    bool fibrillation() const { return GetParam().args.contains(QStringLiteral("af")); }
    // Highest plus lowest point of a lead over [first, last].
    double net(Lead lead, int first, int last) const
    {
        return highest(lead, first, last) + lowest(lead, first, last);
    }
    int localMaxima(Lead lead, int first, int last, double above) const
    {
        int count = 0;
        for (int i = first + 1; i < last; ++i)
            count += mv(i, lead) > above && mv(i, lead) > mv(i - 1, lead) && mv(i, lead) >= mv(i + 1, lead);
        return count;
    }

    void expectRightBlock(const TruthRow& row, const std::string& beat) const;
    void expectLeftBlock(const TruthRow& row, const std::string& beat) const;
    void expectPaced(const TruthRow& row, const std::string& beat) const;

    Recording m_run;
};

// Every beat's marks lie where its waves begin and end: the heart's signal is on the baseline just
// outside them and has left it just inside (with fibrillatory waves, the QRS stands far above
// them); intervals are those of the shape; R is the highest point of the lead that rises most.
TEST_P(DevsimShapes, TruthMarksWhereTheWavesBeginAndEnd)
{
    const ShapeCase& c = GetParam();
    const auto& rows = m_run.truth;
    const bool paced = c.shape == Shape::Paced;
    const double meanRr = 60.0 / c.hr;
    for (std::size_t b = 0; b < rows.size(); ++b) {
        const TruthRow& row = rows[b];
        const std::string beat = "beat " + std::to_string(row.beat);
        EXPECT_EQ(bool(row.pOn), c.prMs.has_value()) << beat;
        if (c.prMs) {
            EXPECT_GE(ms(row.qrsOn - *row.pOn), c.prMs->first) << beat;
            EXPECT_LE(ms(row.qrsOn - *row.pOn), c.prMs->second) << beat;
            EXPECT_LT(*row.pEnd, row.qrsOn) << beat;
        }
        EXPECT_GE(ms(row.sEnd - row.qrsOn), c.qrsMinMs) << beat;
        EXPECT_LE(ms(row.sEnd - row.qrsOn), c.qrsMaxMs) << beat;
        EXPECT_LT(row.qrsOn, row.r) << beat;
        EXPECT_LT(row.r, row.sEnd) << beat;
        EXPECT_LT(row.sEnd, row.tOn) << beat;
        EXPECT_LT(row.tOn, row.tEnd) << beat;
        // The QT a wide QRS lengthens: JT as at a normal QRS, QTc 400 ms at the mean rate.
        EXPECT_NEAR(ms(row.tEnd - row.qrsOn), 400.0 * std::sqrt(meanRr) + ms(row.sEnd - row.qrsOn) - 88.0,
                    10.0)
            << beat;
        if (b + 1 < rows.size()) {
            EXPECT_LT(row.tEnd, rows[b + 1].qrsOn) << beat;
        }

        // R: the highest point of the lead that rises most in the QRS (after a pacing spike).
        const int searchFrom = paced ? row.qrsOn + 2 : row.qrsOn;
        double best = 0;
        int bestFrame = searchFrom;
        for (int i = searchFrom; i <= row.sEnd; ++i)
            for (Lead lead : {D1, D2, V1, V2, V3, V4, V5, V6})
                if (mv(i, lead) > best) {
                    best = mv(i, lead);
                    bestFrame = i;
                }
        EXPECT_LE(std::abs(bestFrame - row.r), 1) << beat;

        if (fibrillation()) {
            EXPECT_GT(largest(heart(row.r)), 0.4) << beat;
            continue;
        }
        std::vector<std::pair<int, int>> waves = {{row.qrsOn, row.sEnd}, {row.tOn, row.tEnd}};
        if (row.pOn)
            waves.insert(waves.begin(), {*row.pOn, *row.pEnd});
        // At fast rates a P wave may begin before the T wave of the beat before has ended; the
        // baseline between beats is looked at only where it is there.
        const int start = row.pOn.value_or(row.qrsOn);
        const bool gapBefore = b > 0 && rows[b - 1].tEnd + 1 < start - 1;
        const bool gapAfter =
            b + 1 < rows.size() && row.tEnd + 1 < rows[b + 1].pOn.value_or(rows[b + 1].qrsOn) - 1;
        for (const auto& [on, end] : waves) {
            if (on != start || gapBefore) {
                EXPECT_EQ(largest(heart(on - 1)), 0.0) << beat << " before the wave at " << on;
            }
            if (end != row.tEnd || gapAfter) {
                EXPECT_EQ(largest(heart(end + 1)), 0.0) << beat << " after the wave ending at " << end;
            }
            // A paced QRS: the spike, its swing back, and the ventricles a sample later.
            const int inside = paced && on == row.qrsOn ? 3 : 2;
            EXPECT_GT(largest(heart(on + inside)), 0.001) << beat << " wave from " << on;
            EXPECT_GT(largest(heart(end - 2)), 0.001) << beat << " wave to " << end;
        }
    }
}

// rSR' in V1 and V2 (the late R' taller than the septal r), a wide S in D1, V5 and V6 over the last
// 40 ms of QRS, T negative in V1.
void DevsimShapes::expectRightBlock(const TruthRow& row, const std::string& beat) const
{
    const int initialEnd = row.qrsOn + 7; // 29 ms
    const int terminal = row.sEnd - 14;   // the last 58 ms
    for (Lead lead : {V1, V2}) {
        const double r = highest(lead, row.qrsOn, initialEnd);
        const double rPrime = highest(lead, terminal, row.sEnd);
        EXPECT_GT(r, 0.05) << beat << " " << kLeadNames[leadIndex(lead)];
        EXPECT_LT(lowest(lead, initialEnd, terminal), -0.1) << beat << " " << kLeadNames[leadIndex(lead)];
        EXPECT_GT(rPrime, std::max(0.5, 1.5 * r)) << beat << " " << kLeadNames[leadIndex(lead)];
    }
    for (Lead lead : {D1, V5, V6}) {
        EXPECT_LT(highest(lead, row.sEnd - 10, row.sEnd), 0.005)
            << beat << " " << kLeadNames[leadIndex(lead)];
        EXPECT_LT(lowest(lead, row.sEnd - 10, row.sEnd), -0.1) << beat << " " << kLeadNames[leadIndex(lead)];
    }
    EXPECT_LT(lowest(V1, row.tOn, row.tEnd), -0.05) << beat;
    EXPECT_LT(highest(V1, row.tOn, row.tEnd), 0.005) << beat;
}

// A broad notched R without q or S in D1, aVL, V5 and V6, QS in V1 and V2, and ST-T opposite to QRS:
// ST up in V1 and down in V6 60 ms after J, T mainly negative in D1 and V6 and positive in V1.
void DevsimShapes::expectLeftBlock(const TruthRow& row, const std::string& beat) const
{
    for (Lead lead : {D1, aVL, V5, V6}) {
        const std::string where = beat + " " + std::string(kLeadNames[leadIndex(lead)]);
        EXPECT_GT(highest(lead, row.qrsOn, row.sEnd), 0.3) << where;
        EXPECT_GT(lowest(lead, row.qrsOn, row.sEnd), -0.02) << where;
        if (lead != aVL) {
            EXPECT_EQ(localMaxima(lead, row.qrsOn, row.sEnd, 0.2), 2) << where << ": R not notched";
        }
    }
    for (Lead lead : {V1, V2}) {
        EXPECT_LT(highest(lead, row.qrsOn, row.sEnd), 0.1) << beat << " " << kLeadNames[leadIndex(lead)];
        EXPECT_LT(lowest(lead, row.qrsOn, row.sEnd), -1.0) << beat << " " << kLeadNames[leadIndex(lead)];
    }
    EXPECT_GT(mv(row.sEnd + kJPlus60, V1), 0.03) << beat;
    EXPECT_LT(mv(row.sEnd + kJPlus60, V6), -0.03) << beat;
    // At fast rates the next P wave may ride on T: T is judged by its larger deflection.
    EXPECT_LT(net(D1, row.tOn, row.tEnd), -0.1) << beat;
    EXPECT_LT(net(V6, row.tOn, row.tEnd), -0.1) << beat;
    EXPECT_GT(net(V1, row.tOn, row.tEnd), 0.1) << beat;
}

// The pacing spike is the sample at qrs_on: over 1 mV in the heart's signal and, in the device's
// output, a step far steeper than any in the QRS after it; then a left bundle branch block's
// picture with a superior axis, and T opposite to QRS in D1.
void DevsimShapes::expectPaced(const TruthRow& row, const std::string& beat) const
{
    EXPECT_GT(largest(heart(row.qrsOn)), 1.0) << beat;
    EXPECT_LT(largest(heart(row.qrsOn - 1)), 0.2) << beat;
    EXPECT_LT(largest(heart(row.qrsOn + 2)), 0.2) << beat;
    int spikeLead = 0;
    for (int k = 0; k < kLeadCount; ++k)
        if (std::abs(m_run.at(row.qrsOn, k) - m_run.at(row.qrsOn - 1, k)) >
            std::abs(m_run.at(row.qrsOn, spikeLead) - m_run.at(row.qrsOn - 1, spikeLead)))
            spikeLead = k;
    const int spikeStep = std::abs(m_run.at(row.qrsOn, spikeLead) - m_run.at(row.qrsOn - 1, spikeLead));
    EXPECT_GT(spikeStep, 1.0 * kCountsPerMv) << beat;
    for (int i = row.qrsOn + 3; i <= row.sEnd; ++i)
        for (int k = 0; k < kLeadCount; ++k)
            ASSERT_LT(3 * std::abs(m_run.at(i, k) - m_run.at(i - 1, k)), spikeStep) << beat << " frame " << i;
    const int ventricles = row.qrsOn + 2;
    EXPECT_GT(net(D1, ventricles, row.sEnd), 0.2) << beat;
    EXPECT_LT(net(aVF, ventricles, row.sEnd), -0.5) << beat;
    // QS in V1, on which fibrillatory waves may ride.
    const double fibrillatoryWaves = fibrillation() ? 0.15 : 0.0;
    EXPECT_LT(highest(V1, ventricles, row.sEnd), 0.1 + fibrillatoryWaves) << beat;
    EXPECT_LT(lowest(V1, ventricles, row.sEnd), -0.5) << beat;
    EXPECT_LT(lowest(D1, row.tOn, row.tEnd), -0.05) << beat;
}

// Each shape shows its clinical picture in the leads that define it.
TEST_P(DevsimShapes, LeadsShowTheClinicalPicture)
{
    for (const TruthRow& row : m_run.truth) {
        const std::string beat = "beat " + std::to_string(row.beat);
        switch (GetParam().shape) {
        case Shape::RightBlock:
            expectRightBlock(row, beat);
            break;
        case Shape::LeftBlock:
            expectLeftBlock(row, beat);
            break;
        case Shape::AvBlock:
            ASSERT_TRUE(row.pOn);
            EXPECT_GT(ms(row.qrsOn - *row.pOn), 200) << beat;
            break;
        case Shape::Paced:
            expectPaced(row, beat);
            break;
        case Shape::Fibrillation:
            EXPECT_FALSE(row.pOn) << beat;
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DevsimShapes,
    ::testing::Values(
        ShapeCase{
            "rbbb_hr60", Shape::RightBlock, {"--rbbb", "--seed", "3"}, 60, 130, 150, std::pair{150, 170}},
        ShapeCase{"rbbb_hr120_axis",
                  Shape::RightBlock,
                  {"--rbbb", "--axis", "100", "--seed", "4"},
                  120,
                  130,
                  150,
                  std::pair{125, 150}},
        ShapeCase{
            "lbbb_hr70", Shape::LeftBlock, {"--lbbb", "--seed", "5"}, 70, 140, 160, std::pair{150, 170}},
        ShapeCase{"lbbb_hr140_axis",
                  Shape::LeftBlock,
                  {"--lbbb", "--axis", "-30", "--seed", "6"},
                  140,
                  140,
                  160,
                  std::pair{125, 150}},
        ShapeCase{"av_block_hr60",
                  Shape::AvBlock,
                  {"--av-block", "1", "--seed", "7"},
                  60,
                  80,
                  100,
                  std::pair{250, 270}},
        ShapeCase{"av_block_pr320_rbbb",
                  Shape::AvBlock,
                  {"--av-block", "1", "--pr", "320", "--rbbb"},
                  80,
                  130,
                  150,
                  std::pair{310, 330}},
        ShapeCase{"paced_hr70", Shape::Paced, {"--paced", "--seed", "8"}, 70, 145, 165, std::nullopt},
        ShapeCase{"paced_hr100_af",
                  Shape::Paced,
                  {"--paced", "--rhythm", "af", "--seed", "9"},
                  100,
                  145,
                  165,
                  std::nullopt},
        ShapeCase{
            "af_hr75", Shape::Fibrillation, {"--rhythm", "af", "--seed", "10"}, 75, 80, 100, std::nullopt},
        ShapeCase{"af_hr130_lbbb",
                  Shape::Fibrillation,
                  {"--rhythm", "af", "--lbbb", "--seed", "11"},
                  130,
                  140,
                  160,
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Atrial fibrillation: no P wave, an irregularly irregular ventricular rate of the mean asked, and
// fibrillatory waves of 4..9 Hz and varying height between the beats, largest in V1, D2, D3 and aVF.
struct FibrillationCase
{
    const char* name;
    int hr;
    QStringList others;
};

void PrintTo(const FibrillationCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimFibrillation : public ::testing::TestWithParam<FibrillationCase>
{};

TEST_P(DevsimFibrillation, NoPWaveIrregularlyIrregularRateAndFibrillatoryWaves)
{
    const FibrillationCase& c = GetParam();
    const Recording run =
        record(QStringList{"--rhythm", "af", "--seed", "13", "--hr", QString::number(c.hr)} + c.others, 60);
    const auto& rows = run.truth;
    std::vector<double> rr;
    for (std::size_t b = 0; b < rows.size(); ++b) {
        EXPECT_FALSE(rows[b].pOn) << "beat " << rows[b].beat;
        if (b + 1 < rows.size()) {
            rr.push_back(ms(rows[b + 1].r - rows[b].r));
            EXPECT_LT(rows[b].tEnd, rows[b + 1].qrsOn) << "beat " << rows[b].beat;
        }
    }
    double mean = 0, variance = 0, lagged = 0;
    for (double v : rr)
        mean += v / rr.size();
    for (std::size_t i = 0; i < rr.size(); ++i) {
        variance += (rr[i] - mean) * (rr[i] - mean) / rr.size();
        if (i + 1 < rr.size())
            lagged += (rr[i] - mean) * (rr[i + 1] - mean) / (rr.size() - 1);
    }
    EXPECT_NEAR(mean, 60000.0 / c.hr, 0.08 * 60000.0 / c.hr);
    EXPECT_GT(std::sqrt(variance) / mean, 0.15) << "RR too regular";
    EXPECT_LT(std::abs(lagged / variance), 0.25) << "successive RR intervals related";

    // Between the beats (T end to the next QRS) the heart's signal is the fibrillatory waves alone.
    PerLead<double> power{};
    int frames = 0, crossings = 0;
    double quietest = 1e9, loudest = 0;
    for (std::size_t b = 0; b + 1 < rows.size(); ++b) {
        const int first = rows[b].tEnd + 2, last = rows[b + 1].qrsOn - 2;
        if (last - first < 0.2 * kSamplesPerSecond)
            continue;
        double windowPower = 0;
        for (int i = first; i <= last; ++i) {
            const IndependentLeads& l = run.heart[std::size_t(i)];
            for (int k = 0; k < kLeadCount; ++k)
                power[k] += leadMv(l, leadAt(k)) * leadMv(l, leadAt(k));
            windowPower += l.v[0] * l.v[0];
            crossings += i > first && (l.v[0] > 0) != (run.heart[std::size_t(i - 1)].v[0] > 0);
        }
        frames += last - first + 1;
        quietest = std::min(quietest, std::sqrt(windowPower / (last - first + 1)));
        loudest = std::max(loudest, std::sqrt(windowPower / (last - first + 1)));
    }
    ASSERT_GT(frames, 5 * kSamplesPerSecond);
    PerLead<double> rms{};
    for (int k = 0; k < kLeadCount; ++k)
        rms[k] = std::sqrt(power[k] / frames);
    for (Lead big : {V1, D2, D3, aVF})
        for (Lead small : {D1, V5, V6})
            EXPECT_GT(rms[big], 1.5 * rms[small])
                << kLeadNames[leadIndex(big)] << " against " << kLeadNames[leadIndex(small)];
    EXPECT_GT(rms[V1], 0.02);
    EXPECT_LT(rms[V1], 0.1);
    const double rateHz = crossings / 2.0 / (double(frames) / kSamplesPerSecond);
    EXPECT_GE(rateHz, 4.0);
    EXPECT_LE(rateHz, 9.0);
    EXPECT_GT(loudest, 1.3 * quietest) << "the waves' height does not vary";
}

INSTANTIATE_TEST_SUITE_P(Rates, DevsimFibrillation,
                         ::testing::Values(FibrillationCase{"hr60", 60, {}},
                                           FibrillationCase{"hr90_ectopic", 90, {"--ectopic", "0.2"}},
                                           FibrillationCase{"hr110_rbbb", 110, {"--rbbb"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A paced heart: the pacemaker fires at the pacing rate, and a premature beat it senses starts the
// interval again, so the next spike comes one pacing interval after the premature QRS.
TEST(DevsimPaced, PrematureBeatRestartsThePacingInterval)
{
    const Recording run = record({"--paced", "--hr", "70", "--ectopic", "0.25", "--seed", "14"}, 60);
    const double interval = 60.0 / 70.0 * kSamplesPerSecond;
    int premature = 0;
    bool lastPaced = true;
    for (std::size_t b = 1; b < run.truth.size(); ++b) {
        const TruthRow& row = run.truth[b];
        const TruthRow& before = run.truth[b - 1];
        const bool paced = largest(run.heart[std::size_t(row.qrsOn)]) > 1.0;
        if (paced) {
            EXPECT_NEAR(row.qrsOn - before.qrsOn, interval, 1.0) << "beat " << row.beat;
        } else {
            ++premature;
            EXPECT_TRUE(lastPaced) << "beat " << row.beat << ": two premature beats in a row";
            EXPECT_LT(row.qrsOn - before.qrsOn, 0.95 * interval) << "beat " << row.beat;
            EXPECT_GT(row.qrsOn, before.tEnd) << "beat " << row.beat;
        }
        lastPaced = paced;
    }
    EXPECT_GE(premature, 5);
}

// --baseline-wander MV: what it adds to the same heart is a wander like breathing (0.15..0.5 Hz)
// whose peak in the leads that show it most is MV; it does not depend on --noise, leaves the truth
// alone, and the 0.5 Hz high-pass removes it.
struct WanderCase
{
    const char* name;
    double mv;
    QStringList others;
};

void PrintTo(const WanderCase& c, std::ostream* os)
{
    *os << c.name;
}

class DevsimWander : public ::testing::TestWithParam<WanderCase>
{};

TEST_P(DevsimWander, BaselineWandersAtBreathingRateWithThePeakAsked)
{
    const WanderCase& c = GetParam();
    constexpr int kSeconds = 60;
    constexpr double kCountsPerMvAt10 = 100.0;
    const QStringList heart = {"--seed", "15", "--hr", "75"};
    const QStringList wander = {"--baseline-wander", QString::number(c.mv)};
    auto run = [](const QStringList& args, std::uint8_t filterMask, QByteArray* truth = nullptr) {
        DeviceSimulator sim(optionsFrom(args));
        sim.recordTruth();
        const std::uint8_t filter[] = {0x1B, 'F', filterMask, '0'};
        sim.receive(filter, sizeof filter);
        Stream stream = generate(sim, kSeconds * kSamplesPerSecond);
        if (truth)
            *truth = sim.truthCsv();
        return stream;
    };
    QByteArray plainTruth, wanderTruth;
    const Stream plain = run(heart + c.others, 0, &plainTruth);
    const Stream wandering = run(heart + c.others + wander, 0, &wanderTruth);
    EXPECT_EQ(wanderTruth, plainTruth);
    // The wander alone, from runs without any other interference.
    const Stream bare = run(heart, 0);
    const Stream bareWandering = run(heart + wander, 0);

    PerLead<double> peak{};
    int crossings = 0;
    bool above = false;
    for (std::size_t i = 0; i < plain.frames.size(); ++i) {
        for (int k = 0; k < kLeadCount; ++k) {
            const int added = wandering.frames[i].content.samples[k] - plain.frames[i].content.samples[k];
            const int alone = bareWandering.frames[i].content.samples[k] - bare.frames[i].content.samples[k];
            // The leads the device measures; the others follow from the rounded D1 and D2.
            const bool measured = k == leadIndex(D1) || k == leadIndex(D2) || k >= leadIndex(V1);
            if (measured) {
                ASSERT_LE(std::abs(added - alone), 1) << "frame " << i << " lead " << kLeadNames[k];
            }
            peak[k] = std::max(peak[k], std::abs(added) / kCountsPerMvAt10);
        }
        // Zero crossings of D2 with a little hysteresis against rounding.
        const double d2 = (wandering.frames[i].content.samples[D2] - plain.frames[i].content.samples[D2]) /
                          kCountsPerMvAt10;
        if (above ? d2 < -0.1 * c.mv : d2 > 0.1 * c.mv) {
            crossings += i > 0;
            above = !above;
        }
    }
    EXPECT_GE(peak[D2], 0.9 * c.mv - 0.01);
    EXPECT_LE(peak[D2], c.mv + 0.01);
    EXPECT_EQ(*std::max_element(peak.begin(), peak.end()), peak[D2]);
    const double rateHz = crossings / 2.0 / kSeconds;
    EXPECT_GE(rateHz, 0.15);
    EXPECT_LE(rateHz, 0.5);

    const Stream highPassed = run(heart + c.others + wander, 0x04);
    const Stream plainHighPassed = run(heart + c.others, 0x04);
    for (std::size_t i = 0; i < plain.frames.size(); ++i)
        ASSERT_EQ(highPassed.frames[i].content.samples, plainHighPassed.frames[i].content.samples)
            << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, DevsimWander,
                         ::testing::Values(WanderCase{"half_mv", 0.5, {}},
                                           WanderCase{"two_mv_noise_emg", 2.0, {"--noise", "--emg"}},
                                           WanderCase{"one_mv_af", 1.0, {"--rhythm", "af", "--mains", "60"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvex
