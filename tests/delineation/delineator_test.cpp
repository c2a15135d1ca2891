/*
 * Runs the Delineator on beats from the simulated device and scores the points it finds against
 * the simulation's truth. foundBeats turns each found beat into the scoring's BeatPoints.
 * SimulatedShapes pools three seeded runs per rhythm into one Score before checking the goals.
 * BeatClasses matches found beats to reference R peaks to check which are classed ventricular or
 * paced.
 */
#include "acquisition/capturepipeline.h"
#include "delineation/delineator.h"
#include "score.h"
#include "simulatedrun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvex {
namespace {

using scoring::BeatPoints;
using scoring::Fiducial;
using scoring::Score;

// The beats found, each point where it lies inside the recording.
std::vector<BeatPoints> foundBeats(const Delineation& d)
{
    std::vector<BeatPoints> out;
    for (const BeatWaves& b : d.beats) {
        BeatPoints p;
        // A point is kept only when present and between 0 and length - 1; otherwise its slot stays
        // empty, just like a point not found.
        const auto put = [&](Fiducial f, std::optional<double> v) {
            if (v && *v >= 0.0 && *v <= d.length - 1)
                p.at[std::size_t(f)] = *v;
        };
        put(scoring::POn, b.pOn);
        put(scoring::PEnd, b.pEnd);
        put(scoring::QrsOn, b.qrsOn);
        put(scoring::QrsEnd, b.qrsEnd);
        put(scoring::TOn, b.tOn);
        put(scoring::TEnd, b.tEnd);
        put(scoring::RPeak, b.r);
        out.push_back(p);
    }
    return out;
}

struct SimulatedCase
{
    const char* name;
    QStringList options;
    // Passed to truthBeats along with the simulated rhythm; it is true only for the atrial
    // fibrillation case.
    bool fibrillation = false;
};

std::string caseName(const ::testing::TestParamInfo<SimulatedCase>& info)
{
    return info.param.name;
}

class SimulatedShapes : public ::testing::TestWithParam<SimulatedCase>
{};

// Eight seconds of the simulated device, three runs of each: every beat found and nothing else,
// every point within the goals (mean error within 5 ms, 10 ms for the T end, and the spread within
// the CSE tolerances), and never a P wave in atrial fibrillation.
TEST_P(SimulatedShapes, EveryBeatAndWaveWithinTheGoals)
{
    const SimulatedCase& c = GetParam();
    Score score;
    // The Score is built outside the seed loop, so the counts and goals checked below hold over
    // all three runs together, not each run alone.
    for (int seed = 1; seed <= 3; ++seed) {
        // Each seed gets a fresh pipeline, so one run's samples never carry into the next.
        CapturePipeline capture;
        QByteArray truth;
        QString error;
        ASSERT_TRUE(scoring::simulate(c.options + QStringList{"--seed", QString::number(seed)}, 8.0, capture,
                                      truth, error))
            << error.toStdString();
        const std::vector<BeatPoints> reference = scoring::truthBeats(truth, c.fibrillation);
        // Fewer than four reference beats stops the case before scoring a run with almost no
        // beats.
        ASSERT_GE(reference.size(), 4u);
        const auto d = Delineator().delineate(capture.samples(), capture.samples().count(), 100);
        ASSERT_TRUE(d.ok()) << int(d.reason());
        // The last two arguments bound the stretch that is scored: from 24 before the first
        // reference QRS centre to 24 after the last.
        score.add(reference, foundBeats(d.value()), reference.front().qrsCentre() - 24.0,
                  reference.back().qrsCentre() + 24.0);
    }
    EXPECT_EQ(score.falseNegatives(), 0);
    EXPECT_EQ(score.falsePositives(), 0);
    EXPECT_EQ(score.pInFibrillation(), 0);
    EXPECT_EQ(score.pFalse(), 0);
    EXPECT_TRUE(score.meetsGoals()) << score.table(QString::fromLatin1(c.name)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Delineation, SimulatedShapes,
    ::testing::Values(SimulatedCase{"Sinus60", {"--hr", "60"}},
                      SimulatedCase{"Sinus100WithMains60", {"--hr", "100", "--mains", "60"}},
                      SimulatedCase{"Sinus80WithMains50AndMuscleNoise",
                                    {"--hr", "80", "--mains", "50", "--emg"}},
                      SimulatedCase{"Sinus120WithMuscleNoise", {"--hr", "120", "--emg"}},
                      SimulatedCase{"PrematureVentricularBeats80", {"--hr", "80", "--ectopic", "0.2"}},
                      SimulatedCase{"AtrialFibrillation90", {"--rhythm", "af", "--hr", "90"}, true},
                      SimulatedCase{"RightBundleBranchBlock100", {"--rbbb", "--hr", "100"}},
                      SimulatedCase{"LeftBundleBranchBlock80", {"--lbbb", "--hr", "80"}},
                      SimulatedCase{"FirstDegreeAvBlock60", {"--av-block", "1", "--hr", "60"}},
                      SimulatedCase{"VentricularPacing80", {"--paced", "--hr", "80"}},
                      SimulatedCase{"WanderingBaseline60", {"--baseline-wander", "1", "--hr", "60"}},
                      SimulatedCase{"Sinus150", {"--hr", "150"}}),
    caseName);

// The classes a representative beat is chosen by: premature ventricular beats are told from the
// sinus beats, paced beats by their spike, and a paced QRS starts at its stimulus.
TEST(BeatClasses, VentricularAndPacedBeatsAreToldApart)
{
    CapturePipeline capture;
    QByteArray truth;
    QString error;
    ASSERT_TRUE(
        scoring::simulate({"--hr", "80", "--ectopic", "0.3", "--seed", "4"}, 8.0, capture, truth, error));
    const std::vector<BeatPoints> reference = scoring::truthBeats(truth, false);
    auto d = Delineator().delineate(capture.samples(), capture.samples().count(), 100);
    ASSERT_TRUE(d.ok());
    int ventricular = 0;
    for (const BeatPoints& r : reference) {
        // A reference beat without a P onset is taken as a premature ventricular one.
        const bool premature = !r.at[scoring::POn];
        ventricular += premature;
        const auto found =
            std::find_if(d.value().beats.begin(), d.value().beats.end(),
                         [&](const BeatWaves& b) { return std::abs(b.r - *r.at[scoring::RPeak]) < 12; });
        ASSERT_NE(found, d.value().beats.end());
        EXPECT_EQ(found->beatClass == BeatClass::Ventricular, premature) << *r.at[scoring::RPeak];
        EXPECT_EQ(found->hasP(), !premature) << *r.at[scoring::RPeak];
    }
    // At least one premature beat must occur, so the class checks above did not cover sinus beats
    // alone.
    ASSERT_GT(ventricular, 0);

    CapturePipeline paced;
    ASSERT_TRUE(scoring::simulate({"--paced", "--hr", "70"}, 8.0, paced, truth, error));
    d = Delineator().delineate(paced.samples(), paced.samples().count(), 100);
    ASSERT_TRUE(d.ok());
    // Every beat of the paced run must be classed Paced, with no P wave and a QRS onset on a whole
    // sample.
    for (const BeatWaves& b : d.value().beats) {
        EXPECT_EQ(b.beatClass, BeatClass::Paced);
        EXPECT_FALSE(b.hasP());
        EXPECT_EQ(b.qrsOn, std::floor(b.qrsOn)) << "the stimulus is a sample";
    }
}

} // namespace
} // namespace quorvex
