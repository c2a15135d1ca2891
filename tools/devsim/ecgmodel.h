#pragma once

#include "capture/leadset.h"
#include "randomstream.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quorvex {

// Where the beats come from.
enum class Rhythm
{
    Sinus,              // the sinus node, with beat-to-beat variability
    AtrialFibrillation, // no P wave, fibrillatory waves and an irregularly irregular ventricular rate
};

// How the ventricles are activated in a beat that is not premature.
enum class Activation
{
    Normal,
    RightBundleBranchBlock,
    LeftBundleBranchBlock,
    VentricularPacing, // from the right ventricle's apex, a spike before each wide QRS
};

// What the simulated patient's heart looks like.
struct EcgSettings
{
    double heartRate = 72.0;        // mean rate, beats per minute; with pacing, the pacing rate
    std::optional<double> axisDeg;  // frontal QRS axis, from the net QRS deflections of D1 and aVF;
                                    // unset, 60 (0 with left bundle branch block, -60 paced)
    std::optional<double> tAxisDeg; // frontal T axis; unset, it follows the QRS axis (opposite
                                    // to it with left bundle branch block or pacing)
    double qtMs = 0.0;              // QT interval; 0 takes it from the rate (QTc 400 ms by Bazett)
    double prMs = 0.0;              // PR interval; 0 takes it from the rate
    Rhythm rhythm = Rhythm::Sinus;
    Activation activation = Activation::Normal;
    double stMv = 0.0;         // ST shift in the leads of stLeads
    std::uint16_t stLeads = 0; // bit k set: lead k (only D1, D2 and V1..V6) carries the ST shift
    double ectopicShare = 0.0; // chance that a beat gives way to a premature ventricular one
    std::uint32_t seed = 1;
};

// One sample of the eight independent leads, in millivolts; the other four are derived from D1
// and D2 after rounding to counts so that Einthoven's and Goldberger's relations hold exactly.
struct IndependentLeads
{
    double d1 = 0.0;
    double d2 = 0.0;
    std::array<double, 6> v{}; // V1..V6
};

// Where the model drew the waves of one beat, in seconds from the first sample of the stream.
struct BeatTimes
{
    bool pWave = true; // false (pOn and pEnd unused) for a premature ventricular beat, in atrial
                       // fibrillation and in a paced beat
    double pOn = 0.0;
    double pEnd = 0.0;
    double qrsOn = 0.0;
    double sEnd = 0.0; // the J point
    double tOn = 0.0;
    double tEnd = 0.0;
    double r = 0.0; // R peak

    double start() const { return pWave ? pOn : qrsOn; }
};

// A synthetic ECG after the model of McSharry et al. (2003): the heart vector X, Y, Z is a sum of
// P, Q, R, S and T events whose times follow a rate with beat-to-beat variability of a two-peak
// spectrum (Mayer waves near 0.1 Hz and respiration near 0.25 Hz); Dower's transform takes X, Y, Z
// to the standard leads. Each event is a smooth bump of finite width, so every wave has an exact
// onset and end (the ground truth of a run) and the segments between waves lie exactly on the
// baseline. PR, QT, the ST segment and the T wave follow the mean rate; QRS does not.
//
// A bundle branch block or ventricular pacing draws the QRS from events of its own (wider, with the
// block's or the paced beat's morphology) and T after it; atrial fibrillation removes the P wave,
// draws each RR interval at random and adds fibrillatory waves (see the README).
class EcgModel
{
public:
    explicit EcgModel(const EcgSettings& settings);

    // Empty when the settings can make a heart; otherwise what is wrong with them.
    static std::string checkSettings(const EcgSettings& settings);

    // The next sample, 1/240 s after the one before; the first is at time 0.
    IndependentLeads next();

    // The twelve leads as the device sends them: counts at countsPerMv, centred at 512 and
    // clipped to 0..1023, D3, aVR, aVL and aVF computed from the rounded D1 and D2.
    static PerLead<int> toCounts(const IndependentLeads& mv, int countsPerMv);

