#pragma once

#include <optional>
#include <vector>

namespace quorvex {

// What a beat looks like to the delineator, so that a representative one can be chosen.
enum class BeatClass
{
    Normal,      // the dominant shape, on time
    Premature,   // the dominant shape, clearly before its time
    Ventricular, // another shape, wide and without a P wave of its own
    Paced,       // a pacing spike comes before it
};

// Where the waves of one beat lie, as sample positions of the recording (sample 0 is its first
// sample) with the fraction of a sample the delineation resolves. The P wave is absent when the
// beat has none of its own (atrial fibrillation or flutter, a ventricular beat, a paced beat
// without atrial activity); the T wave is absent when the recording ends before it does.
struct BeatWaves
{
    BeatClass beatClass = BeatClass::Normal;
    std::optional<double> pOn;
    std::optional<double> pEnd;
    double qrsOn = 0.0;
    double qrsEnd = 0.0; // the end of S, the J point
    std::optional<double> tOn;
    std::optional<double> tEnd;
    double r = 0.0; // the R peak: where the QRS reaches its greatest size over the leads
    // How well the QRS matches the template of its shape (1 is identical).
    double similarity = 0.0;

    bool hasP() const { return pOn.has_value() && pEnd.has_value(); }
    bool hasT() const { return tOn.has_value() && tEnd.has_value(); }
};

// The beats of a recording in time order.
struct Delineation
{
    std::vector<BeatWaves> beats;
    // Samples of the recording that were delineated.
    int length = 0;

    // Beats whose waves lie wholly inside the recording: the QRS, the T wave and the P wave when the
    // beat has one.
    bool isComplete(const BeatWaves& beat) const;
};

} // namespace quorvex
