#include "acquisition/capturepipeline.h"
#include "capture/leadsamples.h"
#include "delineation/delineator.h"
#include "score.h"
#include "simulatedrun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace quorvex {
namespace {

// A recording written sample by sample into the capture store, in device counts.
class WrittenRecording
{
public:
    explicit WrittenRecording(int length) : m_length(length)
    {
        for (int k = 0; k < kLeadCount; ++k)
            for (int i = 0; i < length; ++i)
                set(k, i, 512);
    }
    void set(int lead, int i, int counts)
    {
        m_samples.lead()[lead * LeadSamples::kSamplesPerLead + i] = counts;
    }
    ResultOf<Delineation, DelineationFailure> delineate() const
    {
        return Delineator().delineate(m_samples, m_length, 100);
    }

private:
    LeadSamples m_samples;
    int m_length;
};

TEST(EdgeCases, AFlatLineHasNoSignal)
{
    const auto d = WrittenRecording(1920).delineate();
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.reason(), DelineationFailure::NoSignal);
    EXPECT_FALSE(delineationMessage(d.status()).isEmpty());
}

TEST(EdgeCases, LessThanASecondIsTooShort)
{
    for (int length : {0, 1, 200}) {
        const auto d = WrittenRecording(length).delineate();
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.reason(), DelineationFailure::TooShort) << length;
    }
}

// Noise alone, or mains pickup alone, holds no beat.
TEST(EdgeCases, NoiseOrMainsAloneHoldNoBeat)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 8.0);
    WrittenRecording noisy(1920), mains(1920);
    for (int k = 0; k < kLeadCount; ++k) {
        for (int i = 0; i < 1920; ++i) {
            noisy.set(k, i, 512 + int(std::lround(noise(random))));
            mains.set(k, i,
                      512 + int(std::lround(20.0 * std::sin(2.0 * std::numbers::pi * 60.0 * i / 240.0 + k))));
        }
    }
    const auto n = noisy.delineate();
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.reason(), DelineationFailure::NoBeat);
    const auto m = mains.delineate();
    ASSERT_FALSE(m.ok());
    EXPECT_TRUE(m.reason() == DelineationFailure::NoBeat || m.reason() == DelineationFailure::NoSignal);
}

// Eight seconds of the simulated device with its truth.
struct Simulated
{
    CapturePipeline capture;
    std::vector<scoring::BeatPoints> truth;
};

void simulate(const QStringList& options, Simulated& s)
{
    QByteArray truth;
    QString error;
    ASSERT_TRUE(scoring::simulate(options, 8.0, s.capture, truth, error)) << error.toStdString();
    s.truth = scoring::truthBeats(truth, false);
}

// One beat alone in a flat recording is found, with its waves; without other beats to average
// with, its bounds are those of one noisy beat.
TEST(EdgeCases, OneBeatAloneIsFound)
{
    Simulated s;
    simulate({"--hr", "60"}, s);
    ASSERT_GE(s.truth.size(), 3u);
    const scoring::BeatPoints& beat = s.truth[2];
    const int from = int(*beat.at[scoring::POn]) - 30;
    const int to = int(*beat.at[scoring::TEnd]) + 30;
    LeadSamples& samples = s.capture.samplesForTesting();
    // Before the beat the line holds the level it starts from, after it the level it ends at.
    for (int k = 0; k < kLeadCount; ++k) {
        const int before = samples.sample(k, from);
        const int after = samples.sample(k, to);
        for (int i = 0; i < samples.count(); ++i) {
            if (i < from)
                samples.lead()[k * LeadSamples::kSamplesPerLead + i] = before;
            if (i > to)
                samples.lead()[k * LeadSamples::kSamplesPerLead + i] = after;
        }
    }
    const auto d = Delineator().delineate(samples, samples.count(), 100);
    ASSERT_TRUE(d.ok());
    ASSERT_EQ(d.value().beats.size(), 1u);
    const BeatWaves& found = d.value().beats.front();
    EXPECT_TRUE(d.value().isComplete(found));
    EXPECT_NEAR(found.qrsOn, *beat.at[scoring::QrsOn], 6.0);
    EXPECT_NEAR(found.r, *beat.at[scoring::RPeak], 1.0);
    ASSERT_TRUE(found.tEnd);
    EXPECT_NEAR(*found.tEnd, *beat.at[scoring::TEnd], 4.0);
}

struct LostLeads
{
    const char* name;
    QStringList options;
    // Leads set to a rail after recording, or clipped by amplitude.
    std::vector<Lead> atRail;
};

std::string lostName(const ::testing::TestParamInfo<LostLeads>& info)
{
    return info.param.name;
}

class LeadsLost : public ::testing::TestWithParam<LostLeads>
{};

// Electrodes without contact, leads at a rail or clipped by a high gain: the beats are found on the
// leads that are left, and their QRS complexes where they are.
TEST_P(LeadsLost, TheBeatsAreFoundOnTheLeadsLeft)
{
    Simulated s;
    simulate(GetParam().options, s);
    LeadSamples& samples = s.capture.samplesForTesting();
    for (Lead lead : GetParam().atRail) {
        for (int i = 0; i < samples.count(); ++i)
            samples.lead()[leadIndex(lead) * LeadSamples::kSamplesPerLead + i] = 1023;
    }
    const auto d = Delineator().delineate(samples, samples.count(), 100);
    ASSERT_TRUE(d.ok()) << int(d.reason());
    std::vector<scoring::BeatPoints> found;
    for (const BeatWaves& b : d.value().beats) {
        scoring::BeatPoints p;
        p.at[scoring::QrsOn] = b.qrsOn;
        p.at[scoring::RPeak] = b.r;
        found.push_back(p);
    }
    scoring::Score score;
    score.add(s.truth, found, s.truth.front().qrsCentre() - 24.0, s.truth.back().qrsCentre() + 24.0);
    EXPECT_EQ(score.falseNegatives(), 0);
    EXPECT_EQ(score.falsePositives(), 0);
    // With D2 alone, the onset is that of one lead.
    EXPECT_LE(std::abs(score.meanMs(scoring::QrsOn)), 15.0);
    EXPECT_LE(std::abs(score.meanMs(scoring::RPeak)), 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Delineation, LeadsLost,
    ::testing::Values(LostLeads{"ChestElectrodeOff", {"--hr", "75", "--lead-off", "V2"}, {}},
                      LostLeads{"LeftArmOffLeavesD2Alone", {"--hr", "75", "--lead-off", "LA"}, {}},
                      LostLeads{"ClippedAtTwentyMillimetresPerMillivolt", {"--hr", "75", "--gain", "20"}, {}},
                      LostLeads{"SixLeadsAtARail",
                                {"--hr", "90", "--emg"},
                                {Lead::D1, Lead::aVL, Lead::V1, Lead::V2, Lead::V5, Lead::V6}}),
    lostName);

} // namespace
} // namespace quorvex