    // Keeps the times of every beat drawn from now on (P onset at or after the current sample).
    void recordBeats() { m_recording = true; }
    const std::vector<BeatTimes>& beats() const { return m_beats; }

    // The axis the QRS of one beat (not premature) shows, from the net deflections of D1 and aVF.
    double templateAxisDeg() const;
    double qtSeconds() const { return m_qt; }

private:
    static constexpr int kHrvComponents = 12;
    static constexpr int kMaxWaves = 6; // P, four QRS events, T
    static constexpr int kFibrillationSources = 2;

    // One event of the heart vector: it leaves the baseline at on, peaks at peak and is back on
    // the baseline at end, with the height xyz in each of X, Y and Z (mV).
    struct Wave
    {
        double on = 0.0;
        double peak = 0.0;
        double end = 0.0;
        std::array<double, 3> xyz{};
    };
    // One beat that is not premature, with its anchor (the R of a normal beat) at 0: its waves in
    // drawing order, P (when there is one), the QRS events and T last.
    struct BeatShape
    {
        std::array<Wave, kMaxWaves> waves{};
        int waveCount = 0;
        bool pWave = false;
        int qrsFirst = 0; // index of the first QRS event
        int qrsCount = 0;
        double qrsOn = 0.0; // with pacing, the spike
        double sEnd = 0.0;
        double r = 0.0;
        bool paced = false;
    };
    // A beat as it is drawn: its waves in absolute time, and the ST shift's envelope.
    struct DrawnBeat
    {
        std::array<Wave, kMaxWaves> waves{};
        int waveCount = 0;
        bool stShift = false;
        std::array<double, 4> stRamp{}; // rise start, rise end, fall start, fall end, s
        double start = 0.0;
        double end = 0.0;
        long long spikeSample = -1; // the sample of the pacing spike, if any
    };
    // One source of fibrillatory waves: a sawtooth of three harmonics whose rate and height vary
    // slowly (after Stridh and Sörnmo, 2001).
    struct FibrillationSource
    {
        double rateHz = 6.0;
        double rateSwingHz = 0.0;
        double rateModulationHz = 0.1;
        double heightSwing = 0.0; // share of the mean height
        double heightModulationHz = 0.1;
        std::array<double, 3> phases{}; // of the waves, their rate and their height
        std::array<double, 3> xyz{};    // heart vector at height 1, mV
        double nearV1 = 0.0;            // added to V1 alone (the right atrium lies under it), mV
        double nearV2 = 0.0;
    };

    void buildShape();
    double nextInterval(double previousR);
    void scheduleNextSlot();
    void addConductedBeat(double anchor, bool conducted);
    // Draws a premature ventricular beat with its main deflection at r; returns where its T ends.
    double addVentricularBeat(double r);
    void addFibrillation(double t, IndependentLeads& out) const;
    void setFrontal(Wave& wave, double angleDeg, double magnitude) const;
    void rotateQrsAxis(double targetDeg);
    double templatePeakOffset() const;

    EcgSettings m_settings;
    RandomStream m_heartRandom;
    RandomStream m_ectopicRandom;
    RandomStream m_atrialRandom;
    double m_rr0 = 1.0; // mean RR interval, s
    double m_qt = 0.4;
    // One beat that is not premature, and its ST shift's envelope relative to its anchor.
    BeatShape m_shape;
    std::array<double, 4> m_stRamp{};
    // One premature ventricular beat with its main deflection at 0: two QRS events and T.
    std::array<Wave, 3> m_ventricular{};
    std::array<FibrillationSource, kFibrillationSources> m_fibrillation{};

    // Rate variability: sum of sinusoids with random phases.
    std::array<double, kHrvComponents> m_hrvFreq{};
    std::array<double, kHrvComponents> m_hrvAmp{};
    std::array<double, kHrvComponents> m_hrvPhase{};

    long long m_sample = 0;
    double m_lastSinusR = 0.0; // anchor of the latest slot scheduled
    bool m_lastWasPremature = false;
    std::deque<DrawnBeat> m_drawn;
    bool m_recording = false;
    std::vector<BeatTimes> m_beats;
};

} // namespace quorvex
